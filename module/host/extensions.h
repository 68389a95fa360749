// Richer objects, for hosts that ask for them: feature bits and the extended payload layouts.
//
// A host asks with extendEMFsrc(source, wanted) after startSrcEMF, or right after a rewind,
// and before it takes an object. The reply is the subset of `wanted` granted; a host that never
// asks sees the base catalogue only. A granted host must be able to create the types of each
// bit it was granted (HostServices offset 36), and destroys them as it does base objects,
// releasing the blocks each layout below says the object owns.
//
// Every offset below is the same on 32- and 64-bit builds: pointers come last, 8-aligned.
#pragma once

#include "module/host/objects.h"

#ifdef __cplusplus
namespace emfsrc {
#endif

// Feature bits, in the order they are built. Bits not listed are never granted.
EMFSRC_U32_ENUM(ExtensionBit) {
    // The clip as a shape: GO_CLIP_SHAPE and GO_CLIP_SELECT in place of every GO_CLIP.
    EMFSRC_EXT_CLIP_SHAPES = 1u << 0,
    // Images with transparency: EMR_ALPHABLEND and EMR_TRANSPARENTBLT become GO_BITMAPs whose
    // rows carry alpha (pixel kind kPixelKindRgba below). Without the bit they are not drawn.
    EMFSRC_EXT_ALPHA_IMAGES = 1u << 1,
    // Smooth gradients: EMR_GRADIENTFILL as GO_LINEAR_GRADIENT and GO_TRIANGLE_GRADIENT in
    // place of solid bands and flat triangles.
    EMFSRC_EXT_GRADIENTS = 1u << 2,
    // Text in detail: a GO_FONT_DETAIL after each GO_TEXT_ATTR (the whole face name, the kind
    // of height) and a GO_TEXT_DETAIL after each GO_TEXT (where each character goes, the
    // opaque background, the end of the item).
    EMFSRC_EXT_TEXT_DETAIL = 1u << 3,
    // Turned images: a bitmap under a turning or shearing mapping, and every EMR_PLGBLT, as a
    // GO_TURNED_BITMAP placed by its corners in place of the GO_BITMAP of its bounding box.
    EMFSRC_EXT_TURNED_IMAGES = 1u << 4,
    // The outline's shape: a GO_OUTLINE_SHAPE after each GO_FILL_ATTR whose outline is a
    // geometric pen, with its caps and joins.
    EMFSRC_EXT_OUTLINE_SHAPE = 1u << 5,
    // EMF+ drawing: the EMF+ records of a file are drawn, as base and extended objects, when
    // its GDI records draw nothing outside GetDC sections, or when every EMF+ record it holds is
    // of a kind that is drawn; its GDI records then draw only in GetDC sections. Any other file
    // is drawn from its GDI records, as without the bit.
    EMFSRC_EXT_EMFPLUS = 1u << 6,
    // Translucent drawing: a GO_OPACITY before figures and text drawn in a partly transparent
    // colour (EMF+ colours carry alpha; GDI drawing is opaque), and one of full opacity after
    // them.
    EMFSRC_EXT_TRANSLUCENCY = 1u << 7,
    // Encoded images: pictures stored in a file format (PNG, JPEG, GIF) as GO_ENCODED_IMAGE,
    // handed on as stored, not decoded; and pictures stored as pixels, as RGBA rows in one
    // (EMF+ images).
    EMFSRC_EXT_ENCODED_IMAGES = 1u << 8,
    // Every bit this module can grant.
    EMFSRC_EXT_ALL = EMFSRC_EXT_CLIP_SHAPES | EMFSRC_EXT_ALPHA_IMAGES | EMFSRC_EXT_GRADIENTS | EMFSRC_EXT_TEXT_DETAIL |
                     EMFSRC_EXT_TURNED_IMAGES | EMFSRC_EXT_OUTLINE_SHAPE | EMFSRC_EXT_EMFPLUS |
                     EMFSRC_EXT_TRANSLUCENCY | EMFSRC_EXT_ENCODED_IMAGES,
};

// The pixel kind of a GO_BITMAP with alpha, for hosts granted EMFSRC_EXT_ALPHA_IMAGES: 32 bits a
// pixel (bitsPerPixel 32), the bytes red, green, blue and alpha (0 transparent … 255 opaque, not
// premultiplied). bytesPerRow is 4 · width. Everything else of the layout, the row function and
// what the object owns included, is as for the base kinds (in C the kind is the number 5).
#ifdef __cplusplus
constexpr uint32_t kPixelKindRgba = 5;
#endif

// Extended type codes start at 256, far from the base codes.
EMFSRC_U32_ENUM(ExtendedObjectType) {
    GO_CLIP_SHAPE = 256,
    GO_CLIP_SELECT = 257,
    GO_LINEAR_GRADIENT = 258,
    GO_TRIANGLE_GRADIENT = 259,
    GO_FONT_DETAIL = 260,
    GO_TEXT_DETAIL = 261,
    GO_TURNED_BITMAP = 262,
    GO_OUTLINE_SHAPE = 263,
    GO_OPACITY = 264,
    GO_ENCODED_IMAGE = 265,
};

// How a clip shape combines its figures with its parent clip. The figures are the first operand
// of none of them: AND keeps what both let through, OR what either does, XOR what exactly one
// does, DIFF what the parent lets through outside the figures. OFFSET moves the parent.
EMFSRC_U32_ENUM(ClipCombine) {
    CLIP_AND = 1,
    CLIP_OR = 2,
    CLIP_XOR = 3,
    CLIP_DIFF = 4,
    CLIP_OFFSET = 6,
};

// The figures of a clip shape: one host block (HostServices offset 16) of 8 + 4·figureCount +
// 8·pointCount bytes, owned by the GO_CLIP_SHAPE and released with it (offset 28). After the two
// counts come figureCount u32 point indices (the first point of each figure, ascending, the first
// one 0), then pointCount points (two i32, output coordinates). Figure i runs from its first
// point to the point before the next figure's first (or the last point); each figure is a closed
// outline, whatever its last point.
typedef struct ClipFigures {
    uint32_t figureCount;
    uint32_t pointCount;
} ClipFigures;

static inline const uint32_t* clipFigureStarts(const ClipFigures* figures) {
    return (const uint32_t*)(const void*)((const uint8_t*)figures + 8);
}
static inline const Point* clipFigurePoints(const ClipFigures* figures) {
    return (const Point*)(const void*)((const uint8_t*)figures + 8 + 4 * (size_t)figures->figureCount);
}

// GO_CLIP_SHAPE: a new clip, numbered `clip`, made from the clip numbered `parent` (0: no clip,
// the whole surface) by `combine`. It is in force from here on, until the next GO_CLIP_SHAPE or
// GO_CLIP_SELECT. Clips are numbered 1, 2, … in the order they come out from the start (or the
// last rewind), so a parent always came out before; a host keeps what it needs of each clip to
// combine it or select it again later. Coordinates are output coordinates: a clip does not move
// when the mapping changes after it.
//   16 clip      its number
//   20 parent    the number of the clip it is made from; 0 for the whole surface
//   24 combine   a ClipCombine
//   28 fillMode  which points of the figures are inside: 1 alternate (even-odd), 2 winding
//   32 dx, 36 dy for CLIP_OFFSET, how far the parent moves (output units); else 0
//   40 figures   a ClipFigures block; null for CLIP_OFFSET. A block with no figures is the
//                empty shape.
typedef struct GoClipShape {
    GraphicObject head;
    uint32_t clip;
    uint32_t parent;
    uint32_t combine;
    uint32_t fillMode;
    int32_t dx;
    int32_t dy;
    ClipFigures* figures;
} GoClipShape;

// GO_CLIP_SELECT: the clip numbered `clip` is in force again (a restored state's), or no clip
// at all when it is 0 (the whole surface).
//   16 clip
typedef struct GoClipSelect {
    GraphicObject head;
    uint32_t clip;
} GoClipSelect;

// A colour of the extended layouts: red, green and blue (8 bits each), then a byte written 0.
typedef struct ColourBytes {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t zero;
} ColourBytes;

// GO_LINEAR_GRADIENT: the quadrilateral `corners` filled with a colour that runs from `from`
// to `to`: `colour0` on the line through `from` square to the segment from `from` to `to`,
// `colour1` on the line through `to`, mixed linearly in between (in each 8-bit channel) and
// the nearer end's colour beyond. It neither uses nor changes the fill attributes, and has no
// outline. One comes out for each rectangle of an EMR_GRADIENTFILL; under a turn or a shear the
// rectangle is a parallelogram, and `from`, `to` are placed so that the colour stays constant
// along its sides that run across the gradient. Output coordinates; `from` and `to` are equal
// only when the colour does not change.
//   16 from     (x, y)
//   24 to       (x, y)
//   32 colour0, 36 colour1
//   40 corners  four points, in order around the quadrilateral
typedef struct GoLinearGradient {
    GraphicObject head;
    Point from;
    Point to;
    ColourBytes colour0;
    ColourBytes colour1;
    Point corners[4];
} GoLinearGradient;

// GO_TRIANGLE_GRADIENT: the triangle `points` filled with the colour that is colours[i] at
// points[i] and mixed linearly in between (barycentric, each channel). Neither uses nor changes
// the fill attributes; no outline. One comes out for each triangle of an EMR_GRADIENTFILL.
// Output coordinates.
//   16 points   three points
//   40 colours  three ColourBytes
typedef struct GoTriangleGradient {
    GraphicObject head;
    Point points[3];
    ColourBytes colours[3];
} GoTriangleGradient;

// GO_FONT_DETAIL: what the GO_TEXT_ATTR just before it leaves out of its font.
//   16 heightKind  1: the height is the characters' own (the em: a negative or zero lfHeight);
//                  2: it is the cell's, internal leading included (a positive lfHeight), so
//                  the characters are smaller than it by the face's leading (about 0.89 of it
//                  for common faces)
//   20 faceLength  bytes of faceName before its terminating 0
//   24 faceName    the whole face name, UTF-8 (from the font's UTF-16; an unpaired surrogate
//                  becomes U+FFFD), 0-terminated
typedef struct GoFontDetail {
    GraphicObject head;
    uint32_t heightKind;
    uint32_t faceLength;
    char faceName[100];
} GoFontDetail;

// GO_TEXT_DETAIL flags.
#define EMFSRC_TEXT_OFFSETS 1u    /* offsets are given: the record placed each character */
#define EMFSRC_TEXT_ENDS_ITEM 2u  /* the run is its item's last: a GO_TEXT_CLIP before ends here */
#define EMFSRC_TEXT_OPAQUE 4u     /* the run's cells are painted in `background` first */

// GO_TEXT_DETAIL: what the GO_TEXT just before it leaves out. Lengths are output units along
// the text's baseline (the direction of the GO_TEXT_ATTR's escapement), from the run's position.
//   16 flags       EMFSRC_TEXT_ bits
//   20 count       characters of the run, as the GO_TEXT counts them (bytes, or UTF-16 units of
//                  wide text)
//   24 extent      how far the run's advances reach: where the next character would go; 0
//                  without offsets
//   28 background  the colour of an opaque run's cells (EMR_SETBKCOLOR), which span the extent
//                  along the baseline and the font's cell across it
//   32 offsets     with EMFSRC_TEXT_OFFSETS, `count` i32: where each character starts; one host
//                  block (HostServices offset 16) owned by the object and released with it
//                  (offset 28); else null
typedef struct GoTextDetail {
    GraphicObject head;
    uint32_t flags;
    uint32_t count;
    int32_t extent;
    ColourBytes background;
    int32_t* offsets;
} GoTextDetail;

// GO_TURNED_BITMAP: a bitmap whose picture lands on a parallelogram. `corners` are where the
// picture's top-left, top-right and bottom-left corners land (output coordinates; the fourth is
// corners[1] + corners[2] - corners[0]); the picture (its top row first as it is shown, whatever
// order rowOrder says the rows come in) runs across it affinely, a mirror included. `bitmap` is
// as a GO_BITMAP's, its rectangle the parallelogram's bounding box, its rows delivered, owned
// and released as a GO_BITMAP's are.
//   16 corners  three points
//   40 bitmap   GoBitmapFields
typedef struct GoTurnedBitmap {
    GraphicObject head;
    Point corners[3];
    GoBitmapFields bitmap;
} GoTurnedBitmap;

// GO_OUTLINE_SHAPE: the shape of the outline of the GO_FILL_ATTR just before it, which is a
// geometric pen's. Without one, an outline has round caps and joins.
//   16 penShape  the pen's type, end-cap and join bits, as GO_LINE_ATTR's penShape has them
typedef struct GoOutlineShape {
    GraphicObject head;
    uint32_t penShape;
} GoOutlineShape;

// GO_OPACITY: how opaque what follows is drawn, until the next GO_OPACITY: fills (closed
// figures' insides, text) at `fillAlpha`, lines and outlines at `lineAlpha`, each 0
// (transparent) … 255 (opaque). Before the first one everything is opaque. Bitmaps, patterns
// and gradient objects keep their own.
//   16 fillAlpha, 20 lineAlpha
typedef struct GoOpacity {
    GraphicObject head;
    uint32_t fillAlpha;
    uint32_t lineAlpha;
} GoOpacity;

// The file formats of a GO_ENCODED_IMAGE.
EMFSRC_U32_ENUM(EncodedImageFormat) {
    ENCODED_PNG = 1,
    ENCODED_JPEG = 2,
    ENCODED_GIF = 3,
    // Not a file: rows of pixels, the top row first, four bytes a pixel (red, green, blue and
    // alpha, 0 transparent … 255 opaque, not premultiplied), width · height · 4 bytes in all.
    ENCODED_RGBA_ROWS = 4,
};

// GO_ENCODED_IMAGE: a picture in a file format, as the metafile stored it. `corners` are where
// the top-left, top-right and bottom-left corners of the part shown land (output coordinates;
// the fourth is corners[1] + corners[2] - corners[0]), a mirror included. The part shown is
// the rectangle `source` (left, top, width, height) in pixels of the picture, which is `width`
// x `height` pixels as the metafile states it. `bytes` is a host block of `byteCount` bytes
// holding the whole file, owned by the object and released with it.
//   16 corners   three points
//   40 format    an EncodedImageFormat
//   44 width, 48 height
//   52 source    four int32
//   68 byteCount
//   72 bytes
typedef struct GoEncodedImage {
    GraphicObject head;
    Point corners[3];
    uint32_t format;
    int32_t width;
    int32_t height;
    int32_t source[4];
    uint32_t byteCount;
    uint8_t* bytes;
} GoEncodedImage;

#ifdef __cplusplus
// Size of an extended object's whole layout, for hosts that allocate objects by type; 0 for a
// code that is not an extended type.
inline uint32_t extendedObjectSize(uint32_t type) {
    switch (type) {
    case GO_CLIP_SHAPE: return sizeof(GoClipShape);
    case GO_CLIP_SELECT: return sizeof(GoClipSelect);
    case GO_LINEAR_GRADIENT: return sizeof(GoLinearGradient);
    case GO_TRIANGLE_GRADIENT: return sizeof(GoTriangleGradient);
    case GO_FONT_DETAIL: return sizeof(GoFontDetail);
    case GO_TEXT_DETAIL: return sizeof(GoTextDetail);
    case GO_TURNED_BITMAP: return sizeof(GoTurnedBitmap);
    case GO_OUTLINE_SHAPE: return sizeof(GoOutlineShape);
    case GO_OPACITY: return sizeof(GoOpacity);
    case GO_ENCODED_IMAGE: return sizeof(GoEncodedImage);
    default: return 0;
    }
}

}  // namespace emfsrc
#endif
