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

// The decoders put this in place of input they cannot read, and appendUtf8 in place of code points
// it may not write.
constexpr std::uint32_t kReplacement = 0xFFFD;
// This character set has no code page, so it is tested for before any table lookup.
constexpr std::uint32_t kWideCharset = 51;
constexpr std::uint32_t kSymbolGlyphs = 0xF000;

struct CharsetCodePage {
    std::uint32_t charset;
    const char* codePage;
};

// A code missing here falls through to CP1252 in codePageOfCharset, so its text still decodes,
// though as Western European letters.
constexpr CharsetCodePage kCodePages[] = {
    {1, "CP932"},  {2, "CP936"},  {3, "CP950"},  {4, "CP949"},  {5, "CP1250"}, {6, "CP1251"}, {8, "CP1253"},
    {9, "CP1254"}, {10, "CP1255"}, {11, "CP1256"}, {12, "CP1257"}, {13, "CP1258"}, {41, "CP874"},
};

// The Symbol font's characters 0x20 ... 0xFF in Unicode; 0 where Unicode has none.
constexpr std::uint16_t kSymbolFontUnicode[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,  // 0x20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,  // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 0x38
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,  // 0x40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,  // 0x48
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,  // 0x50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,  // 0x58
    0x0000, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,  // 0x60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,  // 0x68
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,  // 0x70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000,  // 0x78
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0x80
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0x88
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0x90
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0x98
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,  // 0xA0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,  // 0xA8
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,  // 0xB0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x0000, 0x0000, 0x21B5,  // 0xB8
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,  // 0xC0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,  // 0xC8
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,  // 0xD0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,  // 0xD8
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x0000, 0x0000,  // 0xE0
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0xE8
    0x0000, 0x232A, 0x222B, 0x2320, 0x0000, 0x2321, 0x0000, 0x0000,  // 0xF0
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 0xF8
};

// Tab, line feed and carriage return are the only characters below 0x20 that pass. Zero does not,
// which is why utf8Of drops it before it gets here.
bool allowedInXml(std::uint32_t c) {
    if (c == 0x9 || c == 0xA || c == 0xD) return true;
    if (c < 0x20) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    return c <= 0x10FFFF;
}

// Zeros are skipped here because appendUtf8 would turn each into a visible U+FFFD.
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
    // Naming the byte order keeps iconv from writing a byte-order mark, so the output is exactly
    // four bytes per code point, lowest byte first, as codePointsFromCodePage reads it back.
    explicit Converter(const char* from) : cd_(iconv_open("UTF-32LE", from)) {}
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    // iconv_open reports failure as -1 cast to its handle type, not as null; such a value must not
    // reach iconv or iconv_close.
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

}  // namespace

// The lead byte tells the length and each later byte carries six bits. U+20AC takes the three-byte
// branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC.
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
    // An odd last byte is half a unit and is ignored.
    std::size_t units = byteCount / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = bytes[2 * i] | (std::uint32_t(bytes[2 * i + 1]) << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            std::uint32_t low = bytes[2 * i + 2] | (std::uint32_t(bytes[2 * i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10)
                // + 0x200 = U+1F600.
                out += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                // The low half is used up too; without this step it would be read again as an
                // unpaired surrogate.
                ++i;
                continue;
            }
        }
        // Only the unpaired unit is replaced. The unit after it is decoded on its own in the next
        // round.
        out += static_cast<char32_t>(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    return out;
}

std::u32string codePointsFromWindows1252(const unsigned char* bytes, std::size_t byteCount) {
    std::u32string out;
    if (!bytes) return out;
    for (std::size_t i = 0; i < byteCount; ++i) {
        std::uint32_t c = bytes[i];
        // Outside this range a byte equals its code point. Inside it, 0x80 reads entry 0 and
        // becomes U+20AC, while 0x81 reads a 0 and becomes U+FFFD.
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
    // iconv takes a non-const pointer to its input but does not write through it.
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    std::size_t inLeft = byteCount;
    char* next = converted.data();
    std::size_t outLeft = converted.size();
    while (inLeft > 0) {
        // iconv moves both pointers and lowers both counts as it goes, so after an error `in`
        // stands at the byte that failed and the earlier output is kept. Any result but -1 means
        // the input is used up.
        if (iconv(converter.get(), &in, &inLeft, &next, &outLeft) != static_cast<std::size_t>(-1)) break;
        // Other errors, such as a full output buffer, end the loop with what has been converted so
        // far.
        if (errno != EILSEQ && errno != EINVAL) break;
        // A byte that starts no character (or an unfinished one at the end) stands for one
        // replacement character; decoding goes on with the next byte.
        iconv(converter.get(), nullptr, nullptr, &next, &outLeft);
        if (outLeft < 4) break;
        // U+FFFD in the converter's output form, UTF-32LE.
        const unsigned char replacement[4] = {0xFD, 0xFF, 0, 0};
        for (unsigned char b : replacement) *next++ = static_cast<char>(b);
        outLeft -= 4;
        // Just one byte is skipped, so a good character right after a stray lead byte is not lost
        // with it.
        ++in;
        --inLeft;
    }
    // A null input makes iconv write out a character it may be holding back to combine with the
    // next one. The same call in the loop does this before a replacement, which keeps the
    // characters in order.
    iconv(converter.get(), nullptr, nullptr, &next, &outLeft);
    const std::size_t produced = static_cast<std::size_t>(next - converted.data()) / 4;
    for (std::size_t k = 0; k < produced; ++k) {
        const auto* p = reinterpret_cast<const unsigned char*>(converted.data() + 4 * k);
        out += static_cast<char32_t>(p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                     (std::uint32_t(p[3]) << 24));
    }
    return out;
}

// The names are string literals, so the caller has nothing to free.
const char* codePageOfCharset(std::uint32_t charset) {
    if (charset == kWideCharset) return nullptr;
    for (const CharsetCodePage& c : kCodePages) {
        if (c.charset == charset) return c.codePage;
    }
    return "CP1252";
}

// Wide text is tested first, so it is read as UTF-16LE even in a symbol font. The bytes of other
// symbol text are taken as they stand, since they number glyphs and not letters of a code page.
std::u32string codePointsOfText(const GoText* text, bool symbolFont) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text->characters);
    std::u32string decoded;
    if (text->charset == kWideCharset) {
        decoded = codePointsFromUtf16(bytes, text->byteLength);
    } else if (symbolFont) {
        // With null characters the range is empty, whatever byteLength says.
        decoded.assign(bytes, bytes + (bytes ? text->byteLength : 0));
    } else {
        const char* codePage = codePageOfCharset(text->charset);
        // CP1252 goes through the built-in table and needs no converter.
        decoded = std::string(codePage) == "CP1252" ? codePointsFromWindows1252(bytes, text->byteLength)
                                                    : codePointsFromCodePage(codePage, bytes, text->byteLength);
    }
    std::u32string out;
    for (char32_t c : decoded) {
        if (c == 0) continue;
        // Byte 0x61 becomes U+F061. Wide text that already holds U+F061 is above the range and is
        // not moved twice.
        if (symbolFont && c >= 0x20 && c <= 0xFF) c += kSymbolGlyphs;
        out += c;
    }
    return out;
}

// U+F061 reads entry 0x41 and gives U+03B1, alpha; U+F060 finds 0 there and is returned as it
// came.
std::uint32_t unicodeOfSymbolGlyph(std::uint32_t glyph) {
    if (glyph < kSymbolGlyphs + 0x20 || glyph > kSymbolGlyphs + 0xFF) return glyph;
    const std::uint16_t unicode = kSymbolFontUnicode[glyph - kSymbolGlyphs - 0x20];
    return unicode ? unicode : glyph;
}

std::string utf8FromUtf16(const unsigned char* bytes, std::size_t byteCount) {
    return utf8Of(codePointsFromUtf16(bytes, byteCount));
}

std::string utf8FromWindows1252(const unsigned char* bytes, std::size_t byteCount) {
    return utf8Of(codePointsFromWindows1252(bytes, byteCount));
}

// Passing false means the text is decoded by its character set even if its font is a symbol font,
// so no character is moved to U+F000.
std::string utf8OfText(const GoText* text) {
    return utf8Of(codePointsOfText(text, false));
}

// Unlike appendUtf8, this checks the encoding alone: control characters and U+FFFE pass through
// unchanged.
std::string validUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The length of the sequence c leads and the least code point it may carry (shorter
        // forms, surrogates and values beyond U+10FFFF are not UTF-8).
        std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // Keeps the payload bits of the lead byte. For length 0 the value is meaningless, but `ok`
        // is then false and it goes unused.
        std::uint32_t cp = length == 1 ? c : length == 2 ? c & 0x1Fu : length == 3 ? c & 0x0Fu : c & 0x07u;
        // The bound is checked before the loop reads the following bytes, so a sequence cut off at
        // the end is never read past it.
        bool ok = length != 0 && i + length <= n;
        for (std::size_t k = 1; ok && k < length; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            cp = cp << 6 | (p[i + k] & 0x3Fu);
        }
        // Indexed by length. C0 80 decodes to 0, below the 0x80 that two bytes must reach, and is
        // rejected.
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= kLeast[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte, not by the claimed length: C3 28 gives U+FFFD and then a
            // readable "(".
            ++i;
            continue;
        }
        out.append(bytes, i, length);
        i += length;
    }
    return out;
}

}  // namespace emfsrc
