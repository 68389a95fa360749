// Decoding of the characters of text runs and font names to UTF-8, for the dump and the SVG writer.
#include "dump/text_decoding.h"

#include <cerrno>
#include <vector>

#include <iconv.h>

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
constexpr std::uint32_t kWideCharset = 51;
constexpr std::uint32_t kSymbolGlyphs = 0xF000;

struct CharsetCodePage {
    std::uint32_t charset;
    const char* codePage;
};

constexpr CharsetCodePage kCodePages[] = {
    {1, "CP932"},  {2, "CP936"},  {3, "CP950"},  {4, "CP949"},  {5, "CP1250"}, {6, "CP1251"}, {8, "CP1253"},
    {9, "CP1254"}, {10, "CP1255"}, {11, "CP1256"}, {12, "CP1257"}, {13, "CP1258"}, {41, "CP874"},
};

bool allowedInXml(std::uint32_t c) {
    if (c == 0x9 || c == 0xA || c == 0xD) return true;
    if (c < 0x20) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    return c <= 0x10FFFF;
}

std::string utf8Of(const std::u32string& codePoints) {
    std::string out;
    for (char32_t c : codePoints) {
        if (c != 0) appendUtf8(out, c);
    }
    return out;
}

// A converter descriptor, closed when the scope ends.
class Converter {
public:
    explicit Converter(const char* from) : cd_(iconv_open("UTF-32LE", from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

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

std::u32string codePointsFromUtf16(const unsigned char* bytes, std::size_t byteCount) {
    std::u32string out;
    if (!bytes) return out;
    std::size_t units = byteCount / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = bytes[2 * i] | (std::uint32_t(bytes[2 * i + 1]) << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            std::uint32_t low = bytes[2 * i + 2] | (std::uint32_t(bytes[2 * i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        out += static_cast<char32_t>(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    return out;
}

std::u32string codePointsFromWindows1252(const unsigned char* bytes, std::size_t byteCount) {
    std::u32string out;
    if (!bytes) return out;
    for (std::size_t i = 0; i < byteCount; ++i) {
        std::uint32_t c = bytes[i];
        if (c >= 0x80 && c <= 0x9F) {
            c = kWindows1252High[c - 0x80];
            if (c == 0) c = kReplacement;
        }
        out += static_cast<char32_t>(c);
    }
    return out;
}

std::u32string codePointsFromCodePage(const char* codePage, const unsigned char* bytes, std::size_t byteCount) {
    std::u32string out;
    if (!bytes || byteCount == 0) return out;
    Converter converter(codePage);
    if (!converter.ok()) return codePointsFromWindows1252(bytes, byteCount);
    // No code page gives more than two code points for one byte.
    std::vector<char> converted(8 * byteCount + 16);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    std::size_t inLeft = byteCount;
    char* next = converted.data();
    std::size_t outLeft = converted.size();
    while (inLeft > 0) {
        if (iconv(converter.get(), &in, &inLeft, &next, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;
        // A byte that starts no character (or an unfinished one at the end) stands for one
        // replacement character; decoding goes on with the next byte.
        iconv(converter.get(), nullptr, nullptr, &next, &outLeft);
        if (outLeft < 4) break;
        const unsigned char replacement[4] = {0xFD, 0xFF, 0, 0};
        for (unsigned char b : replacement) *next++ = static_cast<char>(b);
        outLeft -= 4;
        ++in;
        --inLeft;
    }
    iconv(converter.get(), nullptr, nullptr, &next, &outLeft);
    const std::size_t produced = static_cast<std::size_t>(next - converted.data()) / 4;
    for (std::size_t k = 0; k < produced; ++k) {
        const auto* p = reinterpret_cast<const unsigned char*>(converted.data() + 4 * k);
        out += static_cast<char32_t>(p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                     (std::uint32_t(p[3]) << 24));
    }
    return out;
}

const char* codePageOfCharset(std::uint32_t charset) {
    if (charset == kWideCharset) return nullptr;
    for (const CharsetCodePage& c : kCodePages) {
        if (c.charset == charset) return c.codePage;
    }
    return "CP1252";
}

std::u32string codePointsOfText(const GoText* text, bool symbolFont) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text->characters);
    std::u32string decoded;
    if (text->charset == kWideCharset) {
        decoded = codePointsFromUtf16(bytes, text->byteLength);
    } else if (symbolFont) {
        decoded.assign(bytes, bytes + (bytes ? text->byteLength : 0));
    } else {
        const char* codePage = codePageOfCharset(text->charset);
        decoded = std::string(codePage) == "CP1252" ? codePointsFromWindows1252(bytes, text->byteLength)
                                                    : codePointsFromCodePage(codePage, bytes, text->byteLength);
    }
    std::u32string out;
    for (char32_t c : decoded) {
        if (c == 0) continue;
        if (symbolFont && c >= 0x20 && c <= 0xFF) c += kSymbolGlyphs;
        out += c;
    }
    return out;
}

std::string utf8FromUtf16(const unsigned char* bytes, std::size_t byteCount) {
    return utf8Of(codePointsFromUtf16(bytes, byteCount));
}

std::string utf8FromWindows1252(const unsigned char* bytes, std::size_t byteCount) {
    return utf8Of(codePointsFromWindows1252(bytes, byteCount));
}

std::string utf8OfText(const GoText* text) {
    return utf8Of(codePointsOfText(text, false));
}

}  // namespace emfsrc
