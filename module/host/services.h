// The host's service tables and the plain blocks (matrix, point, Bezier, colour, region) they hand out.
//
// What every slot may count on, and must give:
// - The module calls the slots only from inside its entry points (startSrcEMF, getEMFobject,
//   shutDownEMFsrc; extendEMFsrc calls none), on the thread that made that call: it has no
//   threads of its own. Readers on several threads that share one host call it from each of
//   them, so such a host locks, or gives each reader tables of its own. A picture drawn inside
//   an EMF+ file is read by a second reader on the same tables, within the outer reader's calls.
// - No slot is re-entered: the module calls no slot while another slot call is running. The one
//   call back into the module from inside a slot, the row function deriveBitmap pulls rows
//   through, reads bytes already at hand and calls nothing.
// - The module checks every return. A null or a 0 from a slot that makes something is a failure
//   and is never followed: during startSrcEMF the start fails (it returns null); later the
//   record being read fails: that getEMFobject call returns null, the objects the record queued
//   before the failure still come out, and the next call goes on with the next record (a
//   takeObject that fails is asked again instead).
// - Every block, list, table and object the module is given it gives back exactly once, or
//   hands on inside an object: blocks (allocate, allocateZeroed, resize) through free, point
//   lists through freePointList, Bezier lists through freeBezierList, objects through
//   destroyObject or destroyQueue together with everything they hold. One crossing: the module
//   grows some point lists itself with resize, writing their count, and gives them back through
//   freePointList or inside a GO_POLYLINE or GO_POLYGON, so freePointList and destroyObject take
//   blocks of allocate and resize too (one allocator for all of them is simplest). It never
//   passes null to a slot that releases. When shutDownEMFsrc returns, nothing the reader was
//   given is live but the objects getEMFobject handed out, which are the host's.
// - Sizes and counts may be 0 (a record without points asks for a list of none): give a block
//   the releasing slot takes; a null fails the record. Blocks and objects are aligned as malloc
//   aligns: they hold pointers and doubles.
// - Every slot but the matrix ones receives the table the parameter block names
//   (SourceParams.host, or .system), so a host can put the table first in a struct of its own
//   and find its state from it, as the standalone host does. The matrix slots get no table.
// - Reserved slots are never called and may be null; so may copyPointList and freeRegionBlock,
//   which the module does not call, and defaultFont. Every other slot must be set.
#pragma once

#include "module/host/types.h"

#ifdef __cplusplus
namespace emfsrc {
#endif

typedef struct GraphicObject GraphicObject;
typedef struct HostServices HostServices;
typedef struct SystemServices SystemServices;

// 3x3 transform: flags word, 4 bytes, 16 doubles. Elements 0, 4, 6, 7 are m11, m22, dx, dy: the
// module reads them, and writes them directly into a matrix the host has set (it then sets flags
// to 0x80, kMatrixDirectWrite), so matrixMultiply and matrixMapPoint take them from there and
// trust nothing the host cached in the flags. Where m12 and m21 go (the standalone host: elements
// 1 and 3) and what the other elements hold is the host's, but every element must be finite
// after matrixSet, matrixIdentity and matrixMultiply: the module refuses a world transform with
// an element that is not finite. The module copies matrices by value and keeps them in its
// instance, so a matrix means the same wherever its bytes are.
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
    // A block of `size` bytes, holding anything; null when there is no room. `size` may be 0 (a
    // record of no polygons asks for their counts): a null then fails that record.
    void* (*allocate)(HostServices* host, uint32_t size);                          // 16
    // A block of count x elementSize bytes, every byte 0; null when there is no room or the
    // product overflows. The module asks with count 1, for its instance (startSrcEMF fails on
    // null), for a GO_TEXT_ATTR's FontDescription and for a picture drawn inside another, and
    // counts on the zeros.
    void* (*allocateZeroed)(HostServices* host, uint32_t count, uint32_t elementSize);  // 20
    // `block` (from allocate or resize) made `size` bytes long, keeping its bytes up to the
    // smaller of the two lengths (the rest holding anything), moved or not. A null `block` asks
    // for a new one, as allocate does: the module grows its lists from null this way. Null when
    // there is no room, with the old block as it was and still the module's (it frees it later).
    void* (*resize)(HostServices* host, void* block, uint32_t size);               // 24
    // Gives back a block of allocate, allocateZeroed or resize; never null.
    void (*free)(HostServices* host, void* block);                            // 28
    void (*reserved8)();
    // A new object of type code `type`: a GraphicObjectType of objects.h, or an
    // ExtendedObjectType of extensions.h, asked for only once extendEMFsrc granted its bit. At
    // least as long as the type's layout (sizeof its Go struct), and zero from byte 16 on: the
    // module writes only the fields it sets (the `zero` and `unwritten` words, a bitmap's host
    // words, stay as created), and destroys a half-built object whose pointer fields it has not
    // set yet, so they must read as null. The first 16 bytes are the host's; the module never
    // reads or writes them. Null for a code the host does not make, or when there is no room:
    // the record fails.
    GraphicObject* (*createObject)(HostServices* host, uint32_t type);             // 36
    // Destroys an object the module made and did not queue (a record that failed half way, an
    // append that failed, a derived bitmap it has copied; never a queued one, never null), with
    // every block it owns:
    //   GO_POLYLINE, GO_POLYGON   points: from createPointList, a flattening, or a list the
    //                             module grew itself with resize
    //   GO_BEZIER                 segments (createBezierList)
    //   GO_REGION                 scans (createRegionBlock), with the spans added to them
    //   GO_TEXT characters, GO_TEXT_ATTR font, GO_TEXT_CLIP rightTopLeftBottom, GO_CLIP_SHAPE
    //                             figures, GO_TEXT_DETAIL offsets, GO_ENCODED_IMAGE bytes: blocks
    //   GO_BITMAP, GO_TURNED_BITMAP  bitmap.colours (createColourTable), and what the host keeps
    //                             in the host words (deriveBitmap's pixels, unless a pattern took
    //                             them); the descriptor is the module's, never released
    //   GO_PATTERN                bitmap.colours and bitmap.hostPixels
    //   GO_CLIP                   rect, a GO_RECT object, destroyed with it
    // Any of these pointers may be null, in the objects handed out too (a path of moves alone
    // makes a GO_POLYGON without points). The objects getEMFobject hands out are the host's, to
    // release as it likes.
    void (*destroyObject)(HostServices* host, GraphicObject* object);         // 40
    // Puts `object` at the end of the queue whose head word is at `head` (the reader's own word,
    // null when the reader starts). `where` is always -1, "at the end": the queue is first in,
    // first out. What the head word holds is the host's, but it must be null exactly when the
    // queue is empty: the module reads it to choose between takeObject and the next record.
    // Nonzero when queued; the object is the queue's from then on. 0 when not, with the object
    // and the queue untouched: the module destroys the object and the record fails.
    uint32_t (*appendObject)(HostServices* host, GraphicObject** head, GraphicObject* object, int32_t where);  // 44
    void (*reserved12[2])();
    // Removes the front object (the one appended first) from the queue at `head` and returns
    // it; asked only while *head is not null. getEMFobject hands it on as it is, and it is the
    // host's from then on. `zero` is always 0. Null leaves the queue as it was: that getEMFobject
    // call returns null, and the next asks again.
    GraphicObject* (*takeObject)(HostServices* host, GraphicObject** head, uint32_t zero);  // 56
    void (*reserved15)();
    // Destroys every object still in the queue at `head`, as destroyObject does, and leaves
    // *head null. Asked at shutdown and at a rewind (EmfSourceHead.restart), while *head is not
    // null.
    void (*destroyQueue)(HostServices* host, GraphicObject** head);           // 64
    void (*reserved17)();
    // A table of `count` colours (2, 16 or 256: a bitmap's palette): the host word, then count
    // Rgb of 3 bytes each, 4 + 3 x count bytes. The module writes every entry and never touches
    // the host word. The GO_BITMAP it is put in (bitmap.colours) owns it, and it goes with that
    // object: there is no slot to free it. Null: the record fails.
    ColourTable* (*createColourTable)(HostServices* host, int32_t count);         // 72
    void (*reserved19[2])();
    // A list of `count` segments (at least 1): the host word, then count BezierSegments,
    // 4 + 32 x count bytes. The module writes every segment, each starting where the one before
    // ends, and never touches the host word, which keeps the count if the host needs it
    // (flattenBezier does). A GO_BEZIER owns it (segments), or it goes back through
    // freeBezierList. Null: the record fails.
    BezierList* (*createBezierList)(HostServices* host, uint32_t count);           // 84
    void (*reserved22)();
    // Gives back a list of createBezierList; never null.
    void (*freeBezierList)(HostServices* host, BezierList* list);             // 92
    // A list of `count` points (count may be 0): the count, written, then the points,
    // 4 + 8 x count bytes; the module writes every point. The GO_POLYLINE or GO_POLYGON it is
    // put in owns it, or it goes back through freePointList. Null: the record fails.
    PointList* (*createPointList)(HostServices* host, uint32_t count);             // 96
    // Not called by the module; may be null.
    PointList* (*copyPointList)(HostServices* host, const PointList* list);   // 100
    // Gives back a point list, never null: from createPointList or a flattening, or a block of
    // allocate or resize that the module grew itself (its count written at its start, the block
    // longer than 4 + 8 x count bytes).
    void (*freePointList)(HostServices* host, PointList* list);               // 104
    // A block of `count` scans (a region's rectangles, one scan each): the host word, then count
    // RegionScans, 4 + 20 x count bytes, each scan's 12 host bytes already meaning "no spans"
    // (the standalone host zero-fills). The module writes each scan's top and bottom and adds
    // one span to each, in order, and may stop before the last when the record fails; it never
    // touches the host word or the host bytes. The GO_REGION it is put in (scans) owns it, and
    // destroyObject releases it with its spans. Null: the record fails.
    RegionBlock* (*createRegionBlock)(HostServices* host, uint32_t count);         // 108
    void (*reserved28)();
    // Adds the span x1 ... x2 (output x of a rectangle's left and right edges, as mapped: x1 is
    // greater than x2 under a mapping that mirrors x) to `scan`, one of a block of
    // createRegionBlock; the host keeps it in the scan's host bytes or in storage they lead to,
    // released with the block. Nonzero when added; 0 fails the record, and the GO_REGION is
    // destroyed with its block.
    uint32_t (*addRegionSpan)(HostServices* host, RegionScan* scan, int32_t x1, int32_t x2);  // 116
    // Not called by the module (a region block goes with its GO_REGION); may be null.
    void (*freeRegionBlock)(HostServices* host, RegionBlock* block);          // 120
    void (*reserved31[6])();
    // Asked once for each pattern brush, when it is first used, with a GO_BITMAP the module made
    // (not queued) whose row function reads the brush's bytes through the module's descriptor,
    // which lives only during this call. Returns a new GO_BITMAP with the same fields but owning
    // its own copy of the colour table (the module destroys the bitmap it passed, colours and
    // all, afterwards) and the pixels: the host pulls every row through the row function now (up
    // to height calls, each with bytesPerRow bytes of room; a negative return means no row
    // came), keeps them through hostPixels (hostPixelBytes and hostReserved are its own too),
    // and sets a row function of its own that delivers them again without reaching the
    // descriptor, which it leaves set. The module then copies every field into a GO_PATTERN,
    // sets the derived object's colours and descriptor to null and destroys it: a derived object
    // whose descriptor is null has given its pixels to the pattern, so destroyObject frees no
    // pixels then (and finds no colours), and the pattern's destroy frees both. Null: the brush
    // is not made and the record fails.
    GraphicObject* (*deriveBitmap)(HostServices* host, GraphicObject* bitmap);  // 148
    void (*reserved38[11])();
    // The points of the Bezier chain in the list *bezierField (a list of createBezierList, every
    // segment written; bezierField is the module's own, a local or an object's field): a new
    // point list from the first segment's start through each segment's end to the last one's.
    // The list is the module's from then on (it goes back through freePointList, or inside an
    // object); the Bezier list stays the module's. A list of no points adds nothing. Null: the
    // record fails.
    PointList* (*flattenBezier)(HostServices* host, BezierList* const* bezierField);  // 196
    void (*reserved50[2])();
    // The points of the arc of the circle of `radius` around `centre` (`one` is 1), in output
    // coordinates: from the circle's point on the ray from the centre through `start`,
    // counter-clockwise with y up, to its point on the ray through `end`; rays that are the same
    // give the whole circle, ending where it began. A new point list, the module's from then on
    // as flattenBezier's: its first point is where a line from the current position joins the
    // arc, its last the new current position, so a list of no points fails the record, as null
    // does.
    PointList* (*flattenCircularArc)(HostServices* host, const CircularArcParams* params);  // 208
    void (*reserved53[2])();
    // The same for the ellipse around `centre` whose axes run to horizontalAxisEnd and
    // verticalAxisEnd.
    PointList* (*flattenEllipticalArc)(HostServices* host, const EllipticalArcParams* params);  // 220
    void (*reserved56[23])();
    // Sets *m, which may hold anything before (a local of the module), to the identity.
    void (*matrixIdentity)(Matrix* m);                                        // 316
    void (*reserved80[3])();
    // a := a then b, in the row-vector convention: mapping with the product maps a point by a
    // first and by b after (p' = p a b). The module never passes one block as both; either may
    // carry elements it wrote directly (flags 0x80).
    void (*matrixMultiply)(Matrix* a, const Matrix* b);                       // 332
    // Sets *m, which may hold anything before, to x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy:
    // the six numbers in the order of an XFORM (eM11, eM12, eM21, eM22, eDx, eDy), the matrix
    // last.
    void (*matrixSet)(double m11, double m12, double m21, double m22, double dx, double dy,
                      Matrix* m);                                             // 336
    // Maps *point by m in place, x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy, each rounded to
    // the nearest whole number, halves away from zero (2.5 to 3, -2.5 to -3), a value beyond the
    // int32 range to INT32_MIN or INT32_MAX, NaN to 0. The shapes the module places itself round
    // the same way, so that they meet the mapped points; a host that rounds otherwise leaves them
    // a unit off.
    void (*matrixMapPoint)(Point* point, const Matrix* m);                    // 340
};

struct SystemServices {
    void (*reserved0[114])();
    // May be null, as may SourceParams.system. Asked when a font is selected whose lfCharSet is
    // DEFAULT_CHARSET (1), with *font zero-filled: fills in the system's default font, of which
    // the module reads only lfCharSet, in place of the font's own. Without it the character set
    // stays 1.
    void (*defaultFont)(SystemServices* system, LogFontA* font);              // 456
};

#ifdef __cplusplus
}  // namespace emfsrc
#endif
