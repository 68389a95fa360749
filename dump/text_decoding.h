// Decoding of the characters of text runs and font names to UTF-8, for the dump and the SVG writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "module/host/objects.h"

namespace emfsrc {

// Appends one code point as UTF-8; code points that XML 1.0 does not allow (control
// characters, surrogates, U+FFFE, U+FFFF) become U+FFFD, so the result is safe in XML and JSON.
void appendUtf8(std::string& out, std::uint32_t codePoint);
// The code points of UTF-16LE code units (wide text); unpaired surrogates become U+FFFD.
std::u32string codePointsFromUtf16(const unsigned char* bytes, std::size_t byteCount);
// The code points of Windows-1252 bytes; the five unassigned bytes become U+FFFD.
std::u32string codePointsFromWindows1252(const unsigned char* bytes, std::size_t byteCount);
// The code points of bytes in a Windows code page named as the converter knows it ("CP1251");
// U+FFFD for each byte that does not convert. A code page the converter lacks is read as
// Windows-1252.
std::u32string codePointsFromCodePage(const char* codePage, const unsigned char* bytes, std::size_t byteCount);
// The code page of a GO_TEXT character-set code: "CP932" for Shift-JIS (1) ... "CP874" for Thai
// (41); "CP1252" for 7 and every code without one of its own; null for wide text (51).
const char* codePageOfCharset(std::uint32_t charset);
// The code points of a text run: UTF-16LE for wide text, else the code page of its character
// set. A symbol font's characters 0x20 ... 0xFF are its glyphs, reached at U+F000 + character as
// the drawing system does. Zeros are left out.
std::u32string codePointsOfText(const GoText* text, bool symbolFont);

// The Unicode character of a glyph of the Symbol font, reached at U+F020 ... U+F0FF (Greek
// letters, mathematical signs, arrows); other code points, and the font's bracket and extender
// pieces that Unicode has no character for, come back unchanged.
std::uint32_t unicodeOfSymbolGlyph(std::uint32_t glyph);

// UTF-8 of the above, through appendUtf8; zeros are dropped.
std::string utf8FromUtf16(const unsigned char* bytes, std::size_t byteCount);
std::string utf8FromWindows1252(const unsigned char* bytes, std::size_t byteCount);
std::string utf8OfText(const GoText* text);
// The bytes as they are where they are well-formed UTF-8, each byte of a sequence that is not
// as U+FFFD: a file name, say, made printable in JSON and text without losing what is readable.
std::string validUtf8(const std::string& bytes);

}  // namespace emfsrc
