// Markup text of the SVG writer: numbers, colours and XML escaping.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

// Coordinates are most of a document's bytes. The number's length is found first and the digits,
// made two at a time from a table, go straight into place from the end.
char* writeInteger(char* at, i64 value) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // The magnitude in unsigned arithmetic, so the most negative value has one too.
    std::uint64_t rest = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // The length by comparisons, which do not wait on each other as a chain of divisions does.
    static constexpr std::uint64_t kPowers[] = {
        10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u,
        10000000000u, 100000000000u, 1000000000000u, 10000000000000u, 100000000000000u,
        1000000000000000u, 10000000000000000u, 100000000000000000u, 1000000000000000000u,
        10000000000000000000u};
    std::size_t length = 1;
    while (length < 20 && rest >= kPowers[length - 1]) ++length;
    if (value < 0) ++length;
    char* const stop = at + length;
    char* end = stop;
    while (rest > UINT32_MAX) {
        const std::size_t pair = static_cast<std::size_t>(rest % 100) * 2;
        rest /= 100;
        end -= 2;
        end[0] = kPairs[pair];
        end[1] = kPairs[pair + 1];
    }
    // Coordinates fit 32 bits, where dividing by a constant is cheaper.
    std::uint32_t low = static_cast<std::uint32_t>(rest);
    while (low >= 100) {
        const std::size_t pair = static_cast<std::size_t>(low % 100) * 2;
        low /= 100;
        end -= 2;
        end[0] = kPairs[pair];
        end[1] = kPairs[pair + 1];
    }
    if (low >= 10) {
        const std::size_t pair = static_cast<std::size_t>(low) * 2;
        end -= 2;
        end[0] = kPairs[pair];
        end[1] = kPairs[pair + 1];
    } else {
        *--end = static_cast<char>('0' + low);
    }
    if (value < 0) *--end = '-';
    return stop;
}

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
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    char* end = result.ptr;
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
