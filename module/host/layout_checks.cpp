// Compile-time checks that every host-visible block has its documented layout.
#include <cstddef>

#include "module/host/extensions.h"
#include "module/host/instance_head.h"

namespace emfsrc {

// Fails the build when a field or function slot sits at another offset than the documented one;
// nothing here runs or emits code. Three macros divide the work. SLOT_AT checks function tables on
// every build, passing the documented number through slotOffset because it counts 4-byte slots. AT
// checks blocks that mix pointers with data, and only where kDocumentedLayout is true. EXT_AT
// checks the extended objects on every build with plain numbers.
#define SLOT_AT(type, member, documented) \
    static_assert(offsetof(type, member) == slotOffset(documented), #type "::" #member)

SLOT_AT(SourceStream, open, 32);
SLOT_AT(SourceStream, read, 36);
SLOT_AT(SourceStream, seek, 44);
SLOT_AT(SourceStream, close, 52);

// Four reserved slots come first, so allocate is slot 4: documented as 16, but really at 32 where
// pointers take 8 bytes. Adding or dropping a reserved slot moves every later one.
SLOT_AT(HostServices, allocate, 16);
SLOT_AT(HostServices, allocateZeroed, 20);
SLOT_AT(HostServices, resize, 24);
SLOT_AT(HostServices, free, 28);
SLOT_AT(HostServices, createObject, 36);
SLOT_AT(HostServices, destroyObject, 40);
SLOT_AT(HostServices, appendObject, 44);
SLOT_AT(HostServices, takeObject, 56);
SLOT_AT(HostServices, destroyQueue, 64);
SLOT_AT(HostServices, createColourTable, 72);
SLOT_AT(HostServices, createBezierList, 84);
SLOT_AT(HostServices, freeBezierList, 92);
SLOT_AT(HostServices, createPointList, 96);
SLOT_AT(HostServices, copyPointList, 100);
SLOT_AT(HostServices, freePointList, 104);
SLOT_AT(HostServices, createRegionBlock, 108);
SLOT_AT(HostServices, addRegionSpan, 116);
SLOT_AT(HostServices, freeRegionBlock, 120);
SLOT_AT(HostServices, deriveBitmap, 148);
SLOT_AT(HostServices, flattenBezier, 196);
SLOT_AT(HostServices, flattenCircularArc, 208);
SLOT_AT(HostServices, flattenEllipticalArc, 220);
// The 23 reserved slots after flattenEllipticalArc account for the jump: 220 + 4 + 23 x 4 = 316.
SLOT_AT(HostServices, matrixIdentity, 316);
SLOT_AT(HostServices, matrixMultiply, 332);
SLOT_AT(HostServices, matrixSet, 336);
SLOT_AT(HostServices, matrixMapPoint, 340);
SLOT_AT(SystemServices, defaultFont, 456);

// Widths the documents fix hold on every build.
static_assert(sizeof(Matrix) == 136 && offsetof(Matrix, element) == 8);
// Five 4-byte fields and three flag bytes come before lfCharSet: 20 + 3 = 23.
static_assert(sizeof(LogFontA) == 60 && offsetof(LogFontA, lfCharSet) == 23);
// A 32-byte face name and ten 4-byte words put logFont at 72, and its 60 bytes end the block at
// 132.
static_assert(sizeof(FontDescription) == 132 && offsetof(FontDescription, logFont) == 72);
static_assert(sizeof(CircularArcParams) == 32 && sizeof(EllipticalArcParams) == 40);
static_assert(sizeof(RegionScan) == 20 && sizeof(GraphicObject) == 16);
// The arc parameters must start right after the 16 host bytes, since the object's payload and the
// flattening slot's parameter block share one layout.
static_assert(offsetof(GoCircleArc, arc) == 16 && offsetof(GoEllipseArc, arc) == 16);

// Where kDocumentedLayout is false the condition is true whatever the offset, because wider
// pointers move the fields: EmfSourceHead.stream is at 4 with 4-byte pointers but at 8 with 8-byte
// ones.
#define AT(type, member, documented) \
    static_assert(!kDocumentedLayout || offsetof(type, member) == (documented), #type "::" #member)

AT(SourceParams, reportedConstant36, 8);
AT(SourceParams, padMonochrome, 12);
AT(SourceParams, reportedConstant1, 16);
AT(SourceParams, pageWidthInches, 24);
AT(SourceParams, pageHeightInches, 32);
AT(SourceParams, pageFrame, 56);
AT(SourceParams, reportedConstant4, 88);
AT(SourceParams, reportedConstant1b, 96);
AT(SourceParams, host, 120);
AT(SourceParams, system, 124);

AT(EmfSourceHead, stream, 4);
AT(EmfSourceHead, params, 8);
AT(EmfSourceHead, getObject, 12);
AT(EmfSourceHead, shutDown, 16);
AT(EmfSourceHead, restart, 20);
AT(EmfSourceHead, zero24, 24);
AT(EmfSourceHead, host, 32);
AT(EmfSourceHead, system, 36);

AT(GoPolyline, points, 20);
AT(GoCircleArc, arc.radius, 44);
AT(GoEllipseArc, arc.end, 48);
AT(GoBezier, segments, 16);
AT(GoPolygon, points, 16);
AT(GoRect, rect.bottom, 28);
AT(GoRoundRect, cornerHeight, 36);
AT(GoCircle, radius, 24);
AT(GoEllipse, verticalAxisEnd, 32);
AT(GoCircleClosedArc, closure, 20);
AT(GoCircleClosedArc, centre, 24);
AT(GoCircleClosedArc, start, 32);
AT(GoCircleClosedArc, end, 40);
AT(GoCircleClosedArc, radius, 48);
// No leading word precedes closure here, unlike in GoCircleClosedArc, so centre is at 20 instead
// of 24.
AT(GoEllipseClosedArc, centre, 20);
AT(GoEllipseClosedArc, start, 44);
AT(GoEllipseClosedArc, end, 52);
AT(GoRegion, mode, 32);
AT(GoRegion, header, 36);
// The seven 16-bit header values end at 50; two unwritten bytes bring the pointer to 52.
AT(GoRegion, scans, 52);
AT(GoText, position, 20);
AT(GoText, positionAgain, 28);
AT(GoText, characters, 36);
AT(GoText, byteLength, 40);
AT(GoText, charset, 44);
AT(GoBitmap, bitmap.width, 40);
AT(GoBitmap, bitmap.bitsPerPixel, 48);
AT(GoBitmap, bitmap.rowOrder, 56);
AT(GoBitmap, bitmap.pixelKind, 60);
AT(GoBitmap, bitmap.colours, 64);
AT(GoBitmap, bitmap.rowFunction, 72);
AT(GoBitmap, bitmap.descriptor, 76);
// 76 bytes cover object offsets 16 to 91, the three host words included. GoPattern embeds the same
// block 8 bytes later, so width is at 40 in a bitmap and 48 in a pattern.
static_assert(!kDocumentedLayout || sizeof(GoBitmapFields) == 76);
AT(GoPattern, patternIndex, 20);
AT(GoPattern, bitmap, 24);
AT(GoClip, clipOn, 16);
AT(GoClip, rect, 20);
AT(GoLineAttr, width, 20);
// Rgb takes 3 bytes, so the unwritten byte at 27 keeps mixCode at 28.
AT(GoLineAttr, colour, 24);
AT(GoLineAttr, mixCode, 28);
AT(GoLineAttr, zero32, 32);
AT(GoLineAttr, penShape, 36);
AT(GoLineAttr, zero44, 44);
AT(GoFillAttr, outlined, 28);
AT(GoFillAttr, fillCode, 32);
AT(GoFillAttr, fillColour, 36);
AT(GoFillAttr, backgroundColour, 40);
AT(GoFillAttr, backgroundFlag, 44);
AT(GoFillAttr, zero48, 48);
AT(GoFillAttr, patternIndex, 52);
AT(GoFillAttr, fillMode, 56);
AT(GoFillAttr, mixCode, 60);
AT(GoTextAttr, height, 20);
AT(GoTextAttr, horizontalAlign, 28);
AT(GoTextAttr, verticalAlign, 32);
AT(GoTextAttr, escapement, 40);
AT(GoTextAttr, font, 44);
AT(GoTextClip, blockSize, 20);
AT(GoTextClip, rightTopLeftBottom, 24);

// The extended layouts hold on every build.
#define EXT_AT(type, member, offset) static_assert(offsetof(type, member) == (offset), #type "::" #member)
EXT_AT(ClipFigures, pointCount, 4);
EXT_AT(GoClipShape, clip, 16);
EXT_AT(GoClipShape, parent, 20);
EXT_AT(GoClipShape, combine, 24);
EXT_AT(GoClipShape, fillMode, 28);
EXT_AT(GoClipShape, dx, 32);
EXT_AT(GoClipShape, dy, 36);
// The pointer is at a multiple of 8, so its offset holds for both 4-byte and 8-byte pointers. A
// new field before it must keep that alignment.
EXT_AT(GoClipShape, figures, 40);
EXT_AT(GoClipSelect, clip, 16);
EXT_AT(GoLinearGradient, from, 16);
EXT_AT(GoLinearGradient, to, 24);
EXT_AT(GoLinearGradient, colour0, 32);
EXT_AT(GoLinearGradient, colour1, 36);
EXT_AT(GoLinearGradient, corners, 40);
// Offsets alone can't show a last field growing; the size does, leaving corners 72 - 40 = 32
// bytes.
static_assert(sizeof(GoLinearGradient) == 72, "GoLinearGradient size");
EXT_AT(GoTriangleGradient, points, 16);
EXT_AT(GoTriangleGradient, colours, 40);
static_assert(sizeof(GoTriangleGradient) == 52, "GoTriangleGradient size");
EXT_AT(GoFontDetail, heightKind, 16);
EXT_AT(GoFontDetail, faceLength, 20);
EXT_AT(GoFontDetail, faceName, 24);
static_assert(sizeof(GoFontDetail) == 124, "GoFontDetail size");
EXT_AT(GoTextDetail, flags, 16);
EXT_AT(GoTextDetail, count, 20);
EXT_AT(GoTextDetail, extent, 24);
EXT_AT(GoTextDetail, background, 28);
EXT_AT(GoTextDetail, offsets, 32);
EXT_AT(GoTurnedBitmap, corners, 16);
EXT_AT(GoTurnedBitmap, bitmap, 40);
EXT_AT(GoOutlineShape, penShape, 16);
EXT_AT(GoOpacity, fillAlpha, 16);
EXT_AT(GoOpacity, lineAlpha, 20);
EXT_AT(GoEncodedImage, corners, 16);
EXT_AT(GoEncodedImage, format, 40);
EXT_AT(GoEncodedImage, source, 52);
EXT_AT(GoEncodedImage, byteCount, 68);
// The pointer again falls on a multiple of 8, directly after the 4-byte count at 68.
EXT_AT(GoEncodedImage, bytes, 72);

}  // namespace emfsrc
