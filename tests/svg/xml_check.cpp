// A small well-formedness check of the XML the SVG writer produces.
#include "tests/svg/xml_check.h"

#include <cctype>
#include <set>
#include <vector>

namespace emfsrc::test {

namespace {

// Scans an XML text once from left to right and returns the first fault it meets as a message, or
// an empty string. Each pass of the main loop takes the character data up to the next '<', then
// one tag, and moves the cursor past that tag's '>'. A stack of open element names pairs end tags
// with start tags, and a flag set when the stack empties lets only one root through. Character
// data inside the root and attribute values go through the same escaping check.
bool nameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '_' || c == '.';
}

// Character data between from and to: no '<', and every '&' starts a known reference.
bool textIsEscaped(const std::string& doc, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        if (doc[i] == '<') return false;
        if (doc[i] != '&') continue;
        std::size_t end = doc.find(';', i);
        // A ';' past the range belongs to later markup and cannot complete a reference begun
        // inside it.
        if (end == std::string::npos || end > to) return false;
        std::string entity = doc.substr(i + 1, end - i - 1);
        bool known = entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot" ||
                     entity == "apos" || (entity.size() > 1 && entity[0] == '#');
        if (!known) return false;
        // The loop's own step then moves past the ';'.
        i = end;
    }
    return true;
}

}  // namespace

std::string xmlProblem(const std::string& doc) {
    std::size_t i = 0;
    if (doc.compare(0, 5, "<?xml") == 0) {
        i = doc.find("?>");
        if (i == std::string::npos) return "unterminated XML declaration";
        i += 2;
    }
    std::vector<std::string> open;
    bool rootDone = false;
    auto at = [&](std::size_t p) { return " at byte " + std::to_string(p); };
    while (i < doc.size()) {
        std::size_t lt = doc.find('<', i);
        std::size_t textEnd = lt == std::string::npos ? doc.size() : lt;
        if (open.empty()) {
            // Outside the root only white space may stand, and the first other byte is reported
            // exactly.
            for (std::size_t k = i; k < textEnd; ++k) {
                if (!std::isspace(static_cast<unsigned char>(doc[k]))) return "text outside the root" + at(k);
            }
        } else if (!textIsEscaped(doc, i, textEnd)) {
            return "unescaped text" + at(i);
        }
        if (lt == std::string::npos) break;
        std::size_t p = lt + 1;
        bool closing = p < doc.size() && doc[p] == '/';
        if (closing) ++p;
        std::size_t nameStart = p;
        while (p < doc.size() && nameChar(doc[p])) ++p;
        std::string name = doc.substr(nameStart, p - nameStart);
        if (name.empty()) return "tag without a name" + at(lt);
        if (closing) {
            if (p >= doc.size() || doc[p] != '>') return "malformed end tag" + at(lt);
            // The empty test comes first because back() on an empty vector is undefined.
            if (open.empty() || open.back() != name) return "unbalanced </" + name + ">" + at(lt);
            open.pop_back();
            if (open.empty()) rootDone = true;
            i = p + 1;
            continue;
        }
        if (open.empty() && rootDone) return "a second root element" + at(lt);
        std::set<std::string> attributes;
        bool selfClosing = false;
        while (true) {
            while (p < doc.size() && std::isspace(static_cast<unsigned char>(doc[p]))) ++p;
            if (p >= doc.size()) return "unterminated tag <" + name + ">" + at(lt);
            if (doc[p] == '>') break;
            if (doc[p] == '/' && p + 1 < doc.size() && doc[p + 1] == '>') {
                selfClosing = true;
                // Leaves p on the '>', where the scan of an ordinary tag stops too, so i = p + 1
                // below serves both.
                ++p;
                break;
            }
            std::size_t attrStart = p;
            while (p < doc.size() && nameChar(doc[p])) ++p;
            std::string attr = doc.substr(attrStart, p - attrStart);
            // An empty name also catches a stray character, such as a '/' with no '>' after it.
            // The bound on p + 1 is tested before doc[p] and doc[p + 1] are read.
            if (attr.empty() || p + 1 >= doc.size() || doc[p] != '=' || doc[p + 1] != '"') {
                return "malformed attribute in <" + name + ">" + at(attrStart);
            }
            if (!attributes.insert(attr).second) return "duplicate attribute " + attr + at(attrStart);
            std::size_t valueEnd = doc.find('"', p + 2);
            if (valueEnd == std::string::npos) return "unterminated attribute value" + at(p);
            if (!textIsEscaped(doc, p + 2, valueEnd)) return "unescaped attribute value" + at(p);
            p = valueEnd + 1;
            // Without this test a="1"b="2" would pass, since the white space skipped at the top of
            // the loop may be empty.
            if (p < doc.size() && !std::isspace(static_cast<unsigned char>(doc[p])) && doc[p] != '>' &&
                doc[p] != '/') {
                return "attributes not separated" + at(p);
            }
        }
        if (selfClosing) {
            if (open.empty()) rootDone = true;
        } else {
            open.push_back(name);
        }
        i = p + 1;
    }
    if (!open.empty()) return "<" + open.back() + "> is never closed";
    if (!rootDone) return "no root element";
    return "";
}

}  // namespace emfsrc::test
