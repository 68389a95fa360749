// Test-side EMF writer: little-endian record assembly and the header record.
#include "tests/support/emf_writer.h"

#include <cstring>

namespace emfsrc::test {

namespace {

// Overwrites four bytes in place, low byte first; out must already hold at least at + 4 bytes.
void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Every other writer of Body ends up here or in a direct insert at the end, so fields land in call
// order with no alignment added between them.
Body& Body::u8(std::uint8_t v) {
    data_.push_back(v);
    return *this;
}
Body& Body::u16(std::uint16_t v) {
    // The cast keeps the low 8 bits, so 0x1234 is stored as 34 12 whatever the byte order of the
    // host.
    return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8));
}
Body& Body::u32(std::uint32_t v) {
    // Low half first: 0x00010203 becomes 03 02 01 00.
    return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16));
}
Body& Body::i32(std::int32_t v) {
    // The conversion to unsigned keeps the two's complement pattern, so -1 is stored as FF FF FF
    // FF.
    return u32(static_cast<std::uint32_t>(v));
}
Body& Body::i16(std::int16_t v) {
    return u16(static_cast<std::uint16_t>(v));
}
Body& Body::f32(float v) {
    std::uint32_t bits;
    // Copies the bit pattern rather than converting the value: 1.0f is stored as 00 00 80 3F.
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}
Body& Body::bytes(const std::vector<std::uint8_t>& v) {
    // v must not be this body's own data(), since a vector cannot insert a range of itself.
    data_.insert(data_.end(), v.begin(), v.end());
    return *this;
}
Body& Body::zeros(std::size_t n) {
    data_.insert(data_.end(), n, 0);
    return *this;
}

// Writes the header straight away, so it is the first record of the file and records_ is already 1
// when the caller adds anything. The body is 80 bytes, the record 88. finish() patches by fixed
// position, so a field added or resized before nBytes or nRecords would also require changing its
// offsets.
EmfWriter::EmfWriter(const HeaderFields& h) {
    Body body;
    body.rect(h.boundsLeft, h.boundsTop, h.boundsRight, h.boundsBottom);
    body.rect(h.frameLeft, h.frameTop, h.frameRight, h.frameBottom);
    body.u8(0x20).u8(0x45).u8(0x4D).u8(0x46);  // " EMF"
    body.u32(0x10000);                           // nVersion
    body.u32(0);                                 // nBytes, patched by finish()
    body.u32(0);                                 // nRecords, patched by finish()
    body.u16(1).u16(0);                          // nHandles, sReserved
    body.u32(0).u32(0).u32(0);                   // nDescription, offDescription, nPalEntries
    body.i32(h.deviceCx).i32(h.deviceCy);
    body.i32(h.millimetresCx).i32(h.millimetresCy);
    record(EMR_HEADER, body);
}

// The one place where records_ grows; every typed method reaches it through record(). The size is
// written unchecked, so a test can state a length that differs from the bytes that follow.
EmfWriter& EmfWriter::rawRecord(std::uint32_t type, std::uint32_t size, const Body& body) {
    Body head;
    head.u32(type).u32(size);
    bytes_.insert(bytes_.end(), head.data().begin(), head.data().end());
    bytes_.insert(bytes_.end(), body.data().begin(), body.data().end());
    ++records_;
    return *this;
}

EmfWriter& EmfWriter::record(std::uint32_t type, const Body& body) {
    // nSize covers the 8 bytes of type and size as well as the body. No padding is added, so a
    // body has to end on a four-byte boundary by itself.
    return rawRecord(type, static_cast<std::uint32_t>(8 + body.size()), body);
}

EmfWriter& EmfWriter::rawBytes(const std::vector<std::uint8_t>& bytes) {
    // These bytes add to the nBytes that finish() stores but not to nRecords.
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

EmfWriter& EmfWriter::eof() {
    // No palette entries, their offset 16 (8 header bytes plus two fields), and the closing
    // nSizeLast, which repeats the record's full size: 8 + 12 = 20.
    return record(EMR_EOF, Body().u32(0).u32(16).u32(20));
}

EmfWriter& EmfWriter::comment(std::size_t bodyBytes) {
    Body body;
    // bodyBytes includes the four-byte length field itself: 12 gives a length of 8 and eight
    // zeros. Below 4 the subtraction would wrap, so the body is then just a zero length, still
    // four bytes.
    body.u32(static_cast<std::uint32_t>(bodyBytes >= 4 ? bodyBytes - 4 : 0));
    body.zeros(bodyBytes >= 4 ? bodyBytes - 4 : 0);
    return record(EMR_GDICOMMENT, body);
}

EmfWriter& EmfWriter::saveDC() {
    return record(EMR_SAVEDC);
}

EmfWriter& EmfWriter::restoreDC(std::int32_t relative) {
    // A negative value counts back from the latest saved state, so the default -1 undoes the last
    // saveDC().
    return record(EMR_RESTOREDC, Body().i32(relative));
}

EmfWriter& EmfWriter::intersectClip(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    return record(EMR_INTERSECTCLIPRECT, Body().rect(l, t, r, b));
}

EmfWriter& EmfWriter::setBkColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return record(EMR_SETBKCOLOR, Body().colour(r, g, b));
}

EmfWriter& EmfWriter::setTextColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return record(EMR_SETTEXTCOLOR, Body().colour(r, g, b));
}

EmfWriter& EmfWriter::setU32Record(std::uint32_t type, std::uint32_t value) {
    // Shared layout of the records with a single four-byte field, such as the map mode and object
    // selection.
    return record(type, Body().u32(value));
}

EmfWriter& EmfWriter::setWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy) {
    return record(EMR_SETWORLDTRANSFORM, Body().f32(m11).f32(m12).f32(m21).f32(m22).f32(dx).f32(dy));
}

EmfWriter& EmfWriter::modifyWorldTransform(float m11, float m12, float m21, float m22, float dx,
                                           float dy, std::uint32_t mode) {
    // Same six floats as setWorldTransform, with the mode after the matrix.
    return record(EMR_MODIFYWORLDTRANSFORM, Body().f32(m11).f32(m12).f32(m21).f32(m22).f32(dx).f32(dy).u32(mode));
}

EmfWriter& EmfWriter::pointRecord(std::uint32_t type, std::int32_t x, std::int32_t y) {
    // Also serves the extent records, whose cx, cy pair has the same layout as a point.
    return record(type, Body().point(x, y));
}

EmfWriter& EmfWriter::poly16(std::uint32_t type, std::initializer_list<std::pair<int, int>> points) {
    Body body;
    // Bounds are left at zero. Three points give a body of 16 + 4 + 3 * 4 = 32 bytes.
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(points.size()));
    // Coordinates have to fit in -32768 to 32767; the casts do not keep larger values.
    for (auto& p : points) body.point16(static_cast<std::int16_t>(p.first), static_cast<std::int16_t>(p.second));
    return record(type, body);
}

EmfWriter& EmfWriter::poly32(std::uint32_t type, std::initializer_list<std::pair<int, int>> points) {
    Body body;
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(points.size()));
    // Each point takes 8 bytes here, so the same three points give 16 + 4 + 24 = 44.
    for (auto& p : points) body.point(p.first, p.second);
    return record(type, body);
}

EmfWriter& EmfWriter::arcRecord(std::uint32_t type, std::int32_t l, std::int32_t t, std::int32_t r,
                                std::int32_t b, std::int32_t sx, std::int32_t sy, std::int32_t ex,
                                std::int32_t ey) {
    return record(type, Body().rect(l, t, r, b).point(sx, sy).point(ex, ey));
}

EmfWriter& EmfWriter::boxRecord(std::uint32_t type, std::int32_t l, std::int32_t t, std::int32_t r,
                                std::int32_t b) {
    return record(type, Body().rect(l, t, r, b));
}

EmfWriter& EmfWriter::roundRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                                std::int32_t cx, std::int32_t cy) {
    return record(EMR_ROUNDRECT, Body().rect(l, t, r, b).i32(cx).i32(cy));
}

EmfWriter& EmfWriter::angleArc(std::int32_t x, std::int32_t y, std::uint32_t radius, float start,
                               float sweep) {
    // Both angles are in degrees, as floats after the integer centre and radius.
    return record(EMR_ANGLEARC, Body().point(x, y).u32(radius).f32(start).f32(sweep));
}

EmfWriter& EmfWriter::polyPoly(std::uint32_t type, bool wide,
                               const std::vector<std::vector<std::pair<int, int>>>& polys) {
    Body body;
    std::uint32_t total = 0;
    // The total precedes the per-polygon counts in the record, so it is summed before anything is
    // written.
    for (auto& poly : polys) total += static_cast<std::uint32_t>(poly.size());
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(polys.size())).u32(total);
    // All counts come before the first point, hence two passes over polys. Polygons of 3 and 4
    // points give 2, 7, 3, 4 and then seven points: 28 bytes narrow, 56 wide.
    for (auto& poly : polys) body.u32(static_cast<std::uint32_t>(poly.size()));
    for (auto& poly : polys) {
        for (auto& p : poly) {
            if (wide) {
                body.point(p.first, p.second);
            } else {
                body.point16(static_cast<std::int16_t>(p.first), static_cast<std::int16_t>(p.second));
            }
        }
    }
    return record(type, body);
}

std::vector<std::uint8_t> EmfWriter::finish(bool withEof) {
    // Comes first so that the size and count below include the end record.
    if (withEof) eof();
    // Only the copy is patched. bytes_ keeps its zero placeholders and, with withEof set, the end
    // record too, so a second such call would append another one.
    std::vector<std::uint8_t> out = bytes_;
    // nBytes is at body offset 40, so at file offset 48; nRecords follows at 52. A default writer
    // finished at once yields 88 + 20 = 108 bytes and 2 records.
    putU32(out, 48, static_cast<std::uint32_t>(out.size()));
    putU32(out, 52, records_);
    return out;
}

Body& Body::dibInfoHeader(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                          std::uint32_t compression, std::uint32_t clrUsed, std::uint32_t biSize) {
    u32(biSize).i32(width).i32(height).u16(1).u16(bitCount).u32(compression);
    u32(0).i32(0).i32(0).u32(clrUsed).u32(0);
    // The test keeps the unsigned subtraction from wrapping. A biSize of 124 adds 84 zeros; one
    // below 40 is written as given, but all 40 bytes are still there.
    return zeros(biSize > 40 ? biSize - 40 : 0);
}

Body& Body::dibCoreHeader(std::int16_t width, std::int16_t height, std::uint16_t bitCount) {
    // The stated size 12 is the whole header: 4 bytes of size and four 16-bit fields.
    return u32(12).i16(width).i16(height).u16(1).u16(bitCount);
}

EmfWriter& EmfWriter::createPen(std::uint32_t ih, std::uint32_t style, std::int32_t width, std::uint8_t r,
                                std::uint8_t g, std::uint8_t b) {
    // The pen width is stored as a point, of which only x carries the width, hence the zero after
    // it.
    return record(EMR_CREATEPEN, Body().u32(ih).u32(style).i32(width).i32(0).colour(r, g, b));
}

EmfWriter& EmfWriter::extCreatePen(std::uint32_t ih, std::uint32_t style, std::uint32_t width,
                                   std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Body body;
    body.u32(ih).u32(0).u32(0).u32(0).u32(0);       // offBmi, cbBmi, offBits, cbBits
    body.u32(style).u32(width).u32(0).colour(r, g, b);  // elpPenStyle, elpWidth, elpBrushStyle, elpColor
    body.u32(0).u32(0);                                 // elpHatch, elpNumEntries
    return record(EMR_EXTCREATEPEN, body);
}

EmfWriter& EmfWriter::createBrush(std::uint32_t ih, std::uint32_t style, std::uint8_t r, std::uint8_t g,
                                  std::uint8_t b, std::uint32_t hatch) {
    return record(EMR_CREATEBRUSHINDIRECT, Body().u32(ih).u32(style).colour(r, g, b).u32(hatch));
}

EmfWriter& EmfWriter::createFont(std::uint32_t ih, const FontFields& f, std::uint32_t bodyBytes) {
    Body body;
    body.u32(ih).i32(f.height).i32(f.width).i32(f.escapement).i32(f.orientation).i32(f.weight);
    body.u8(f.italic).u8(f.underline).u8(f.strikeOut).u8(f.charSet);
    body.u8(f.outPrecision).u8(f.clipPrecision).u8(f.quality).u8(f.pitchAndFamily);
    // A longer name is cut at 32 units, and one of 32 or more has no terminating zero.
    for (std::size_t k = 0; k < 32; ++k) body.u16(k < f.faceName.size() ? f.faceName[k] : 0);
    // The fields above take 4 + 20 + 8 + 64 = 96 bytes, so a bodyBytes below 96 does not shorten
    // the body.
    if (bodyBytes > 96) body.zeros(bodyBytes - 96);  // elfFullName, elfStyle and the fields after them
    return record(EMR_EXTCREATEFONTINDIRECTW, body);
}

EmfWriter& EmfWriter::createPatternBrush(std::uint32_t type, std::uint32_t ih, const Body& dib,
                                         std::uint32_t bmiBytes, std::uint32_t bitsGap) {
    // 8 header bytes plus the six four-byte fields written below.
    const std::uint32_t offBmi = 32;
    // With bmiBytes 48, bitsGap 4 and a dib of 80 bytes, offBits is 32 + 48 + 4 = 84 and bitsBytes
    // is 32.
    const std::uint32_t offBits = offBmi + bmiBytes + bitsGap;
    // bmiBytes must not exceed dib.size(), or this wraps and the iterator below runs past the end.
    const std::uint32_t bitsBytes = static_cast<std::uint32_t>(dib.size()) - bmiBytes;
    Body body;
    body.u32(ih).u32(0).u32(offBmi).u32(bmiBytes).u32(offBits).u32(bitsBytes);
    const auto bmiEnd = dib.data().begin() + static_cast<std::ptrdiff_t>(bmiBytes);
    std::vector<std::uint8_t> bmi(dib.data().begin(), bmiEnd);
    std::vector<std::uint8_t> bits(bmiEnd, dib.data().end());
    body.bytes(bmi).zeros(bitsGap).bytes(bits);
    return record(type, body);
}

}  // namespace emfsrc::test
