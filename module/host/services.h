// The host's service tables and the plain blocks (matrix, point, Bezier, colour, region) they hand out.
#pragma once

#include "module/host/types.h"

#ifdef __cplusplus
namespace emfsrc {
#endif

typedef struct GraphicObject GraphicObject;
typedef struct HostServices HostServices;
typedef struct SystemServices SystemServices;

// 3x3 transform: flags word, 4 bytes, 16 doubles. Elements 0, 4, 6, 7 are m11, m22, dx, dy.
typedef struct Matrix {
    uint32_t flags;
    uint32_t reserved;
    double element[16];
} Matrix;

#ifdef __cplusplus
constexpr uint32_t kMatrixDirectWrite = 0x80;
#endif

// Point count, then that many points.
typedef struct PointList {
    uint32_t count;
} PointList;

#ifdef __cplusplus
inline Point* pointsOf(PointList* list) {
    return reinterpret_cast<Point*>(reinterpret_cast<unsigned char*>(list) + 4);
}
inline const Point* pointsOf(const PointList* list) {
    return reinterpret_cast<const Point*>(reinterpret_cast<const unsigned char*>(list) + 4);
}
constexpr uint32_t kMaxPointListCount = (UINT32_MAX - 4) / 8;
#endif

typedef struct BezierSegment {
    Point start;
    Point control1;
    Point control2;
    Point end;
} BezierSegment;

// A host word, then the segments.
typedef struct BezierList {
    uint32_t hostWord;
} BezierList;

#ifdef __cplusplus
inline BezierSegment* segmentsOf(BezierList* list) {
    return reinterpret_cast<BezierSegment*>(reinterpret_cast<unsigned char*>(list) + 4);
}
inline const BezierSegment* segmentsOf(const BezierList* list) {
    return reinterpret_cast<const BezierSegment*>(reinterpret_cast<const unsigned char*>(list) + 4);
}
#endif

// A host word, then entries of red, green, blue.
typedef struct ColourTable {
    uint32_t hostWord;
} ColourTable;

#ifdef __cplusplus
inline Rgb* entriesOf(ColourTable* table) {
    return reinterpret_cast<Rgb*>(reinterpret_cast<unsigned char*>(table) + 4);
}
inline const Rgb* entriesOf(const ColourTable* table) {
    return reinterpret_cast<const Rgb*>(reinterpret_cast<const unsigned char*>(table) + 4);
}
#endif

// One scan of a region block: its vertical range, then 12 bytes the host keeps its spans in.
typedef struct RegionScan {
    int32_t top;
    int32_t bottom;
    uint8_t spans[12];
} RegionScan;

typedef struct RegionBlock {
    uint32_t hostWord;
} RegionBlock;

#ifdef __cplusplus
inline RegionScan* scansOf(RegionBlock* block) {
    return reinterpret_cast<RegionScan*>(reinterpret_cast<unsigned char*>(block) + 4);
}
inline const RegionScan* scansOf(const RegionBlock* block) {
    return reinterpret_cast<const RegionScan*>(reinterpret_cast<const unsigned char*>(block) + 4);
}
#endif

// The narrow logical font of the system's default-font query and of FontDescription.
typedef struct LogFontA {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[32];
} LogFontA;

// Parameter block of the circular-arc flattening: the same bytes as a GO_CIRCLE_ARC payload.
typedef struct CircularArcParams {
    uint32_t one;
    Point centre;
    Point start;
    Point end;
    int32_t radius;
} CircularArcParams;

// Parameter block of the elliptical-arc flattening: the same bytes as a GO_ELLIPSE_ARC payload.
typedef struct EllipticalArcParams {
    Point centre;
    Point horizontalAxisEnd;
    Point verticalAxisEnd;
    Point start;
    Point end;
} EllipticalArcParams;

struct HostServices {
    void (*reserved0[4])();
    void* (*allocate)(HostServices* host, uint32_t size);                          // 16
    void* (*allocateZeroed)(HostServices* host, uint32_t count, uint32_t elementSize);  // 20
    void* (*resize)(HostServices* host, void* block, uint32_t size);               // 24
    void (*free)(HostServices* host, void* block);                            // 28
    void (*reserved8)();
    GraphicObject* (*createObject)(HostServices* host, uint32_t type);             // 36
    void (*destroyObject)(HostServices* host, GraphicObject* object);         // 40
    uint32_t (*appendObject)(HostServices* host, GraphicObject** head, GraphicObject* object, int32_t where);  // 44
    void (*reserved12[2])();
    GraphicObject* (*takeObject)(HostServices* host, GraphicObject** head, uint32_t zero);  // 56
    void (*reserved15)();
    void (*destroyQueue)(HostServices* host, GraphicObject** head);           // 64
    void (*reserved17)();
    ColourTable* (*createColourTable)(HostServices* host, int32_t count);         // 72
    void (*reserved19[2])();
    BezierList* (*createBezierList)(HostServices* host, uint32_t count);           // 84
    void (*reserved22)();
    void (*freeBezierList)(HostServices* host, BezierList* list);             // 92
    PointList* (*createPointList)(HostServices* host, uint32_t count);             // 96
    PointList* (*copyPointList)(HostServices* host, const PointList* list);   // 100
    void (*freePointList)(HostServices* host, PointList* list);               // 104
    RegionBlock* (*createRegionBlock)(HostServices* host, uint32_t count);         // 108
    void (*reserved28)();
    uint32_t (*addRegionSpan)(HostServices* host, RegionScan* scan, int32_t x1, int32_t x2);  // 116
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

#ifdef __cplusplus
}  // namespace emfsrc
#endif
