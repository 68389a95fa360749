// The elements of an SVG document with the attributes of the style group around them.
#include "tests/svg/styled_elements.h"

namespace emfsrc::test {

std::vector<std::string> styledElements(const std::string& document, const std::string& start) {
    std::vector<std::string> out;
    std::vector<std::string> groups;  // attributes of each open <g>, "" for one without style
    for (std::size_t at = document.find('<'); at != std::string::npos; at = document.find('<', at + 1)) {
        std::size_t end = document.find('>', at);
        if (end == std::string::npos) break;
        std::string tag = document.substr(at, end - at + 1);
        bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
        if (tag.rfind("</g>", 0) == 0) {
            if (!groups.empty()) groups.pop_back();
        } else if (tag.rfind("<g ", 0) == 0 && !selfClosing) {
            std::string attrs = tag.substr(2, tag.size() - 3);
            bool style = attrs.find(" fill=") != std::string::npos || attrs.find(" stroke=") != std::string::npos;
            groups.push_back(style ? attrs : "");
            if (style) continue;  // its attributes are listed with its figures
        }
        if (tag.rfind(start, 0) != 0) continue;
        if (!groups.empty() && !groups.back().empty() && selfClosing) {
            tag.insert(tag.size() - 2, groups.back());
        }
        out.push_back(tag);
    }
    return out;
}

}  // namespace emfsrc::test
