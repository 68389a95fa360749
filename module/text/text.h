// What the rest of the module may call of text output and font realisation.
#pragma once

#include "module/record/record.h"

namespace emfsrc {

// Escapements and orientations are in tenths of a degree.
constexpr i32 kFullTurn = 3600;

// Text records: EMR_EXTTEXTOUTA/W and EMR_POLYTEXTOUTA/W carry EMRTEXT items, EMR_SMALLTEXTOUT
// one item of its own layout without advances.
u32 handleExtTextOutA(EmfSource* source);
u32 handleExtTextOutW(EmfSource* source);
u32 handlePolyTextOutA(EmfSource* source);
u32 handlePolyTextOutW(EmfSource* source);
u32 handleSmallTextOut(EmfSource* source);

// The character-set source of wide text: no lfCharSet byte applies.
constexpr u32 kWideTextCharset = 0x100;
// The GO_TEXT character-set code of a character-set source (an lfCharSet byte, or
// kWideTextCharset).
u32 textCharsetCode(u32 charsetSource);

// One text item as a record gives it. chars and dx point into the record's body, checked to lie
// inside it; dx is null when the item has no usable advance array.
struct TextItem {
    Point reference;  // logical coordinates
    u32 nChars;
    u32 fOptions;
    u32 hasRect;      // rcl was given
    Rect rcl;         // mapped
    const u8* chars;  // nChars bytes, or 2 * nChars for wide text
    u32 wide;
    const u8* dx;     // nChars u32 advances in logical units, or null
    u32 charsetSource;
};

// Emits one item: its opaque background and text clip when asked for, the font when it is due,
// then its runs. 1, or 0 when the host fails (what was queued stays queued).
u32 drawTextItem(EmfSource* source, const TextItem& item);

// How the current mapping turns logical lengths along each axis into output lengths: the lengths
// of the mapped unit vectors, each with the sign of its axis's diagonal element (of the
// determinant where that element is 0), so that without a world rotation they are the mapping
// matrix's m11 and m22.
struct TextScales {
    double x;
    double y;
};
TextScales textScales(const EmfSource* source);
// The direction of an escapement (tenths of a degree, counter-clockwise on a y-down logical
// page) in output space: the angle of the escapement vector mapped, counter-clockwise in y-up
// output space, in 0 ... 3599. Under the default y-flipping mapping it is the escapement itself.
i32 mappedEscapement(const EmfSource* source, i32 lfEscapement);

// Font realisation. mapFontAttributes fills the payload's height, width and escapement and the
// description's name and flags (payload->font must be set) and gives the description's lfHeight;
// realiseFont appends a GO_TEXT_ATTR for the selected font, the text colour and the alignment
// (1, or 0 when the host fails); fontRealisationDue says whether the next item needs one: the
// attributes changed, or the mapping now gives another height, width or escapement than the
// last one carried.
void mapFontAttributes(const EmfSource* source, const LogFontA& logFont, GoTextAttr* payload,
                       i32* descriptionHeight);
u32 realiseFont(EmfSource* source);
u32 fontRealisationDue(const EmfSource* source);

// Text in detail, for hosts granted EMFSRC_EXT_TEXT_DETAIL. emitFontDetail queues the
// GO_FONT_DETAIL of the selected font (after its GO_TEXT_ATTR); emitTextDetail the
// GO_TEXT_DETAIL of the run of `count` characters from `first` of the item (after its GO_TEXT).
// 1, or 0 when the host fails.
bool textDetailGranted(const EmfSource* source);
u32 emitFontDetail(EmfSource* source);
u32 emitTextDetail(EmfSource* source, const TextItem& item, u32 first, u32 count, bool last);

}  // namespace emfsrc
