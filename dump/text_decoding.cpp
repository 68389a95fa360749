// Decoding of the characters of text runs and font names to UTF-8, for the dump and the SVG writer.
#include "dump/text_decoding.h"

namespace emfsrc {

namespace {

// Windows-1252 code points of the bytes 0x80 ... 0x9F; 0 marks the five unassigned bytes.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr std::uint32_t kReplacement = 0xFFFD;

bool allowedInXml(std::uint32_t c) {
    if (c == 0x9 || c == 0xA || c == 0xD) return true;
    if (c < 0x20) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    return c <= 0x10FFFF;
}

}  // namespace

void appendUtf8(std::string& out, std::uint32_t c) {
    if (!allowedInXml(c)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8FromUtf16(const unsigned char* bytes, std::size_t byteCount) {
    std::string out;
    if (!bytes) return out;
    std::size_t units = byteCount / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = bytes[2 * i] | (std::uint32_t(bytes[2 * i + 1]) << 8);
        if (unit == 0) continue;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            std::uint32_t low = bytes[2 * i + 2] | (std::uint32_t(bytes[2 * i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, unit);  // a lone surrogate becomes U+FFFD there
    }
    return out;
}

std::string utf8FromWindows1252(const unsigned char* bytes, std::size_t byteCount) {
    std::string out;
    if (!bytes) return out;
    for (std::size_t i = 0; i < byteCount; ++i) {
        std::uint32_t c = bytes[i];
        if (c == 0) continue;
        if (c >= 0x80 && c <= 0x9F) {
            c = kWindows1252High[c - 0x80];
            if (c == 0) c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string utf8OfText(const GoText* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text->characters);
    return text->charset == 51 ? utf8FromUtf16(bytes, text->byteLength) : utf8FromWindows1252(bytes, text->byteLength);
}

}  // namespace emfsrc
