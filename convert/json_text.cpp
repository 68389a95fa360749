// Pieces of the converter's JSON and text documents: strings of any bytes, and record counts by name.
#include "convert/json_text.h"

#include <algorithm>
#include <cstdio>

#include "dump/text_decoding.h"

namespace emfsrc {

std::string jsonString(const std::string& bytes) {
    std::string out = "\"";
    for (char ch : validUtf8(bytes)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::vector<std::pair<std::string, std::size_t>> countsByName(const RecordTypeCounts& byType,
                                                              const char* (*nameOf)(u32)) {
    std::vector<std::pair<std::string, std::size_t>> byName;
    for (auto [type, n] : byType) {
        const std::string name = nameOf(type);
        // A linear search keeps the names in order of first appearance, where a map would sort
        // them. Two types of one name with counts 2 and 3 become one entry of 5, at the first
        // type's place.
        auto same = std::find_if(byName.begin(), byName.end(), [&](const auto& entry) { return entry.first == name; });
        if (same == byName.end()) {
            byName.emplace_back(name, n);
        } else {
            same->second += n;
        }
    }
    return byName;
}

}  // namespace emfsrc
