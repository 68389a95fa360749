// What the files of the EMF+ reader share: a bounded reader over one record's data, the
// transform to output coordinates, objects and the drawing helpers.
#pragma once

#include <cstdint>

#include "module/emfplus/plus_state.h"
#include "module/emfplus/plus_types.h"
#include "module/host/extensions.h"
#include "module/instance/emf_source.h"

namespace emfsrc {

// A record's data: every read is checked against its end; a read past it sets `failed` and
// gives zeros.
class PlusData {
public:
    PlusData(const EmfSource* source, const u8* data, u32 size) : source_(source), data_(data), size_(size) {}
    bool has(u32 n) const { return size_ - at_ >= n; }
    u32 left() const { return size_ - at_; }
    u32 at() const { return at_; }
    bool failed() const { return failed_; }
    const u8* here() const { return data_ + at_; }
    void fail() { failed_ = true; }
    u32 u32le();
    i32 i16le();
    u8 byte();
    double f32();
    // One coordinate of an EmfPlusPointR: a 7-bit signed value in one byte or, with the first
    // byte's high bit set, a 15-bit one in two.
    double relative();
    bool skip(u32 n);

private:
    const EmfSource* source_;
    const u8* data_;
    u32 size_;
    u32 at_ = 0;
    bool failed_ = false;
};

// A point of EMF+ world space, and where it lands.
struct PlusPoint {
    double x, y;
};
// The next point of a record or a path: relative to `last` with the P flag (0x0800), in 16-bit
// integers with the C flag (0x4000), else in floats. Records and paths flag them alike.
PlusPoint readPlusPoint(PlusData& data, u32 flags, PlusPoint last);
// World coordinates to output coordinates: the world transform, the page unit and scale, and
// the reference device's page (y turned over as for GDI drawing).
Point plusToOutput(const EmfSource* source, PlusPoint p);
// The same, unrounded.
PlusPoint plusToOutputExact(const EmfSource* source, PlusPoint p);
// The world transform under which world point p lands on output point (a0 x + a2 y + a4,
// a1 x + a3 y + a5), with the page unit and scale in force.
PlusMatrix plusWorldForOutput(const EmfSource* source, const double (&a)[6]);
// The corners of the page, in output coordinates: top-left, top-right, bottom-right, bottom-left.
void pageCorners(const EmfSource* source, Point (&corners)[4]);
// a then b, as transforms of points; a matrix of six floats read from a record; whether all of
// a matrix's elements are finite.
PlusMatrix plusCompose(const PlusMatrix& a, const PlusMatrix& b);
PlusMatrix readPlusMatrix(PlusData& data);
bool plusMatrixFinite(const PlusMatrix& t);
// While it lives, `world` is the world transform; the one it replaced comes back after.
class WorldOverride {
public:
    WorldOverride(EmfSource* source, const PlusMatrix& world) : source_(source), kept_(source->plus.world) {
        source->plus.world = world;
    }
    ~WorldOverride() { source_->plus.world = kept_; }
    WorldOverride(const WorldOverride&) = delete;
    WorldOverride& operator=(const WorldOverride&) = delete;

private:
    EmfSource* source_;
    PlusMatrix kept_;
};
// Output units one world unit comes to, along a line (the square root of the area scale).
double plusLineScale(const EmfSource* source);
// Output units one unit of `unit` (an EMF+ UnitType) comes to.
double plusUnitScale(const EmfSource* source, u32 unit);

// Objects. storeObject takes an EmfPlusObject record; the finders give a stored object's data
// of the given type, or null.
u32 storePlusObject(EmfSource* source, u32 flags, PlusData& data);
const PlusObject* plusObjectOf(const EmfSource* source, u32 id, u32 type);
constexpr u32 kPlusBrush = 1, kPlusPen = 2, kPlusPath = 3, kPlusFont = 6;

// An EmfPlusARGB's colour (its bytes blue, green, red, alpha).
Rgb plusRgb(u32 argb);
// The colour a brush fills with: a solid brush's colour, a hatch's foreground, a gradient's
// start colour. False for an unusable brush.
bool plusBrushColour(const EmfSource* source, const u8* brush, u32 size, Rgb* colour, u32* alpha = nullptr);
// A brush id or, with the S flag, an ARGB colour: the colour to fill with.
bool plusFillColour(const EmfSource* source, bool isColour, u32 value, Rgb* colour, u32* alpha = nullptr);
// A pen's colour and width in output units.
struct PlusPen {
    Rgb colour;
    double width;
    u32 alpha = 255;
    u32 style = kLineSolid;  // a GO_LINE_ATTR style
    u32 shape = 0;           // a GO_LINE_ATTR penShape: geometric, with its cap and join
    // Custom line caps: their EmfPlusCustomLineCap data in the pen object; null for none.
    const u8* startCap = nullptr;
    u32 startCapSize = 0;
    const u8* endCap = nullptr;
    u32 endCapSize = 0;
};
bool plusPenOf(const EmfSource* source, u32 id, PlusPen* pen);

// Figures, in output coordinates, as the drawing and clip records collect them. They start in
// the blocks the last figures left spare, if any, and leave theirs spare when they go (blocks of
// a large record are given back to the host).
struct PlusFigures {
    explicit PlusFigures(EmfSource* owner);
    ~PlusFigures();
    PlusFigures(const PlusFigures&) = delete;
    PlusFigures& operator=(const PlusFigures&) = delete;

    EmfSource* source;
    Point* points = nullptr;  // host block
    u32* starts = nullptr;    // first point of each figure; host block
    u32* closed = nullptr;    // 1 for a closed figure; host block
    u32 pointCount = 0, pointCapacity = 0;
    u32 figureCount = 0, figureCapacity = 0;
    u32 pointLimit = UINT32_MAX;  // points past it are not added, and `overflowed` is set
    bool overflowed = false;
};
u32 startFigure(EmfSource* source, PlusFigures& figures);
u32 addPoint(EmfSource* source, PlusFigures& figures, Point p);
void closeFigure(PlusFigures& figures);
// Adds the cubic Bézier from `from` through the two controls to `to` (world coordinates), as
// line pieces, after its start point.
u32 addBezier(EmfSource* source, PlusFigures& figures, PlusPoint from, PlusPoint c1, PlusPoint c2, PlusPoint to);
// Adds the ellipse in the world rectangle as a closed figure.
u32 addEllipse(EmfSource* source, PlusFigures& figures, double x, double y, double w, double h);
// Adds the arc of the ellipse in the world rectangle from `start` through `sweep` degrees
// (clockwise on the y-down page, angles of the points' directions from the centre), as line
// pieces; with `pie`, from the centre and back to it, closed.
u32 addArc(EmfSource* source, PlusFigures& figures, const double rect[4], double start, double sweep, bool pie);
// Adds a path object's figures; *usable false (and nothing added) for a path its data does not
// hold.
u32 addPath(EmfSource* source, PlusFigures& figures, const u8* path, u32 size, bool* usable);
// Moves the kept figures into `figures` (which has none) when they are those of `path` under
// the transforms in force and within its point limit; false, and nothing moved, when not.
bool takeKeptPath(EmfSource* source, const PlusObject& path, PlusFigures& figures);
// Keeps the figures addPath gave `figures` for `path`, moved out of it, in place of the kept ones.
void keepPath(EmfSource* source, const PlusObject& path, PlusFigures& figures);
void releaseKeptPath(EmfSource* source);
// Gives the spare figure blocks back to the host.
void releaseSpareFigures(EmfSource* source);

// Fills the figures in the colour (each a polygon without outline), or strokes them with the
// pen; 1, or 0 when the host fails.
// A hatch: a GDI hatch style (HS_ 0 … 5) drawn in the fill's colour over its background,
// which shows when `opaque`.
struct PlusHatch {
    u32 style;
    Rgb background;
    bool opaque;
};
u32 fillFigures(EmfSource* source, const PlusFigures& figures, Rgb colour, const PlusHatch* hatch = nullptr);
// Fills the figures with a colour (isColour) or the brush object `value`, whose colour, or
// colour half way, is `colour` (plus_brushes.cpp); *drawn false for a texture not drawn.
u32 fillWithBrush(EmfSource* source, const PlusFigures& figures, bool isColour, u32 value, Rgb colour, bool* drawn);
u32 strokeFigures(EmfSource* source, const PlusFigures& figures, const PlusPen& pen);
// The pen's custom caps at the ends of the open figures (plus_caps.cpp): caps of a fill or a
// line path, and adjustable arrows.
u32 drawPlusLineCaps(EmfSource* source, const PlusFigures& figures, const PlusPen& pen);

// Whether the EMF+ records draw the picture (plus_scan.cpp): the GDI records after the current
// comment draw nothing outside GetDC sections, or every EMF+ record of the file, from `rest`
// (what follows the header in its comment) on, is of a kind that is drawn. The stream is left
// where it stood.
bool plusRecordsDraw(EmfSource* source, const u8* rest, u32 restSize);
// Whether records of the type are drawn (clip records only for a host with clip shapes),
// and brushes of the type (for a host granted `extensions`), as well as a GDI fallback would
// draw them.
bool plusRecordKindDrawn(u32 type, bool clipShapes);
bool plusBrushKindDrawn(u32 brushType, u32 extensions);

// The clip records, 0x4031 ... 0x4035 (plus_clip.cpp).
u32 plusClipRecord(EmfSource* source, u32 type, u32 flags, PlusData& data, bool* drawn);
// The figures as a ClipFigures block, each closed. Null when the host has no memory.
ClipFigures* clipFiguresOf(EmfSource* source, const PlusFigures& figures);
// Combines the clip in force with a region object by an RGN_ mode (plus_regions.cpp); *drawn
// false, and the clip unchanged, for a region the clip cannot take.
u32 clipToRegion(EmfSource* source, const u8* region, u32 size, u32 mode, bool* drawn);
// FillRegion: the region filled with the brush, for a host granted clip shapes.
u32 fillPlusRegion(EmfSource* source, u32 flags, PlusData& data, bool* drawn);

// DrawImage and DrawImagePoints (plus_images.cpp); and whether an image object's data is one
// they draw for a host granted `extensions`.
u32 drawPlusImage(EmfSource* source, u32 type, u32 flags, PlusData& data, bool* drawn);
bool plusImageDrawn(u32 extensions, const u8* image, u32 size);
// Queues the picture of an image object's data: its part `part` (left, top, width, height in
// pixels) onto the world corners top-left, top-right, bottom-left; *drawn false for one that
// is not drawn. And the picture's size in pixels; false when its data does not say.
u32 queuePlusImage(EmfSource* source, const u8* image, u32 size, const double (&part)[4], const PlusPoint (&corners)[3],
                   bool* drawn);
bool plusImageSize(const u8* image, u32 size, i32* width, i32* height);
// What images may still make: the bytes they hand on, and kBytesPerImage for each, for what is
// written around it.
std::uint64_t plusImageBytesLeft(const EmfSource* source);
constexpr std::uint64_t kBytesPerImage = 512;
// An image object holding an EMF (alone, EMF+ only or dual), which a reader of its own draws
// (plus_metafiles.cpp); the part shown is in the picture's reference-device pixels from the
// top-left of its frame. The reader's objects come out, through takeNestedObject, before any
// further record of this picture is read.
void releaseNestedPicture(EmfSource* source);
// Draws the rest of the comment that waited for a picture inside this one (plus_records.cpp).
u32 resumePlusComment(EmfSource* source);
void dropPlusComment(EmfSource* source);
bool plusMetafileDrawn(const EmfSource* source, const u8* image, u32 size);
u32 drawPlusMetafile(EmfSource* source, const u8* image, u32 size, const double (&part)[4],
                     const PlusPoint (&corners)[3], bool* drawn);

// DrawString and DrawDriverString (plus_text.cpp).
u32 drawPlusString(EmfSource* source, u32 flags, PlusData& data, bool* drawn);
u32 drawPlusDriverString(EmfSource* source, u32 flags, PlusData& data, bool* drawn);

// How opaque the fills and the lines that follow are drawn (0 … 255): a GO_OPACITY when it
// differs from the last one, for a host granted translucency (plus_opacity.cpp). 1, or 0 when
// the host fails.
u32 setPlusOpacity(EmfSource* source, u32 fillAlpha, u32 lineAlpha);

// The drawing records; each reads its record's data. 1, 0 when the host fails.
u32 drawPlusRecord(EmfSource* source, u32 type, u32 flags, PlusData& data, bool* drawn);

}  // namespace emfsrc
