// The record dispatch table, the end-of-file handler and the accept-and-ignore handler.
#include "module/frame/frame.h"
#include "module/record/host_owned.h"
#include "module/bitmaps/bitmaps.h"
#include "module/emfplus/emfplus.h"
#include "module/geometry/geometry.h"
#include "module/objects/objects.h"
#include "module/state/clip_objects.h"
#include "module/state/clip_shapes.h"
#include "module/state/state.h"
#include "module/text/text.h"

namespace emfsrc {

// Succeeds without reading the record or changing any state, so whatever data the record carries
// is still unread when this returns. The table uses it for selecting palettes and colour spaces,
// for setting palette entries and for deleting a colour space, none of which has an effect here.
u32 acceptRecord(EmfSource*) {
    return 1;
}

// Finishes a picture in one of two ways, chosen by depth. The outermost picture first closes
// whatever clip is still open and then queues GO_END; an inner one only raises a flag. The order
// matters: GO_END has to be the last object queued here, so the clip's closing objects must go
// before it. A result of 0 means a step failed, and if that step was closing the clip, no GO_END
// is queued.
u32 handleEof(EmfSource* source) {
    // A picture drawn inside another ends where the outer one goes on: it leaves the clip to
    // the outer picture and says it has ended.
    if (source->depth > 0) {
        // Returning at this point also keeps GO_END out of the queue, which would otherwise end
        // the output while the outer picture still has records to draw.
        source->pictureEnded = 1;
        return 1;
    }
    // Only one of the two ways of clipping is closed: while clip shapes are on, state.clipActive
    // is not looked at, even if it is set.
    if (clipShapesOn(source)) {
        if (!endClipShapes(source)) return 0;
    } else if (source->state.clipActive && !emitClip(source, nullptr)) {
        // Reached only when a clip was active and emitClip failed. With no active clip the &&
        // stops before the call, and control goes on to the end object.
        return 0;
    }
    OwnedObject end(source, GO_END);
    // The queue's result becomes the handler's, so failing to queue the end object fails the
    // end-of-file record too.
    return appendToQueue(source, end);
}

namespace {

// Records whose handlers have not been built yet are counted as not drawn and skipped.
constexpr RecordHandler kPending = skipUndrawnRecord;

// One row of the table. Dispatch finds a row by its position alone and doesn't compare the type at
// run time; the type is there so that the compiler can check the row stands in the right place.
struct DispatchEntry {
    u32 type;
    // Null in row 0 alone, which dispatchRecord keeps out of reach; it calls the others without a
    // null test.
    RecordHandler handler;
};

// Type 0 is never dispatched; types from kRecordTypeCount on are counted as not drawn.
constexpr DispatchEntry kDispatchTable[kRecordTypeCount] = {
    {0, nullptr},
    {EMR_HEADER,                   skipRecordRest},
    {EMR_POLYBEZIER,               handlePolyBezier},
    {EMR_POLYGON,                  handlePolygon},
    {EMR_POLYLINE,                 handlePolyline},
    {EMR_POLYBEZIERTO,             handlePolyBezierTo},
    {EMR_POLYLINETO,               handlePolylineTo},
    {EMR_POLYPOLYLINE,             handlePolyPolyline},
    {EMR_POLYPOLYGON,              handlePolyPolygon},
    {EMR_SETWINDOWEXTEX,           handleSetWindowExt},
    {EMR_SETWINDOWORGEX,           handleSetWindowOrg},
    {EMR_SETVIEWPORTEXTEX,         handleSetViewportExt},
    {EMR_SETVIEWPORTORGEX,         handleSetViewportOrg},
    {EMR_SETBRUSHORGEX,            skipRecordRest},
    {EMR_EOF,                      handleEof},
    {EMR_SETPIXELV,                handleSetPixelV},
    {EMR_SETMAPPERFLAGS,           skipRecordRest},
    {EMR_SETMAPMODE,               handleSetMapMode},
    {EMR_SETBKMODE,                handleSetBkMode},
    {EMR_SETPOLYFILLMODE,          handleSetPolyFillMode},
    {EMR_SETROP2,                  handleSetROP2},
    {EMR_SETSTRETCHBLTMODE,        skipRecordRest},
    {EMR_SETTEXTALIGN,             handleSetTextAlign},
    {EMR_SETCOLORADJUSTMENT,       skipRecordRest},
    {EMR_SETTEXTCOLOR,             handleSetTextColor},
    {EMR_SETBKCOLOR,               handleSetBkColor},
    {EMR_OFFSETCLIPRGN,            handleOffsetClipRgn},
    {EMR_MOVETOEX,                 handleMoveToEx},
    {EMR_SETMETARGN,               handleSetMetaRgn},
    {EMR_EXCLUDECLIPRECT,          handleExcludeClipRect},
    {EMR_INTERSECTCLIPRECT,        handleIntersectClipRect},
    {EMR_SCALEVIEWPORTEXTEX,       handleScaleViewportExt},
    {EMR_SCALEWINDOWEXTEX,         handleScaleWindowExt},
    {EMR_SAVEDC,                   handleSaveDC},
    {EMR_RESTOREDC,                handleRestoreDC},
    {EMR_SETWORLDTRANSFORM,        handleSetWorldTransform},
    {EMR_MODIFYWORLDTRANSFORM,     handleModifyWorldTransform},
    {EMR_SELECTOBJECT,             handleSelectObject},
    {EMR_CREATEPEN,                handleCreatePen},
    {EMR_CREATEBRUSHINDIRECT,      handleCreateBrushIndirect},
    {EMR_DELETEOBJECT,             handleDeleteObject},
    {EMR_ANGLEARC,                 handleAngleArc},
    {EMR_ELLIPSE,                  handleEllipse},
    {EMR_RECTANGLE,                handleRectangle},
    {EMR_ROUNDRECT,                handleRoundRect},
    {EMR_ARC,                      handleArc},
    {EMR_CHORD,                    handleChord},
    {EMR_PIE,                      handlePie},
    {EMR_SELECTPALETTE,            acceptRecord},
    {EMR_CREATEPALETTE,            handleCreateSelectsNothing},
    {EMR_SETPALETTEENTRIES,        acceptRecord},
    {EMR_RESIZEPALETTE,            skipRecordRest},
    {EMR_REALIZEPALETTE,           skipRecordRest},
    {EMR_EXTFLOODFILL,             kPending},
    {EMR_LINETO,                   handleLineTo},
    {EMR_ARCTO,                    handleArcTo},
    {EMR_POLYDRAW,                 kPending},
    {EMR_SETARCDIRECTION,          handleSetArcDirection},
    {EMR_SETMITERLIMIT,            skipRecordRest},
    {EMR_BEGINPATH,                handleBeginPath},
    {EMR_ENDPATH,                  handleEndPath},
    {EMR_CLOSEFIGURE,              handleCloseFigure},
    {EMR_FILLPATH,                 handleFillPath},
    {EMR_STROKEANDFILLPATH,        handleStrokeAndFillPath},
    {EMR_STROKEPATH,               handleStrokePath},
    {EMR_FLATTENPATH,              skipRecordRest},
    {EMR_WIDENPATH,                skipRecordRest},
    {EMR_SELECTCLIPPATH,           handleSelectClipPath},
    {EMR_ABORTPATH,                handleAbortPath},
    {EMR_RESERVED_69,              skipRecordRest},
    {EMR_GDICOMMENT,               handleGdiComment},
    {EMR_FILLRGN,                  handleFillRgn},
    {EMR_FRAMERGN,                 kPending},
    {EMR_INVERTRGN,                handleInvertRgn},
    {EMR_PAINTRGN,                 handlePaintRgn},
    {EMR_EXTSELECTCLIPRGN,         handleExtSelectClipRgn},
    {EMR_BITBLT,                   handleBitBlt},
    {EMR_STRETCHBLT,               handleStretchBlt},
    {EMR_MASKBLT,                  handleMaskBlt},
    {EMR_PLGBLT,                   handlePlgBlt},
    {EMR_SETDIBITSTODEVICE,        handleSetDIBitsToDevice},
    {EMR_STRETCHDIBITS,            handleStretchDIBits},
    {EMR_EXTCREATEFONTINDIRECTW,   handleExtCreateFontIndirectW},
    {EMR_EXTTEXTOUTA,              handleExtTextOutA},
    {EMR_EXTTEXTOUTW,              handleExtTextOutW},
    {EMR_POLYBEZIER16,             handlePolyBezier16},
    {EMR_POLYGON16,                handlePolygon16},
    {EMR_POLYLINE16,               handlePolyline16},
    {EMR_POLYBEZIERTO16,           handlePolyBezierTo16},
    {EMR_POLYLINETO16,             handlePolylineTo16},
    {EMR_POLYPOLYLINE16,           handlePolyPolyline16},
    {EMR_POLYPOLYGON16,            handlePolyPolygon16},
    {EMR_POLYDRAW16,               kPending},
    {EMR_CREATEMONOBRUSH,          handleCreatePatternBrush},
    {EMR_CREATEDIBPATTERNBRUSHPT,  handleCreatePatternBrush},
    {EMR_EXTCREATEPEN,             handleExtCreatePen},
    {EMR_POLYTEXTOUTA,             handlePolyTextOutA},
    {EMR_POLYTEXTOUTW,             handlePolyTextOutW},
    {EMR_SETICMMODE,               skipRecordRest},
    {EMR_CREATECOLORSPACE,         handleCreateSelectsNothing},
    {EMR_SETCOLORSPACE,            acceptRecord},
    {EMR_DELETECOLORSPACE,         acceptRecord},
    {EMR_GLSRECORD,                skipRecordRest},
    {EMR_GLSBOUNDEDRECORD,         skipRecordRest},
    {EMR_PIXELFORMAT,              skipRecordRest},
    {EMR_DRAWESCAPE,               skipRecordRest},
    {EMR_EXTESCAPE,                skipRecordRest},
    {EMR_RESERVED_107,             skipRecordRest},
    {EMR_SMALLTEXTOUT,             handleSmallTextOut},
    {EMR_FORCEUFIMAPPING,          skipRecordRest},
    {EMR_NAMEDESCAPE,              skipRecordRest},
    {EMR_COLORCORRECTPALETTE,      skipRecordRest},
    {EMR_SETICMPROFILEA,           skipRecordRest},
    {EMR_SETICMPROFILEW,           skipRecordRest},
    {EMR_ALPHABLEND,               handleAlphaBlend},
    {EMR_SETLAYOUT,                skipRecordRest},
    {EMR_TRANSPARENTBLT,           handleTransparentBlt},
    {EMR_RESERVED_117,             skipRecordRest},
    {EMR_GRADIENTFILL,             handleGradientFill},
};

// Compares each row's type with its index during compilation. If the rows for EMR_POLYGON (3) and
// EMR_POLYLINE (4) were swapped, row 3 would hold 4 and the result would be false. A row left out
// shifts the later ones down, and the unfilled last row is zeroed, so its type 0 doesn't match its
// index either.
constexpr bool entriesInTypeOrder() {
    for (u32 i = 0; i < kRecordTypeCount; ++i) {
        if (kDispatchTable[i].type != i) return false;
    }
    return true;
}
// Stops the build on a misplaced row, which would otherwise send records to another type's handler
// with no sign of it at run time. A new record type therefore needs its row at exactly its own
// number.
static_assert(entriesInTypeOrder(), "dispatch table entry i must be the entry of record type i");

}  // namespace

// Routes the current record by the type already stored in the cursor, so the record's header must
// have been read before this is called. The handler's result is passed back unchanged.
u32 dispatchRecord(EmfSource* source) {
    const u32 type = source->cursor.recordType;
    // While EMF+ records draw, the GDI records are their fallback, passed over except where
    // GetDC hands drawing to them.
    const PlusState& plus = source->plus;
    // Comments still go through because they carry the EMF+ records themselves, and EMR_EOF
    // because handleEof must still finish the picture. With drawing set and both ended and getDC
    // 0, an EMR_LINETO is skipped, and so is an EMR_SETTEXTCOLOR, so the GDI state stands still
    // too. Once ended or getDC is set, both reach their handlers again.
    if (plus.drawing && !plus.ended && !plus.getDC && type != EMR_GDICOMMENT && type != EMR_EOF) {
        // This test comes before the range check, so an unknown type met while EMF+ draws is
        // passed over here and isn't counted as not drawn.
        return skipRecordRest(source);
    }
    // Guards the index below. Type 0 would call a null handler, and a type past the last row,
    // EMR_GRADIENTFILL (118), would read beyond the table: 119 is the first one turned away.
    if (type < 1 || type >= kRecordTypeCount) return skipUndrawnRecord(source);
    return kDispatchTable[type].handler(source);
}

}  // namespace emfsrc
