// Markup text of the SVG writer: numbers, colours and XML escaping.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

void appendInteger(std::string& out, i64 value) {
    char buffer[kIntegerRoom];
    out.append(buffer, writeInteger(buffer, value));
}

void appendDecimal(std::string& out, double value) {
    if (!std::isfinite(value)) value = 0;
    // Values this large carry no fraction worth writing and would need a long fixed form. They
    // are written as whole numbers, and beyond 1e15 (a pen width scaled by a huge mapping, say)
    // held at 1e15, which no picture can tell apart and which converts to i64 exactly.
    if (std::fabs(value) >= 1e15) {
        appendInteger(out, static_cast<i64>(std::clamp(value, -1e15, 1e15)));
        return;
    }
    char buffer[40];
#ifdef __EMSCRIPTEN__
    // The WebAssembly build's C++ library has no to_chars for doubles; its printf rounds the
    // exact binary value half to even as to_chars does, so the text is the same.
    char* end = buffer + std::snprintf(buffer, sizeof buffer, "%.3f", value);
#else
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
#endif
    while (end > buffer && end[-1] == '0') --end;
    if (end > buffer && end[-1] == '.') --end;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (text == "-0") text = "0";
    out.append(text);
}

std::string colour(Rgb rgb) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "#";
    for (u8 part : {rgb.red, rgb.green, rgb.blue}) {
        out += kHex[part >> 4];
        out += kHex[part & 15];
    }
    return out;
}

void appendEscaped(std::string& out, const std::string& utf8) {
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
}

}  // namespace emfsrc::svg
