// The 18 built-in stock objects, as constant creation-record bodies in the published layouts.
#include <array>

#include "module/record/record.h"
#include "module/objects/objects.h"

namespace emfsrc {

namespace {

// Builds the stock objects at compile time as the bytes a creation record would have left in the
// object table, and lists them by stock index. Selecting one thus takes the same path as a created
// object: its select function presents the body to the pen, brush or font interpreter. The
// builders must write each field at the offset where that interpreter reads it, so a layout change
// has to be made on both sides.
constexpr u32 kBrushBodySize = 16;  // ihBrush, LOGBRUSH
constexpr u32 kPenBodySize = 20;    // ihPen, LOGPEN
constexpr u32 kFontBodySize = 322;  // ihFont, EXTLOGFONTW

template <std::size_t N>
constexpr void put32(std::array<u8, N>& body, std::size_t at, u32 v) {
    // Lowest byte first, as records store it: a weight of 400 (0x190) becomes 0x90, 0x01, 0, 0.
    for (std::size_t i = 0; i < 4; ++i) body[at + i] = static_cast<u8>(v >> (8 * i));
}

constexpr std::array<u8, kBrushBodySize> brushBody(u32 index, u32 lbStyle, u8 r, u8 g, u8 b) {
    // Zero filling leaves the hatch at bytes 12 to 15 as 0, along with the unused fourth colour
    // byte.
    std::array<u8, kBrushBodySize> body{};
    put32(body, 0, index);
    put32(body, 4, lbStyle);
    body[8] = r;
    body[9] = g;
    body[10] = b;
    return body;
}

constexpr std::array<u8, kPenBodySize> penBody(u32 index, u32 lopnStyle, u8 r, u8 g, u8 b) {
    // The width at bytes 8 to 15 stays zero. When the pen is selected, takePen turns that into 1
    // for the solid pens and keeps 0 for the null pen.
    std::array<u8, kPenBodySize> body{};
    put32(body, 0, index);
    put32(body, 4, lopnStyle);
    body[16] = r;
    body[17] = g;
    body[18] = b;
    return body;
}

// LOGFONTW with its UTF-16 face name; elfFullName, elfStyle and the fields after them stay zero.
constexpr std::array<u8, kFontBodySize> fontBody(u32 index, i32 height, i32 width, i32 weight,
                                                 u8 charSet, u8 pitchAndFamily, const char* face) {
    // Escapement, orientation, italic, underline and strikeout are not set below, so they stay
    // zero: upright, unrotated text.
    std::array<u8, kFontBodySize> body{};
    put32(body, 0, index);
    put32(body, 4, static_cast<u32>(height));
    put32(body, 8, static_cast<u32>(width));
    put32(body, 20, static_cast<u32>(weight));
    body[27] = charSet;
    body[31] = pitchAndFamily;
    // Each character goes into the low byte of a UTF-16 unit, its high byte staying zero, which
    // suits ASCII names only. "Terminal" fills the even offsets 32 to 46. Stopping at 31
    // characters keeps the last unit, bytes 94 and 95, as the terminator.
    for (std::size_t k = 0; face[k] != '\0' && k < 31; ++k) body[32 + 2 * k] = static_cast<u8>(face[k]);
    return body;
}


constexpr auto kWhiteBrush = brushBody(0, BS_SOLID, 255, 255, 255);
constexpr auto kLtGrayBrush = brushBody(1, BS_SOLID, 192, 192, 192);
// The drawing system's greys: 128 and 64 (pictures rely on them; 160 and 128 are off by a step).
constexpr auto kGrayBrush = brushBody(2, BS_SOLID, 128, 128, 128);
constexpr auto kDkGrayBrush = brushBody(3, BS_SOLID, 64, 64, 64);
constexpr auto kBlackBrush = brushBody(4, BS_SOLID, 0, 0, 0);
constexpr auto kNullBrush = brushBody(5, BS_NULL, 0, 0, 0);
constexpr auto kWhitePen = penBody(6, PS_SOLID, 255, 255, 255);
constexpr auto kBlackPen = penBody(7, PS_SOLID, 0, 0, 0);
constexpr auto kNullPen = penBody(8, PS_NULL, 0, 0, 0);
// None of the fonts here uses character set 1 (DEFAULT_CHARSET), so selecting them never makes
// selectFont ask the system for its default font.
constexpr auto kOemFixedFont = fontBody(10, 10, 8, 400, 255, 0x30, "Terminal");
constexpr auto kAnsiFixedFont = fontBody(11, 13, 8, 400, 0, 0x30, "Courier");
constexpr auto kAnsiVarFont = fontBody(12, 13, 5, 400, 0, 0x21, "MS Sans Serif");
constexpr auto kSystemFont = fontBody(13, 16, 7, 700, 0, 0x21, "System");
constexpr auto kDeviceDefaultFont = fontBody(14, 16, 7, 700, 0, 0x21, "System");
constexpr auto kSystemFixedFont = fontBody(16, 15, 8, 400, 0, 0x30, "Fixedsys");
constexpr auto kDefaultGuiFont = fontBody(17, 13, 5, 400, 0, 0x21, "MS Sans Serif");

// An entry's position must equal its stock index, because stockObject subscripts the table
// directly; that is why index 9 keeps a placeholder. The bodies are static constants, not host
// blocks, so they must never be handed to the host to free.
constexpr ObjectEntry kStockObjects[kStockObjectCount] = {
    {0, EMR_CREATEBRUSHINDIRECT, kBrushBodySize, 0, kWhiteBrush.data(), selectStoredBrush},
    {1, EMR_CREATEBRUSHINDIRECT, kBrushBodySize, 0, kLtGrayBrush.data(), selectStoredBrush},
    {2, EMR_CREATEBRUSHINDIRECT, kBrushBodySize, 0, kGrayBrush.data(), selectStoredBrush},
    {3, EMR_CREATEBRUSHINDIRECT, kBrushBodySize, 0, kDkGrayBrush.data(), selectStoredBrush},
    {4, EMR_CREATEBRUSHINDIRECT, kBrushBodySize, 0, kBlackBrush.data(), selectStoredBrush},
    {5, EMR_CREATEBRUSHINDIRECT, kBrushBodySize, 0, kNullBrush.data(), selectStoredBrush},
    {6, EMR_CREATEPEN, kPenBodySize, 0, kWhitePen.data(), selectStoredPen},
    {7, EMR_CREATEPEN, kPenBodySize, 0, kBlackPen.data(), selectStoredPen},
    {8, EMR_CREATEPEN, kPenBodySize, 0, kNullPen.data(), selectStoredPen},
    // Index 9 names no stock object; it can never be selected.
    {9, EMR_EOF, 0, 0, nullptr, nullptr},
    {10, EMR_EXTCREATEFONTINDIRECTW, kFontBodySize, 0, kOemFixedFont.data(), selectStoredFont},
    {11, EMR_EXTCREATEFONTINDIRECTW, kFontBodySize, 0, kAnsiFixedFont.data(), selectStoredFont},
    {12, EMR_EXTCREATEFONTINDIRECTW, kFontBodySize, 0, kAnsiVarFont.data(), selectStoredFont},
    {13, EMR_EXTCREATEFONTINDIRECTW, kFontBodySize, 0, kSystemFont.data(), selectStoredFont},
    {14, EMR_EXTCREATEFONTINDIRECTW, kFontBodySize, 0, kDeviceDefaultFont.data(), selectStoredFont},
    // DEFAULT_PALETTE: an empty body.
    {15, EMR_CREATEPALETTE, 0, 0, nullptr, selectNothing},
    {16, EMR_EXTCREATEFONTINDIRECTW, kFontBodySize, 0, kSystemFixedFont.data(), selectStoredFont},
    {17, EMR_EXTCREATEFONTINDIRECTW, kFontBodySize, 0, kDefaultGuiFont.data(), selectStoredFont},
};

}  // namespace

// Index 17 is the last to give an entry. Index 9 gives a non-null one with a null select, which
// handleSelectObject treats as changing nothing.
const ObjectEntry* stockObject(u32 index) {
    return index < kStockObjectCount ? &kStockObjects[index] : nullptr;
}

}  // namespace emfsrc
