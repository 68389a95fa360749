// Graphic object type codes and the payload layout of every object type.
#pragma once

#include "module/host/services.h"

// The first 16 bytes of every object belong to the host; payloads follow.
struct GraphicObject {
    u8 hostBytes[16];
};

enum GraphicObjectType : u32 {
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

struct GoPolyline {
    GraphicObject head;
    u32 zero;
    PointList* points;
};

struct GoCircleArc {
    GraphicObject head;
    CircularArcParams arc;
};

struct GoEllipseArc {
    GraphicObject head;
    EllipticalArcParams arc;
};

struct GoBezier {
    GraphicObject head;
    BezierList* segments;
};

struct GoPolygon {
    GraphicObject head;
    PointList* points;
};

struct GoRect {
    GraphicObject head;
    Rect rect;
};

struct GoRoundRect {
    GraphicObject head;
    Rect rect;
    i32 cornerWidth;
    i32 cornerHeight;
};

struct GoCircle {
    GraphicObject head;
    Point centre;
    i32 radius;
};

struct GoEllipse {
    GraphicObject head;
    Point centre;
    Point horizontalAxisEnd;
    Point verticalAxisEnd;
};

constexpr u32 kClosurePie = 0;
constexpr u32 kClosureChord = 1;

struct GoCircleClosedArc {
    GraphicObject head;
    u32 one;
    u32 closure;
    Point centre;
    Point start;  // relative to the centre for a pie, absolute for a chord
    Point end;
    i32 radius;
};

struct GoEllipseClosedArc {
    GraphicObject head;
    u32 closure;
    Point centre;
    Point horizontalAxisEnd;
    Point verticalAxisEnd;
    Point start;
    Point end;
};

struct GoRegion {
    GraphicObject head;
    i32 right;
    i32 top;
    i32 left;
    i32 bottom;
    u32 mode;  // 1 paint, 2 invert
    u16 header[7];
    u8 unwritten[2];
    RegionBlock* scans;
};

struct GoText {
    GraphicObject head;
    u32 one;
    Point position;
    Point positionAgain;
    char* characters;
    u32 byteLength;
    u32 charset;
};

// Fields 16 ... 91 of a bitmap object; a GO_PATTERN carries a copy of them.
struct GoBitmapFields;
using RowFunction = i32 (*)(GoBitmapFields* bitmap, u8* rowBuffer);

struct GoBitmapFields {
    i32 minX;
    i32 minY;
    i32 maxX;
    i32 maxY;
    i32 topLeftX;
    i32 topLeftY;
    i32 width;
    i32 height;
    u32 bitsPerPixel;
    u32 bytesPerRow;
    u32 rowOrder;   // 0 bottom row first, 1 top row first
    u32 pixelKind;  // 3 one bit, 1 indexed, 4 24-bit RGB
    ColourTable* colours;
    u32 unwritten68;
    RowFunction rowFunction;
    void* descriptor;
    // Bytes the host's derive-bitmap operation fills; a producer never writes them.
    void* hostPixels;
    u32 hostPixelBytes;
    u32 hostReserved;
};

struct GoBitmap {
    GraphicObject head;
    GoBitmapFields bitmap;
};

constexpr u32 kRowOrderBottomUp = 0;
constexpr u32 kRowOrderTopDown = 1;
constexpr u32 kPixelKindMonochrome = 3;
constexpr u32 kPixelKindIndexed = 1;
constexpr u32 kPixelKindRgb = 4;

struct GoPattern {
    GraphicObject head;
    u32 one;
    u32 patternIndex;
    GoBitmapFields bitmap;
};

struct GoClip {
    GraphicObject head;
    u32 clipOn;
    GoRect* rect;
};

enum LineStyle : u32 {
    kLineNone = 0,
    kLineSolid = 1,
    kLineDash = 2,
    kLineDot = 3,
    kLineDashDot = 4,
    kLineDashDotDot = 5,
};

struct GoLineAttr {
    GraphicObject head;
    u32 style;
    i32 width;
    Rgb colour;
    u8 unwritten27;
    u32 mixCode;
    u32 zero32;
    u32 unwritten36[2];
    u32 zero44;
};

enum FillCode : u32 {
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

struct GoFillAttr {
    GraphicObject head;
    u32 outlineStyle;
    i32 outlineWidth;
    Rgb outlineColour;
    u8 unwritten27;
    u32 outlined;
    u32 fillCode;
    Rgb fillColour;
    u8 unwritten39;
    Rgb backgroundColour;
    u8 unwritten43;
    u32 backgroundFlag;
    u32 zero48;
    u32 patternIndex;
    u32 unwritten56;
    u32 mixCode;
};

// Font description owned by a GO_TEXT_ATTR.
struct FontDescription {
    char faceName[32];
    u32 bold;
    u32 italic;
    u32 underline;
    u32 strikeOut;
    u32 zero48;
    u32 zero52;
    u32 family;        // 1 roman, 2 swiss, 3 modern, 4 script, 5 decorative, 0 other
    u32 pitch;         // 1 fixed, 2 variable, 0 other
    u32 charsetClass;  // 1 ANSI, 0 default, 3 symbol, 2 other
    u32 one;
    LogFontA logFont;
};

struct GoTextAttr {
    GraphicObject head;
    Rgb colour;
    u8 unwritten19;
    i32 height;
    i32 width;
    u32 horizontalAlign;  // 1 left, 2 right, 3 centre
    u32 verticalAlign;    // 1 top, 4 baseline, 5 bottom
    u32 unwritten36;
    i32 escapement;
    FontDescription* font;
};

struct GoTextClip {
    GraphicObject head;
    u32 five;
    u32 blockSize;
    i32* rightTopLeftBottom;
};

// Size of an object's whole layout, for hosts that allocate objects by type; 0 for an unknown code.
inline u32 graphicObjectSize(u32 type) {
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
