// The drawing state that records build up and later records draw with.
#pragma once

#include "module/host/services.h"

namespace emfsrc {

// The pen and brush styles the state keeps (Pen::style, Brush::style), as the records name them.
constexpr u32 PS_SOLID = 0;
constexpr u32 PS_NULL = 5;
constexpr u32 PS_INSIDEFRAME = 6;
constexpr u32 BS_SOLID = 0;
constexpr u32 BS_NULL = 1;
constexpr u32 BS_HATCHED = 2;
// The style of a brush from the pattern table: its hatch then holds its pattern index.
constexpr u32 BS_PATTERN_TABLE = 5;

struct SavedState;

// The pen and the brush in force, as their creation records give them.
struct Pen {
    u32 style;
    i32 width;
    Rgb colour;
};
struct Brush {
    u32 style;
    Rgb colour;
    u32 hatch;
};

// The part of the drawing state that EMR_SAVEDC keeps and EMR_RESTOREDC puts back whole.
struct SavedAttributes {
    // Mapping. pageMatrix is the page mapping alone (window origin excluded: mapPoint subtracts
    // it); mappingMatrix is worldMatrix x pageMatrix, recomposed whenever either changes.
    Point viewportOrg;
    Point viewportExt;
    Point windowOrg;
    Point windowExt;
    Matrix mappingMatrix;
    Matrix worldMatrix;
    Matrix pageMatrix;
    u32 worldIsIdentity;  // worldMatrix is the identity: points take the page mapping alone
    u32 mapMode;
    u32 windowExtSet;
    u32 viewportExtSet;

    u32 textAlign;
    LogFontA logFont;
    u16 wideFaceName[32];  // the font's face name as the record gives it, UTF-16, 0-terminated
    Rgb textColor;

    Pen pen;
    Brush brush;

    u32 mixMode;
    Rgb bkColor;
    u32 bkMode;

    // The direction arcs, pies and chords run in (EMR_SETARCDIRECTION) and the fill mode of
    // polygons (EMR_SETPOLYFILLMODE, carried in GO_FILL_ATTR).
    u32 arcDirection;  // kArcCounterClockwise or kArcClockwise
    u32 polyFillMode;  // kFillModeAlternate or kFillModeWinding
};

constexpr u32 kArcCounterClockwise = 1;  // AD_COUNTERCLOCKWISE
constexpr u32 kArcClockwise = 2;         // AD_CLOCKWISE

// The clip as clip-shape objects tell it (extended hosts only). `clip` numbers the clip in force,
// `meta` the meta region (EMR_SETMETARGN) that the clip is cut from; clip == meta means no clip
// of its own, and 0 the whole surface. The depths count the combinations between a clip and the
// whole surface. When `clipIsRect`, the clip is exactly the meta region cut to `rect`.
struct ClipShapeState {
    u32 clip;
    u32 clipDepth;
    u32 meta;
    u32 metaDepth;
    u32 clipIsRect;
    Rect rect;  // output coordinates; meaningful when clipIsRect
};

struct DrawState {
    SavedAttributes saved;

    Point currentPosition;  // output coordinates

    u32 textUpdateCP;
    u32 textAttrDirty;
    u32 lineAttrDirty;
    u32 fillAttrDirty;

    SavedState* savedStates;  // at most kMaxSavedStates; the top's level is their number

    u32 clipActive;  // a clip has been applied; never cleared
    Rect clipRect;   // output coordinates
    ClipShapeState clipShape;
    u32 clipShapesMade;  // clip shapes numbered since the start or the last rewind
    // The pieces EMR_GRADIENTFILL made since the start or the last rewind: what a file's
    // gradients may still make is in proportion to its size (gradients.cpp).
    std::uint64_t gradientPiecesMade;

    // A pen or brush lent for one closed figure (lendPen, lendBrush): the attributes to put
    // back once emitFillAttr has emitted the lent ones. Not saved by EMR_SAVEDC.
    u32 penRestorePending;
    Pen penBeforeLending;
    u32 brushRestorePending;
    Brush brushBeforeLending;

    // The last GO_FILL_ATTR out was a solid fill without outline of this colour and mix code,
    // lent for a pixel or a gradient piece: pieces that repeat it need no attribute object of
    // their own. Cleared by every other emission.
    u32 solidFillInForce;
    Rgb solidFillColour;
    u32 solidFillMixMode;
    // Font realisation: what the last GO_TEXT_ATTR told the host. realisedCharWidth (output
    // units) splits and advances text runs; the height, width and escapement are compared with
    // those of the current mapping, so that a change of mapping realises the font again. Not
    // saved by EMR_SAVEDC: they describe the output, not the drawing state.
    i32 realisedCharWidth;
    i32 realisedHeight;
    i32 realisedEscapement;
};

}  // namespace emfsrc
