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
// UTF-16LE code units (wide text) to UTF-8; unpaired surrogates become U+FFFD; zeros are dropped.
std::string utf8FromUtf16(const unsigned char* bytes, std::size_t byteCount);
// Windows-1252 bytes (ANSI text and face names) to UTF-8; zeros are dropped.
std::string utf8FromWindows1252(const unsigned char* bytes, std::size_t byteCount);
// The characters of a text run: UTF-16LE for wide text (character set 51), else Windows-1252.
std::string utf8OfText(const GoText* text);

}  // namespace emfsrc
