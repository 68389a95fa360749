// The host's service tables and the plain blocks (matrix, point, Bezier, colour, region) they hand out.
#pragma once

#include "module/host/types.h"

struct GraphicObject;

// 3x3 transform: flags word, 4 bytes, 16 doubles. Elements 0, 4, 6, 7 are m11, m22, dx, dy.
struct Matrix {
    u32 flags;
    u32 reserved;
    double element[16];
};

constexpr u32 kMatrixDirectWrite = 0x80;

// Point count, then that many points.
struct PointList {
    u32 count;
};

inline Point* pointsOf(PointList* list) {
    return reinterpret_cast<Point*>(reinterpret_cast<unsigned char*>(list) + 4);
}
inline const Point* pointsOf(const PointList* list) {
    return reinterpret_cast<const Point*>(reinterpret_cast<const unsigned char*>(list) + 4);
}
constexpr u32 kMaxPointListCount = (UINT32_MAX - 4) / 8;

struct BezierSegment {
    Point start;
    Point control1;
    Point control2;
    Point end;
};

// A host word, then the segments.
struct BezierList {
    u32 hostWord;
};

inline BezierSegment* segmentsOf(BezierList* list) {
    return reinterpret_cast<BezierSegment*>(reinterpret_cast<unsigned char*>(list) + 4);
}
inline const BezierSegment* segmentsOf(const BezierList* list) {
    return reinterpret_cast<const BezierSegment*>(reinterpret_cast<const unsigned char*>(list) + 4);
}

// A host word, then entries of red, green, blue.
struct ColourTable {
    u32 hostWord;
};

inline Rgb* entriesOf(ColourTable* table) {
    return reinterpret_cast<Rgb*>(reinterpret_cast<unsigned char*>(table) + 4);
}
inline const Rgb* entriesOf(const ColourTable* table) {
    return reinterpret_cast<const Rgb*>(reinterpret_cast<const unsigned char*>(table) + 4);
}

// One scan of a region block: its vertical range, then 12 bytes the host keeps its spans in.
struct RegionScan {
    i32 top;
    i32 bottom;
    u8 spans[12];
};

struct RegionBlock {
    u32 hostWord;
};

inline RegionScan* scansOf(RegionBlock* block) {
    return reinterpret_cast<RegionScan*>(reinterpret_cast<unsigned char*>(block) + 4);
}
inline const RegionScan* scansOf(const RegionBlock* block) {
    return reinterpret_cast<const RegionScan*>(reinterpret_cast<const unsigned char*>(block) + 4);
}

// The narrow logical font of the system's default-font query and of FontDescription.
struct LogFontA {
    i32 lfHeight;
    i32 lfWidth;
    i32 lfEscapement;
    i32 lfOrientation;
    i32 lfWeight;
    u8 lfItalic;
    u8 lfUnderline;
    u8 lfStrikeOut;
    u8 lfCharSet;
    u8 lfOutPrecision;
    u8 lfClipPrecision;
    u8 lfQuality;
    u8 lfPitchAndFamily;
    char lfFaceName[32];
};

// Parameter block of the circular-arc flattening: the same bytes as a GO_CIRCLE_ARC payload.
struct CircularArcParams {
    u32 one;
    Point centre;
    Point start;
    Point end;
    i32 radius;
};

// Parameter block of the elliptical-arc flattening: the same bytes as a GO_ELLIPSE_ARC payload.
struct EllipticalArcParams {
    Point centre;
    Point horizontalAxisEnd;
    Point verticalAxisEnd;
    Point start;
    Point end;
};

struct HostServices {
    void (*reserved0[4])();
    void* (*allocate)(HostServices* host, u32 size);                          // 16
    void* (*allocateZeroed)(HostServices* host, u32 count, u32 elementSize);  // 20
    void* (*resize)(HostServices* host, void* block, u32 size);               // 24
    void (*free)(HostServices* host, void* block);                            // 28
    void (*reserved8)();
    GraphicObject* (*createObject)(HostServices* host, u32 type);             // 36
    void (*destroyObject)(HostServices* host, GraphicObject* object);         // 40
    u32 (*appendObject)(HostServices* host, GraphicObject** head, GraphicObject* object, i32 where);  // 44
    void (*reserved12[2])();
    GraphicObject* (*takeObject)(HostServices* host, GraphicObject** head, u32 zero);  // 56
    void (*reserved15)();
    void (*destroyQueue)(HostServices* host, GraphicObject** head);           // 64
    void (*reserved17)();
    ColourTable* (*createColourTable)(HostServices* host, i32 count);         // 72
    void (*reserved19[2])();
    BezierList* (*createBezierList)(HostServices* host, u32 count);           // 84
    void (*reserved22)();
    void (*freeBezierList)(HostServices* host, BezierList* list);             // 92
    PointList* (*createPointList)(HostServices* host, u32 count);             // 96
    PointList* (*copyPointList)(HostServices* host, const PointList* list);   // 100
    void (*freePointList)(HostServices* host, PointList* list);               // 104
    RegionBlock* (*createRegionBlock)(HostServices* host, u32 count);         // 108
    void (*reserved28)();
    u32 (*addRegionSpan)(HostServices* host, RegionScan* scan, i32 x1, i32 x2);  // 116
    void (*freeRegionBlock)(HostServices* host, RegionBlock* block);          // 120
    void (*reserved31[6])();
    GraphicObject* (*deriveBitmap)(HostServices* host, GraphicObject* bitmap);  // 148
    void (*reserved38[11])();
    PointList* (*flattenBezier)(HostServices* host, BezierList* const* bezierField);  // 196
    void (*reserved50[2])();
    PointList* (*flattenCircularArc)(HostServices* host, const CircularArcParams* params);  // 208
    void (*reserved53[2])();
    PointList* (*flattenEllipticalArc)(HostServices* host, const EllipticalArcParams* params);  // 220
    void (*reserved56[23])();
    void (*matrixIdentity)(Matrix* m);                                        // 316
    void (*reserved80[3])();
    void (*matrixMultiply)(Matrix* a, const Matrix* b);                       // 332
    void (*matrixSet)(double m11, double m12, double m21, double m22, double dx, double dy,
                      Matrix* m);                                             // 336
    void (*matrixMapPoint)(Point* point, const Matrix* m);                    // 340
};

struct SystemServices {
    void (*reserved0[114])();
    void (*defaultFont)(SystemServices* system, LogFontA* font);              // 456
};
