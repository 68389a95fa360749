// Graphic object type codes and the payload layout of every object type.
#pragma once

#include "module/host/services.h"

#ifdef __cplusplus
namespace emfsrc {
#endif

// The first 16 bytes of every object belong to the host; payloads follow.
struct GraphicObject {
    uint8_t hostBytes[16];
};

EMFSRC_U32_ENUM(GraphicObjectType) {
    GO_END = 1,
    GO_POLYLINE = 4,
    GO_CIRCLE_ARC = 5,
    GO_ELLIPSE_ARC = 6,
    GO_BEZIER = 7,
    GO_POLYGON = 8,
    GO_RECT = 10,
    GO_ROUNDRECT = 11,
    GO_CIRCLE = 12,
    GO_ELLIPSE = 13,
    GO_CIRCLE_CLOSED_ARC = 14,
    GO_ELLIPSE_CLOSED_ARC = 15,
    GO_REGION = 17,
    GO_TEXT = 18,
    GO_BITMAP = 22,
    GO_PATTERN = 24,
    GO_CLIP = 27,
    GO_LINE_ATTR = 28,
    GO_FILL_ATTR = 29,
    GO_TEXT_ATTR = 30,
    GO_TEXT_CLIP = 37,
};

typedef struct GoPolyline {
    GraphicObject head;
    uint32_t zero;
    PointList* points;
} GoPolyline;

typedef struct GoCircleArc {
    GraphicObject head;
    CircularArcParams arc;
} GoCircleArc;

typedef struct GoEllipseArc {
    GraphicObject head;
    EllipticalArcParams arc;
} GoEllipseArc;

typedef struct GoBezier {
    GraphicObject head;
    BezierList* segments;
} GoBezier;

typedef struct GoPolygon {
    GraphicObject head;
    PointList* points;
} GoPolygon;

typedef struct GoRect {
    GraphicObject head;
    Rect rect;
} GoRect;

typedef struct GoRoundRect {
    GraphicObject head;
    Rect rect;
    int32_t cornerWidth;
    int32_t cornerHeight;
} GoRoundRect;

typedef struct GoCircle {
    GraphicObject head;
    Point centre;
    int32_t radius;
} GoCircle;

typedef struct GoEllipse {
    GraphicObject head;
    Point centre;
    Point horizontalAxisEnd;
    Point verticalAxisEnd;
} GoEllipse;

#ifdef __cplusplus
constexpr uint32_t kClosurePie = 0;
constexpr uint32_t kClosureChord = 1;
#endif

typedef struct GoCircleClosedArc {
    GraphicObject head;
    uint32_t one;
    uint32_t closure;
    Point centre;
    Point start;  // relative to the centre for a pie, absolute for a chord
    Point end;
    int32_t radius;
} GoCircleClosedArc;

typedef struct GoEllipseClosedArc {
    GraphicObject head;
    uint32_t closure;
    Point centre;
    Point horizontalAxisEnd;
    Point verticalAxisEnd;
    Point start;
    Point end;
} GoEllipseClosedArc;

typedef struct GoRegion {
    GraphicObject head;
    int32_t right;
    int32_t top;
    int32_t left;
    int32_t bottom;
    uint32_t mode;  // 1 paint, 2 invert
    uint16_t header[7];
    uint8_t unwritten[2];
    RegionBlock* scans;
} GoRegion;

typedef struct GoText {
    GraphicObject head;
    uint32_t one;
    Point position;
    Point positionAgain;
    char* characters;
    uint32_t byteLength;
    uint32_t charset;
} GoText;

// Fields 16 ... 91 of a bitmap object; a GO_PATTERN carries a copy of them.
typedef struct GoBitmapFields GoBitmapFields;
typedef int32_t (*RowFunction)(GoBitmapFields* bitmap, uint8_t* rowBuffer);

struct GoBitmapFields {
    int32_t minX;
    int32_t minY;
    int32_t maxX;
    int32_t maxY;
    int32_t topLeftX;
    int32_t topLeftY;
    int32_t width;
    int32_t height;
    uint32_t bitsPerPixel;
    uint32_t bytesPerRow;
    uint32_t rowOrder;   // 0 bottom row first, 1 top row first
    uint32_t pixelKind;  // 3 one bit, 1 indexed, 4 24-bit RGB
    ColourTable* colours;
    uint32_t unwritten68;
    RowFunction rowFunction;
    void* descriptor;
    // Bytes the host's derive-bitmap operation fills; a producer never writes them.
    void* hostPixels;
    uint32_t hostPixelBytes;
    uint32_t hostReserved;
};

typedef struct GoBitmap {
    GraphicObject head;
    GoBitmapFields bitmap;
} GoBitmap;

#ifdef __cplusplus
constexpr uint32_t kRowOrderBottomUp = 0;
constexpr uint32_t kRowOrderTopDown = 1;
constexpr uint32_t kPixelKindMonochrome = 3;
constexpr uint32_t kPixelKindIndexed = 1;
constexpr uint32_t kPixelKindRgb = 4;
#endif

typedef struct GoPattern {
    GraphicObject head;
    uint32_t one;
    uint32_t patternIndex;
    GoBitmapFields bitmap;
} GoPattern;

typedef struct GoClip {
    GraphicObject head;
    uint32_t clipOn;
    GoRect* rect;
} GoClip;

EMFSRC_U32_ENUM(LineStyle) {
    kLineNone = 0,
    kLineSolid = 1,
    kLineDash = 2,
    kLineDot = 3,
    kLineDashDot = 4,
    kLineDashDotDot = 5,
};

typedef struct GoLineAttr {
    GraphicObject head;
    uint32_t style;
    int32_t width;
    Rgb colour;
    uint8_t unwritten27;
    uint32_t mixCode;
    uint32_t zero32;
    // Offset 36, which the object's published layout leaves unwritten: the pen's type, end-cap
    // and join bits as the EMF pen style word has them (PS_GEOMETRIC 0x10000; PS_ENDCAP_ in
    // 0xF00: 0 round, 0x100 square, 0x200 flat; PS_JOIN_ in 0xF000: 0 round, 0x1000 bevel,
    // 0x2000 miter). 0 for a cosmetic pen. A host that does not know the word ignores it.
    uint32_t penShape;
    uint32_t unwritten40;
    uint32_t zero44;
} GoLineAttr;

#ifdef __cplusplus
constexpr uint32_t kPenShapeMask = 0x000FFF00;  // PS_TYPE_MASK | PS_JOIN_MASK | PS_ENDCAP_MASK
constexpr uint32_t kPenGeometric = 0x00010000;
constexpr uint32_t kPenEndCapMask = 0x00000F00;
constexpr uint32_t kPenEndCapSquare = 0x00000100;
constexpr uint32_t kPenEndCapFlat = 0x00000200;
constexpr uint32_t kPenJoinMask = 0x0000F000;
constexpr uint32_t kPenJoinBevel = 0x00001000;
constexpr uint32_t kPenJoinMiter = 0x00002000;
#endif

EMFSRC_U32_ENUM(FillCode) {
    kFillSolid = 1,
    kFillNone = 2,
    kFillPattern = 3,
    kFillHatchHorizontal = 7,
    kFillHatchVertical = 8,
    kFillHatchBackwardDiagonal = 9,
    kFillHatchForwardDiagonal = 10,
    kFillHatchCross = 11,
    kFillHatchDiagonalCross = 12,
};

typedef struct GoFillAttr {
    GraphicObject head;
    uint32_t outlineStyle;
    int32_t outlineWidth;
    Rgb outlineColour;
    uint8_t unwritten27;
    uint32_t outlined;
    uint32_t fillCode;
    Rgb fillColour;
    uint8_t unwritten39;
    Rgb backgroundColour;
    uint8_t unwritten43;
    uint32_t backgroundFlag;
    uint32_t zero48;
    uint32_t patternIndex;
    // Offset 56, which the object's published layout leaves unwritten: the polygon fill mode in
    // force, 1 ALTERNATE (even-odd) or 2 WINDING (nonzero). A host that does not know the word
    // ignores it; 0 from an older producer means ALTERNATE.
    uint32_t fillMode;
    uint32_t mixCode;
} GoFillAttr;

#ifdef __cplusplus
constexpr uint32_t kFillModeAlternate = 1;
constexpr uint32_t kFillModeWinding = 2;
#endif

// Font description owned by a GO_TEXT_ATTR.
typedef struct FontDescription {
    char faceName[32];
    uint32_t bold;
    uint32_t italic;
    uint32_t underline;
    uint32_t strikeOut;
    uint32_t zero48;
    uint32_t zero52;
    uint32_t family;        // 1 roman, 2 swiss, 3 modern, 4 script, 5 decorative, 0 other
    uint32_t pitch;         // 1 fixed, 2 variable, 0 other
    uint32_t charsetClass;  // 1 ANSI, 0 default, 3 symbol, 2 other
    uint32_t one;
    LogFontA logFont;
} FontDescription;

typedef struct GoTextAttr {
    GraphicObject head;
    Rgb colour;
    uint8_t unwritten19;
    int32_t height;
    int32_t width;
    uint32_t horizontalAlign;  // 1 left, 2 right, 3 centre
    uint32_t verticalAlign;    // 1 top, 4 baseline, 5 bottom
    uint32_t unwritten36;
    int32_t escapement;
    FontDescription* font;
} GoTextAttr;

typedef struct GoTextClip {
    GraphicObject head;
    uint32_t five;
    uint32_t blockSize;
    int32_t* rightTopLeftBottom;
} GoTextClip;

#ifdef __cplusplus
// Size of an object's whole layout, for hosts that allocate objects by type; 0 for an unknown code.
inline uint32_t graphicObjectSize(uint32_t type) {
    switch (type) {
    case GO_END: return sizeof(GraphicObject);
    case GO_POLYLINE: return sizeof(GoPolyline);
    case GO_CIRCLE_ARC: return sizeof(GoCircleArc);
    case GO_ELLIPSE_ARC: return sizeof(GoEllipseArc);
    case GO_BEZIER: return sizeof(GoBezier);
    case GO_POLYGON: return sizeof(GoPolygon);
    case GO_RECT: return sizeof(GoRect);
    case GO_ROUNDRECT: return sizeof(GoRoundRect);
    case GO_CIRCLE: return sizeof(GoCircle);
    case GO_ELLIPSE: return sizeof(GoEllipse);
    case GO_CIRCLE_CLOSED_ARC: return sizeof(GoCircleClosedArc);
    case GO_ELLIPSE_CLOSED_ARC: return sizeof(GoEllipseClosedArc);
    case GO_REGION: return sizeof(GoRegion);
    case GO_TEXT: return sizeof(GoText);
    case GO_BITMAP: return sizeof(GoBitmap);
    case GO_PATTERN: return sizeof(GoPattern);
    case GO_CLIP: return sizeof(GoClip);
    case GO_LINE_ATTR: return sizeof(GoLineAttr);
    case GO_FILL_ATTR: return sizeof(GoFillAttr);
    case GO_TEXT_ATTR: return sizeof(GoTextAttr);
    case GO_TEXT_CLIP: return sizeof(GoTextClip);
    default: return 0;
    }
}

template <typename T>
T* payloadAs(GraphicObject* object) {
    return reinterpret_cast<T*>(object);
}
template <typename T>
const T* payloadAs(const GraphicObject* object) {
    return reinterpret_cast<const T*>(object);
}
#endif

#ifdef __cplusplus
}  // namespace emfsrc
#endif
