// JSON string literals of any bytes, for the command's JSON output.
#include "tools/json_string.h"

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

}  // namespace emfsrc
