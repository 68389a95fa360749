// The recipe's steps, one record family each.
#include "fuzz/recipe/recipe.h"

#include <cmath>
#include <limits>

#include "tests/support/emf_writer.h"

namespace emfsrc::recipe {

namespace {

using test::Body;
using test::EmfWriter;

// Values a transform or an angle takes: ordinary, tiny, huge, and the ones that are no number.
constexpr float kFloats[] = {
    0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 10.0f, -3.0f, 1e-30f, 1e-45f, 65536.0f, 1e10f, 1e30f, 1e38f, -1e38f,
    3.4e38f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN(), 360.0f, -720.0f, 1e6f, 0.001f, 90.0f, 45.0f,
};
// Sixteen values, so the b % 16 in coordinate() reaches each equally often. The lowest 32-bit
// integer is written as a subtraction because the literal 0x80000000 would be unsigned.
constexpr std::int32_t kCoordinates[] = {
    0, 1, -1, 5, 100, 1000, 30000, -30000, 65535, 1 << 20, -(1 << 20), 0x7fffffff, -0x7fffffff - 1, 7, 50, 400,
};

// A forward-only cursor over the recipe. A read past the end gives 0 without moving, so a step cut
// short in the middle still completes its record, and only writeMetafile()'s test of more() ends
// the work.
class Steps {
public:
    Steps(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool more() const { return at_ < size_; }
    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
    std::uint32_t u32() { return u16() | static_cast<std::uint32_t>(u16()) << 16; }
    // A handle: mostly a small one, so that creations, deletions and selections meet; now and
    // then any value, a stock object among them.
    std::uint32_t handle() {
        // 224 of the 256 byte values give handles 1 to 64, few enough that later steps often hit
        // the same one. The next 16 give 0x80000000 to 0x8000000F, and the last 16 take four more
        // bytes as they are.
        const std::uint8_t b = u8();
        if (b < 224) return 1u + b % 64u;
        if (b < 240) return 0x80000000u | (b & 0x1fu);
        return u32();
    }
    // The modulo keeps any byte inside the table. An exhausted recipe gives entry 0, which is
    // 0.0f.
    float real() { return kFloats[u8() % std::size(kFloats)]; }
    std::int32_t coordinate() {
        const std::uint8_t b = u8();
        // Half of the bytes lead to an ordinary coordinate: a signed 16-bit value divided by 64
        // lies in -512 to 511, and values from -63 to 63 truncate to 0. This branch uses three
        // bytes of the recipe, the table branch one.
        if (b < 128) return static_cast<std::int16_t>(u16()) / 64;
        return kCoordinates[b % std::size(kCoordinates)];
    }
    std::int16_t small() { return static_cast<std::int16_t>(u16()); }
    // The next n bytes (or what is left) as steps of their own.
    Steps take(std::size_t n) {
        // The subtraction cannot wrap, since at_ never exceeds size_. With 10 bytes left,
        // take(255) gives a part of 10 and leaves this cursor at its end.
        const std::size_t taken = n < size_ - at_ ? n : size_ - at_;
        Steps part(data_ + at_, taken);
        // Moving past the part keeps its bytes from being read again as steps of the outer recipe.
        at_ += taken;
        return part;
    }

private:
    // Borrowed, not owned: the caller's buffer must outlive this object and the parts take()
    // makes, which point into the same memory.
    const std::uint8_t* data_;
    std::size_t size_;
    // Stays at or below size_: u8() moves it only while a byte is left, and take() by no more than
    // what remains.
    std::size_t at_ = 0;
};

// *bmi: the bytes of its BITMAPINFO, colour table included.
Body dib(Steps& in, std::uint32_t* bmi) {
    // A small bottom-up DIB: 1, 4, 8, 24 or 32 bits, up to 16 x 16, with its colour table and rows.
    static constexpr std::uint16_t kBits[] = {1, 4, 8, 24, 32};
    const std::uint16_t bits = kBits[in.u8() % 5];
    const std::int32_t width = 1 + in.u8() % 16, height = 1 + in.u8() % 16;
    // Depths up to 8 bits have a full colour table of 2, 16 or 256 entries, the deeper ones none.
    // At four bytes an entry after the 40-byte header, *bmi becomes 48, 104 or 1064, or 40 without
    // a table.
    const std::uint32_t colours = bits > 8 ? 0 : 1u << bits;
    Body b;
    b.dibInfoHeader(width, height, bits);
    *bmi = 40 + 4 * colours;
    for (std::uint32_t k = 0; k < colours; ++k) b.colour(in.u8(), in.u8(), in.u8());
    // DIB rows are padded to whole 32-bit words. A width of 5 at 24 bits is 120 bits, so (120 +
    // 31) / 32 * 4 gives 16 bytes, one of them padding.
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
    for (std::uint32_t k = 0; k < row * static_cast<std::uint32_t>(height); ++k) b.u8(in.u8());
    return b;
}

// Writes the part the 16-bit poly records share: bounds, count, points. The bounds stay zero and
// so do not enclose the points; the count matches the points that follow.
void points16(Steps& in, Body& b, std::uint32_t count) {
    b.rect(0, 0, 0, 0).u32(count);
    for (std::uint32_t k = 0; k < count; ++k) b.point16(in.small(), in.small());
}

// The handle is not checked against those in use, so a creation can land on an object that is
// still alive or selected.
void createObject(Steps& in, EmfWriter& w) {
    const std::uint32_t ih = in.handle();
    switch (in.u8() % 8) {
    case 0: w.createPen(ih, in.u8() % 9, in.coordinate(), in.u8(), in.u8(), in.u8()); break;
    case 1: w.extCreatePen(ih, in.u32(), in.u8(), in.u8(), in.u8(), in.u8()); break;
    case 2: w.createBrush(ih, in.u8() % 4, in.u8(), in.u8(), in.u8(), in.u8() % 7); break;
    case 3: {
        test::FontFields font;
        font.height = in.coordinate();
        font.width = in.coordinate();
        font.escapement = in.coordinate();
        // Gives 0 to 1020, a little beyond the 1000 at which font weights normally end.
        font.weight = in.u8() * 4;
        font.charSet = in.u8();
        font.faceName = u"Arial";
        w.createFont(ih, font);
        break;
    }
    case 4: {
        // The short form: only the LOGFONTW.
        Body b;
        // Height and width vary, escapement and orientation are 0, the weight is 400. With the
        // eight single bytes and the 64-byte face name below, the LOGFONTW comes to 20 + 8 + 64 =
        // 92 bytes after the handle.
        b.u32(ih).i32(in.coordinate()).i32(in.coordinate()).i32(0).i32(0).i32(400);
        // The fourth of these bytes is the character set, the one that varies.
        b.u8(0).u8(0).u8(0).u8(in.u8()).u8(0).u8(0).u8(0).u8(0);
        b.zeros(64);
        w.record(EMR_EXTCREATEFONTINDIRECTW, b);
        break;
    }
    case 5: {
        // The record type is picked apart from the bitmap's depth, so a monochrome brush may well
        // carry a 24-bit DIB.
        const std::uint32_t type = in.u8() & 1 ? EMR_CREATEDIBPATTERNBRUSHPT : EMR_CREATEMONOBRUSH;
        std::uint32_t bmi = 0;
        const Body pixels = dib(in, &bmi);
        w.createPatternBrush(type, ih, pixels, bmi);
        break;
    }
    case 6: {
        // At most 255 * 4 = 1020 entries, so the count fits its 16-bit field and the body holds
        // exactly as many entries as it declares.
        const std::uint32_t entries = in.u8() * 4u;
        Body b;
        b.u32(ih).u16(0x300).u16(static_cast<std::uint16_t>(entries));
        for (std::uint32_t k = 0; k < entries; ++k) b.u32(in.u8() % 64u + 1u);
        w.record(EMR_CREATEPALETTE, b);
        break;
    }
    // Up to 255 zero bytes follow the handle, so here it is the length of the body that varies,
    // not its content.
    default: w.record(EMR_CREATECOLORSPACE, Body().u32(ih).zeros(in.u8())); break;
    }
}

void figure(Steps& in, EmfWriter& w) {
    // Read before the kind is known, and used as it needs: a box, two points, or a centre and
    // radius. Nothing orders the corners, so a box may be inverted or empty. The poly records
    // leave these four unused.
    const std::int32_t l = in.coordinate(), t = in.coordinate(), r = in.coordinate(), b = in.coordinate();
    switch (in.u8() % 10) {
    case 0: w.boxRecord(EMR_RECTANGLE, l, t, r, b); break;
    case 1: w.boxRecord(EMR_ELLIPSE, l, t, r, b); break;
    case 2: w.roundRect(l, t, r, b, in.coordinate(), in.coordinate()); break;
    case 3:
    case 4:
    case 5: {
        static constexpr std::uint32_t kArcs[] = {EMR_ARC, EMR_CHORD, EMR_PIE, EMR_ARCTO};
        w.arcRecord(kArcs[in.u8() % 4], l, t, r, b, in.coordinate(), in.coordinate(), in.coordinate(),
                    in.coordinate());
        break;
    }
    // The cast turns a negative coordinate into a huge radius: -1 becomes 4294967295.
    case 6: w.angleArc(l, t, static_cast<std::uint32_t>(r), in.real(), in.real()); break;
    case 7: w.moveTo(l, t).lineTo(r, b); break;
    default: {
        static constexpr std::uint32_t kPolys[] = {EMR_POLYLINE16, EMR_POLYGON16, EMR_POLYBEZIER16,
                                                   EMR_POLYBEZIERTO16, EMR_POLYLINETO16};
        const std::uint32_t type = kPolys[in.u8() % 5];
        Body body;
        // From 0 to 31 points whatever the type, so a Bézier record often has a count that does
        // not make whole curves, and a figure may have no points.
        points16(in, body, in.u8() % 32);
        w.record(type, body);
        break;
    }
    }
}

void path(Steps& in, EmfWriter& w) {
    static constexpr std::uint32_t kPlain[] = {EMR_BEGINPATH, EMR_ENDPATH, EMR_CLOSEFIGURE, EMR_ABORTPATH,
                                               EMR_FLATTENPATH, EMR_WIDENPATH};
    static constexpr std::uint32_t kBounded[] = {EMR_FILLPATH, EMR_STROKEPATH, EMR_STROKEANDFILLPATH};
    const std::uint8_t b = in.u8();
    if (b % 3 == 0) {
        // Here b is a multiple of 3, so b % 3 would give index 0 each time; dividing first spreads
        // the choice. For b = 6, 6 / 3 % 3 is 2, EMR_STROKEANDFILLPATH.
        w.record(kBounded[b / 3 % 3], Body().rect(0, 0, 0, 0));
    } else if (b % 7 == 1) {
        w.setU32Record(EMR_SELECTCLIPPATH, in.u8() % 6);
    } else {
        w.record(kPlain[b % 6]);
    }
}

void transform(Steps& in, EmfWriter& w) {
    switch (in.u8() % 6) {
    case 0: w.setWorldTransform(in.real(), in.real(), in.real(), in.real(), in.real(), in.real()); break;
    // Modes 0 to 4: the four the format defines, and 0, which is none of them.
    case 1: w.modifyWorldTransform(in.real(), in.real(), in.real(), in.real(), in.real(), in.real(), in.u8() % 5); break;
    case 2: w.setMapMode(1 + in.u8() % 8); break;
    // Extents come from coordinate() and so can be zero, negative or extreme, which tests the
    // divisions in the mapping from window to viewport.
    case 3: w.setWindowExt(in.coordinate(), in.coordinate()).setViewportExt(in.coordinate(), in.coordinate()); break;
    case 4: w.setWindowOrg(in.coordinate(), in.coordinate()).setViewportOrg(in.coordinate(), in.coordinate()); break;
    default:
        // Both records hold a multiplier and a divisor for each axis, in the same layout, and a
        // divisor may be 0.
        w.record(in.u8() & 1 ? EMR_SCALEVIEWPORTEXTEX : EMR_SCALEWINDOWEXTEX,
                 Body().i32(in.coordinate()).i32(in.coordinate()).i32(in.coordinate()).i32(in.coordinate()));
        break;
    }
}

void clip(Steps& in, EmfWriter& w) {
    const std::int32_t l = in.coordinate(), t = in.coordinate(), r = in.coordinate(), b = in.coordinate();
    switch (in.u8() % 6) {
    case 0: w.intersectClip(l, t, r, b); break;
    case 1: w.record(EMR_EXCLUDECLIPRECT, Body().rect(l, t, r, b)); break;
    case 2: w.record(EMR_OFFSETCLIPRGN, Body().point(l, t)); break;
    case 3: {
        // A region of up to four rectangles (none: no region data) in any mode, 0 … 6.
        const std::uint32_t mode = in.u8() % 7, n = in.u8() % 5;
        Body body;
        if (n == 0) {
            body.u32(0).u32(mode);
        } else {
            // The region's size, its mode, then a 32-byte region header and 16 bytes a rectangle:
            // n = 2 declares 32 + 32 = 64 bytes. The header's bounds stay zero, whatever the
            // rectangles cover.
            body.u32(32 + 16 * n).u32(mode).u32(32).u32(1).u32(n).u32(16 * n).rect(0, 0, 0, 0);
            // The box read at the top is the first rectangle, hence the loop starting at 1.
            body.rect(l, t, r, b);
            for (std::uint32_t k = 1; k < n; ++k) body.rect(in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate());
        }
        w.record(EMR_EXTSELECTCLIPRGN, body);
        break;
    }
    case 4: w.setU32Record(EMR_SELECTCLIPPATH, in.u8() % 7); break;
    default: w.record(EMR_SETMETARGN); break;
    }
}

void text(Steps& in, EmfWriter& w) {
    // EMR_EXTTEXTOUTW: bounds, graphics mode, scales, then one EMRTEXT with its string and,
    // unless the recipe says otherwise, its advances after the string.
    const std::uint32_t chars = in.u8() % 16;
    const bool withDx = in.u8() % 4 != 0;
    // Offsets count from the start of the record: 8 bytes of type and size, 28 of bounds, mode and
    // scales, and 40 of EMRTEXT make 76.
    const std::uint32_t offString = 76;
    // The string is padded to four bytes so that the advances start aligned. Five characters take
    // 10 bytes, rounded to 12, which puts the advances at 88; the extra u16 written for an odd
    // count is that padding.
    const std::uint32_t stringBytes = (chars * 2 + 3) / 4 * 4;
    Body b;
    b.rect(0, 0, 0, 0).u32(1 + in.u8() % 2).f32(1).f32(1);
    b.point(in.coordinate(), in.coordinate()).u32(chars).u32(offString).u32(in.u8() % 8);
    b.rect(0, 0, 0, 0).u32(withDx ? offString + stringBytes : 0);
    for (std::uint32_t k = 0; k < chars; ++k) b.u16(static_cast<std::uint16_t>(0x20 + in.u8() % 96));
    if (chars % 2) b.u16(0);
    // One advance for each character is enough, since the options, 0 to 7, never ask for vertical
    // advances as well.
    if (withDx) for (std::uint32_t k = 0; k < chars; ++k) b.i32(in.coordinate());
    w.record(EMR_EXTTEXTOUTW, b);
}

void blit(Steps& in, EmfWriter& w) {
    // EMR_STRETCHDIBITS with a small DIB, EMR_BITBLT without a source (a pattern fill),
    // EMR_ALPHABLEND or EMR_TRANSPARENTBLT of a small DIB, or EMR_PLGBLT of one.
    const std::int32_t x = in.coordinate(), y = in.coordinate(), cx = in.coordinate(), cy = in.coordinate();
    const std::uint32_t kind = in.u8() % 4;
    if (kind == 3) {
        // EMR_PLGBLT: three corners, the source rectangle, no mask.
        std::uint32_t bmi = 0;
        const Body pixels = dib(in, &bmi);
        Body b;
        b.rect(0, 0, 0, 0).point(x, y).point(cx, cy).point(in.coordinate(), in.coordinate());
        b.point(in.small(), in.small()).point(in.small(), in.small());
        b.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0).u32(0).u32(0);
        // The DIB follows the fixed part, which ends at 140: 8 of record header, 104 up to and
        // including these four fields, and 28 for the absent mask. Header and colour table come
        // first, the rows bmi bytes later.
        b.u32(140).u32(bmi).u32(140 + bmi).u32(static_cast<std::uint32_t>(pixels.size()) - bmi);
        b.zeros(28).bytes(pixels.data());
        w.record(EMR_PLGBLT, b);
        return;
    }
    if (kind == 2) {
        std::uint32_t bmi = 0;
        const Body pixels = dib(in, &bmi);
        Body b;
        b.rect(0, 0, 0, 0).point(x, y).point(cx, cy).u32(in.u32()).point(in.small(), in.small());
        // The fixed part ends at 108, after the source extent written on the next line. A field
        // added or removed before the DIB must change both offsets.
        b.zeros(24).u32(0).u32(0).u32(108).u32(bmi).u32(108 + bmi).u32(static_cast<std::uint32_t>(pixels.size()) - bmi);
        b.point(in.small(), in.small()).bytes(pixels.data());
        // Both types share this layout; the random 32-bit value above serves as the blend function
        // of one and the transparent colour of the other.
        w.record(in.u8() & 1 ? EMR_ALPHABLEND : EMR_TRANSPARENTBLT, b);
        return;
    }
    if (kind == 1) {
        Body b;
        b.rect(0, 0, 0, 0).point(x, y).point(cx, cy).u32(0xF00021).point(in.small(), in.small());
        // Zero offsets and sizes for the bitmap are what mark the record as having no source.
        b.zeros(24).u32(0).u32(0).zeros(16);
        w.record(EMR_BITBLT, b);
        return;
    }
    std::uint32_t bmi = 0;
    const Body pixels = dib(in, &bmi);
    Body b;
    // The source rectangle takes any 16-bit values while the DIB is at most 16 x 16, so it often
    // lies partly or wholly outside the bitmap.
    b.rect(0, 0, 0, 0).point(x, y).point(in.small(), in.small()).point(in.small(), in.small());
    b.u32(80).u32(bmi).u32(80 + bmi).u32(static_cast<std::uint32_t>(pixels.size()) - bmi);
    b.u32(0).u32(0xCC0020).point(cx, cy);
    b.bytes(pixels.data());
    w.record(EMR_STRETCHDIBITS, b);
}

void gradientFill(Steps& in, EmfWriter& w) {
    // EMR_GRADIENTFILL: a few vertices and items (an index now and then past the vertices), in
    // each mode and one that is none.
    const std::uint32_t vertices = 1 + in.u8() % 6, items = in.u8() % 8, mode = in.u8() % 4;
    // A triangle (mode 2) names three vertices, a rectangle two.
    const std::uint32_t perItem = mode == 2 ? 3 : 2;
    Body b;
    b.rect(0, 0, 0, 0).u32(vertices).u32(items).u32(mode);
    for (std::uint32_t k = 0; k < vertices; ++k) b.i32(in.coordinate()).i32(in.coordinate()).u32(in.u32()).u32(in.u32());
    // The modulo is one more than the vertex count on purpose: with 3 vertices the indices run
    // from 0 to 3, and 3 is past the last.
    for (std::uint32_t k = 0; k < items * perItem; ++k) b.u32(in.u8() % (vertices + 1));
    w.record(EMR_GRADIENTFILL, b);
}

// Declared ahead because the two call each other in a circle: writeMetafile() reaches
// pictureInside() through emfPlus().
std::vector<std::uint8_t> writeMetafile(Steps& in);

// How deep the picture being written sits inside others.
int nesting = 0;

// An image object holding a picture written from the recipe's next bytes (an EMF, EMF+ only or
// dual), and a DrawImage or DrawImagePoints of it.
void pictureInside(Steps& in, Body& records) {
    const std::uint8_t id = in.u8() % 4;
    Steps part = in.take(in.u8());
    // Raised only around the recursive call, so that emfPlus() inside it sees its own depth and
    // stops embedding at 3.
    ++nesting;
    const std::vector<std::uint8_t> picture = writeMetafile(part);
    --nesting;
    Body image;
    image.u32(0xDBC01002).u32(2).u32(3 + in.u8() % 3).u32(static_cast<std::uint32_t>(picture.size())).bytes(picture);
    // The low byte of the flags is the slot the image goes into, and the draw record below names
    // the same id. The size counts the 12-byte record header as well as the data.
    records.u16(0x4008).u16(static_cast<std::uint16_t>(0x0500 | id)).u32(static_cast<std::uint32_t>(12 + image.size()));
    records.u32(static_cast<std::uint32_t>(image.size())).bytes(image.data());
    Body draw;
    draw.u32(0).u32(2).f32(in.real()).f32(in.real()).f32(in.real()).f32(in.real());
    const bool points = in.u8() & 1;
    if (points) draw.u32(3);
    // DrawImagePoints takes three corners, six floats, after their count; DrawImage takes a
    // rectangle of four.
    for (int k = 0; k < (points ? 6 : 4); ++k) draw.f32(in.real());
    records.u16(points ? 0x401B : 0x401A).u16(id).u32(static_cast<std::uint32_t>(12 + draw.size()));
    records.u32(static_cast<std::uint32_t>(draw.size())).bytes(draw.data());
}

void emfPlus(Steps& in, EmfWriter& w) {
    // An EMR_GDICOMMENT of EMF+ records: the header now and then, then records of the types the
    // reader knows (or any), each with its flags and a few bytes of data; now and then a size
    // that does not fit, and a picture drawn inside this one.
    static constexpr std::uint16_t kTypes[] = {0x4001, 0x4002, 0x4008, 0x4009, 0x400A, 0x400B, 0x400C,
                                               0x400D, 0x400E, 0x400F, 0x4010, 0x4011, 0x4012, 0x4014,
                                               0x4015, 0x4019, 0x401C, 0x4025, 0x4026, 0x4027, 0x4028,
                                               0x4029, 0x402A, 0x402B, 0x402C, 0x402D, 0x402E, 0x402F,
                                               0x4030, 0x4031, 0x4032, 0x4033, 0x4035, 0x4004, 0x4034};
    Body records;
    // At depth 3 the test stops before reading, so no byte is used up. An exhausted recipe reads 0
    // here and does embed a picture, but from an empty part, whose writeMetafile() returns at once
    // without going deeper.
    if (nesting < 3 && in.u8() % 16 == 0) pictureInside(in, records);
    const std::uint32_t count = 1 + in.u8() % 6;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t pick = in.u8();
        const std::uint16_t type = pick < 240 ? kTypes[pick % std::size(kTypes)] : in.u16();
        const std::uint16_t flags = in.u16();
        Body data;
        // A budget of bytes written, not read: a four-byte value uses one or two recipe bytes and
        // advances i by four in all. The last one may overrun, so n = 1 can give 4 bytes.
        const std::uint32_t n = in.u8() % 64;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t b = in.u8();
            // Small counts and ids, and floats, are what the records mostly hold.
            if (b < 32) {
                data.u32(b);
                i += 3;
            } else if (b < 64) {
                data.f32(in.real());
                i += 3;
            } else if (b < 68) {
                data.u32(0x10000000u + (b & 3));  // a region's leaf: rectangle, path, empty, infinite
                i += 3;
            } else {
                data.u8(b);
            }
        }
        const auto dataSize = static_cast<std::uint32_t>(data.size());
        const bool wrongSize = in.u8() == 255;
        // Only the record's total size is ever falsified; the data size after it stays true, so
        // the two can contradict each other.
        records.u16(type).u16(flags).u32(wrongSize ? in.u32() : 12 + dataSize).u32(dataSize).bytes(data.data());
    }
    Body body;
    // The comment's length covers the four-byte identifier as well as the records.
    body.u32(static_cast<std::uint32_t>(4 + records.size())).u32(0x2B464D45).bytes(records.data());
    w.record(EMR_GDICOMMENT, body);
}

void raw(Steps& in, EmfWriter& w) {
    // Types 2 to 121 leave out the header, type 1, but include EMR_EOF, 14, so an end record can
    // turn up in the middle of the file.
    const std::uint32_t type = 2 + in.u8() % 120;
    Body b;
    const std::uint32_t n = in.u8();
    for (std::uint32_t k = 0; k < n; ++k) b.u8(in.u8());
    w.record(type, b);
}

std::vector<std::uint8_t> writeMetafile(Steps& in) {
    EmfWriter w;
    // Each turn reads at least the opcode byte, so the loop ends for any input. An empty recipe
    // gives a metafile with no steps in it.
    while (in.more()) {
        switch (in.u8() % 16) {
        case 0:
        case 1:
        case 2: createObject(in, w); break;
        case 3:
        case 4: w.deleteObject(in.handle()); break;
        case 5:
        case 6: w.selectObject(in.handle()); break;
        case 7:
        case 8: figure(in, w); break;
        case 9: w.saveDC(); break;
        // The signed byte gives both relative levels (negative) and absolute ones (positive), as
        // well as 0 and levels never saved.
        case 10: w.restoreDC(static_cast<std::int8_t>(in.u8())); break;
        case 11: transform(in, w); break;
        case 12: path(in, w); break;
        case 13: {
            const std::uint8_t which = in.u8();
            // The low bit gives half of these steps to clips; the next bit splits the rest evenly
            // between gradients and text.
            which & 1 ? clip(in, w) : which & 2 ? gradientFill(in, w) : text(in, w);
            break;
        }
        case 14: blit(in, w); break;
        default: in.u8() & 1 ? raw(in, w) : emfPlus(in, w); break;
        }
    }
    return w.finish();
}

}  // namespace

// The result owns its bytes, so the recipe needs to stay alive only during the call.
std::vector<std::uint8_t> metafileOf(const std::uint8_t* data, std::size_t size) {
    Steps in(data, size);
    return writeMetafile(in);
}

}  // namespace emfsrc::recipe
