// Markup text of the SVG writer: numbers, colours and XML escaping.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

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
    appendThousandths(out, value);
}

void appendExactDecimal(std::string& out, double value) {
    if (!std::isfinite(value)) value = 0;
    // 17 significant digits read back as the same double; both forms give printf's %.17g of the
    // C locale, so the WebAssembly build writes the same text.
    char buffer[32];
#ifdef __EMSCRIPTEN__
    // Its C++ library has no to_chars for doubles; its printf knows no other locale.
    const int n = std::snprintf(buffer, sizeof buffer, "%.17g", value);
    out.append(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
#else
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr);
#endif
}

void appendThousandths(std::string& out, double value) {
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    // Below 1e15 the whole number is exact and the fraction its exact remainder.
    const double whole = std::floor(magnitude);
    const double fraction = magnitude - whole;
    const double scaled = fraction * 1000;
    double thousandths = std::floor(scaled);
    // Rounded to the nearest thousandth as to_chars does: the exact value decides, ties go to
    // the even digit. `scaled` is within 1e-12 of the exact product; only near a half does that
    // matter, and there fma gives the exact product's side of the half.
    const double half = thousandths + 0.5;
    const double above = scaled - half > 1e-9    ? 1
                         : scaled - half < -1e-9 ? -1
                                                 : std::fma(fraction, 1000, -half);
    if (above > 0 || (above == 0 && std::fmod(thousandths, 2) != 0)) thousandths += 1;
    i64 integer = static_cast<i64>(whole);
    i64 milli = static_cast<i64>(thousandths);
    if (milli == 1000) integer += 1, milli = 0;
    if (integer == 0 && milli == 0) {
        out += '0';
        return;
    }
    if (negative) out += '-';
    appendInteger(out, integer);
    if (milli == 0) return;
    const char digits[4] = {'.', static_cast<char>('0' + milli / 100), static_cast<char>('0' + milli / 10 % 10),
                            static_cast<char>('0' + milli % 10)};
    out.append(digits, milli % 100 == 0 ? 2 : milli % 10 == 0 ? 3 : 4);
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
