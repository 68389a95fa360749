// The system's default-font query: a fixed, neutral sans-serif font in the ANSI character set.
#include <cstring>

#include "standalone/host_state.h"

namespace emfsrc::detail {

namespace {

constexpr i32 kDefaultHeight = -16;  // a 16-unit character height, as a LOGFONT writes it
constexpr i32 kNormalWeight = 400;
constexpr u8 kAnsiCharset = 0;
constexpr u8 kVariablePitchSwiss = 0x22;  // VARIABLE_PITCH | FF_SWISS
constexpr char kDefaultFace[] = "Sans";

void defaultFont(SystemServices*, LogFontA* font) {
    if (!font) return;
    std::memset(font, 0, sizeof *font);
    font->lfHeight = kDefaultHeight;
    font->lfWeight = kNormalWeight;
    font->lfCharSet = kAnsiCharset;
    font->lfPitchAndFamily = kVariablePitchSwiss;
    std::memcpy(font->lfFaceName, kDefaultFace, sizeof kDefaultFace);
}

}  // namespace

void installFont(SystemServices& table) {
    table.defaultFont = defaultFont;
}

}  // namespace emfsrc::detail
