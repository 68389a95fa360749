// Handlers of the simple attribute records and of EMR_INTERSECTCLIPRECT.
#include "module/record/record.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

// Output mix code of each EMR_SETROP2 value 1 ... 16.
constexpr u32 kMixCodeOfRop2[17] = {0, 0, 3, 5, 1, 5, 6, 6, 5, 4, 7, 0, 3, 0, 3, 2, 0};

// Takes the first three bytes in stored order; the fourth byte of the colour field is not read.
Rgb colourAt(const u8* p) {
    return {p[0], p[1], p[2]};
}

}  // namespace

u32 handleSetBkColor(EmfSource* source) {
    const u8* body = requireBody(source, 4);
    if (!body) return 0;
    source->state.saved.bkColor = colourAt(body);
    // What a handler leaves unconsumed, here one byte, is skipped when the next header is read.
    consumeBody(source, 3);
    source->state.fillAttrDirty = 1;
    return 1;
}

// The mode is stored as read, without a range check.
u32 handleSetBkMode(EmfSource* source) {
    const u8* body = requireBody(source, 4);
    if (!body) return 0;
    source->state.saved.bkMode = readU32(body);
    source->state.fillAttrDirty = 1;
    return 1;
}

u32 handleSetROP2(EmfSource* source) {
    const u8* body = requireBody(source, 4);
    if (!body) return 0;
    u32 rop2 = readU32(body);
    // The range check also keeps the table index in bounds. Value 7 gives code 6; a value such as
    // 17 keeps the previous mix, and the record still succeeds.
    if (rop2 >= 1 && rop2 <= 16) source->state.saved.mixMode = kMixCodeOfRop2[rop2];
    // The mix mode counts among both the line and the fill attributes, so both are marked.
    source->state.lineAttrDirty = 1;
    source->state.fillAttrDirty = 1;
    return 1;
}

u32 handleSetTextAlign(EmfSource* source) {
    const u8* body = requireBody(source, 4);
    if (!body) return 0;
    source->state.saved.textAlign = readU32(body);
    // Bit 0 is TA_UPDATECP, kept apart as a 0 or 1 flag: an alignment of 25 gives 1, 24 gives 0.
    source->state.textUpdateCP = source->state.saved.textAlign & 1;
    source->state.textAttrDirty = 1;
    return 1;
}

u32 handleSetTextColor(EmfSource* source) {
    const u8* body = requireBody(source, 4);
    if (!body) return 0;
    source->state.saved.textColor = colourAt(body);
    // Only the text attributes are marked; line and fill flags stay as they were.
    source->state.textAttrDirty = 1;
    return 1;
}

u32 handleSetArcDirection(EmfSource* source) {
    const u8* body = requireBody(source, 4);
    if (!body) return 0;
    // AD_COUNTERCLOCKWISE (1) and AD_CLOCKWISE (2); the drawing system refuses other values.
    u32 direction = readU32(body);
    // Another value keeps the previous direction and still returns 1. No dirty flag is set here.
    if (direction == kArcCounterClockwise || direction == kArcClockwise) source->state.saved.arcDirection = direction;
    return 1;
}

u32 handleSetPolyFillMode(EmfSource* source) {
    const u8* body = requireBody(source, 4);
    if (!body) return 0;
    // ALTERNATE (1) and WINDING (2); the drawing system refuses other values.
    u32 mode = readU32(body);
    if (mode != kFillModeAlternate && mode != kFillModeWinding) return 1;
    // Compared before the new mode is stored, or the change would go unnoticed. Repeating the
    // current mode leaves the flag as it was.
    if (mode != source->state.saved.polyFillMode) source->state.fillAttrDirty = 1;
    source->state.saved.polyFillMode = mode;
    return 1;
}

}  // namespace emfsrc
