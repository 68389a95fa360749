/*
 * Builds EMF+ records for tests and embeds them in an EMF file as comment records. Payload
 * builders return a Body, which plusObject turns into a record stored under an id; drawing
 * builders then name that id, so the object record has to come earlier in the stream. plusComment
 * adds the record headers and hands the result to an EmfWriter. Payloads are padded to four bytes
 * where their content can be uneven, because plusComment adds no padding. Ids and element counts
 * are not checked.
 */
#include "tests/support/emfplus_records.h"

namespace emfsrc::test {

namespace {

constexpr std::uint32_t kEmfPlusIdentifier = 0x2B464D45;

Body floats(const std::vector<float>& values) {
    Body b;
    for (float v : values) b.f32(v);
    return b;
}

}  // namespace

// Packs all records into one comment. Each gets a 12-byte header whose size field includes that
// header, while the data size does not. A single plusTranslate has 8 data bytes and a size of 20;
// the comment length is 4 + 20 = 24, counting the identifier but not the length field itself. An
// empty list leaves only the identifier.
EmfWriter& plusComment(EmfWriter& w, const std::vector<PlusRecord>& records) {
    Body records_;
    for (const PlusRecord& r : records) {
        const auto dataSize = static_cast<std::uint32_t>(r.data.size());
        records_.u16(r.type).u16(r.flags).u32(12 + dataSize).u32(dataSize).bytes(r.data.data());
    }
    Body body;
    body.u32(static_cast<std::uint32_t>(4 + records_.size())).u32(kEmfPlusIdentifier).bytes(records_.data());
    return w.record(EMR_GDICOMMENT, body);
}

PlusRecord plusHeader(std::uint32_t dpi) {
    return {0x4001, 1, Body().u32(0xDBC01002).u32(0).u32(dpi).u32(dpi)};
}

PlusRecord plusEndOfFile() {
    return {0x4002, 0, Body()};
}

// The flags combine the id in the low byte, the type above it and 0x8000 for a continued object:
// id 3 and type 1 give 0x0103, or 0x8103 when continued. A type of 0x80 or more would collide with
// that bit. total is the size of the whole object, written before each piece and ignored when
// continued is false.
PlusRecord plusObject(std::uint8_t id, std::uint8_t type, const Body& data, bool continued, std::uint32_t total) {
    Body b;
    if (continued) b.u32(total);
    b.bytes(data.data());
    return {0x4008, static_cast<std::uint16_t>(id | type << 8 | (continued ? 0x8000 : 0)), b};
}

Body plusSolidBrush(std::uint32_t argb) {
    return Body().u32(0xDBC01002).u32(0).u32(argb);
}

Body plusPen(float width, std::uint32_t argb, std::uint32_t unit) {
    // The optional-data flags are 0, so the brush follows the width directly, with its own version
    // field.
    return Body().u32(0xDBC01002).u32(0).u32(0).u32(unit).f32(width).bytes(plusSolidBrush(argb).data());
}

Body plusPath(const std::vector<std::pair<float, float>>& points, const std::vector<std::uint8_t>& types) {
    Body b;
    // The zero flags announce plain float pairs. The count comes from points alone, so types must
    // have as many entries. Three points take 12 + 24 + 3 bytes, padded to 40.
    b.u32(0xDBC01002).u32(static_cast<std::uint32_t>(points.size())).u32(0);
    for (const auto& [x, y] : points) b.f32(x).f32(y);
    for (std::uint8_t t : types) b.u8(t);
    while (b.size() % 4) b.u8(0);
    return b;
}

Body plusFont(float emSize, std::uint32_t style, const std::u16string& family, std::uint32_t unit) {
    Body b;
    // The length counts UTF-16 units, not bytes: five letters take 24 + 10 bytes, padded to 36.
    b.u32(0xDBC01002).f32(emSize).u32(unit).u32(style).u32(0).u32(static_cast<std::uint32_t>(family.size()));
    for (char16_t c : family) b.u16(c);
    while (b.size() % 4) b.u8(0);
    return b;
}

Body plusStringFormat(std::uint32_t alignment, std::uint32_t lineAlignment) {
    Body b;
    // The last two zeros are the counts of tab stops and character ranges, so no arrays follow
    // these 60 bytes.
    b.u32(0xDBC01002).u32(0).u32(0).u32(alignment).u32(lineAlignment).u32(0).u32(0).f32(0).u32(0).f32(0).f32(0)
        .f32(1).u32(0).u32(0).u32(0);
    return b;
}

PlusRecord plusDrawString(std::uint8_t font, std::uint32_t argb, float x, float y, const std::u16string& text,
                          std::uint32_t format, float width, float height) {
    Body b;
    b.u32(argb).u32(format).u32(static_cast<std::uint32_t>(text.size())).f32(x).f32(y).f32(width).f32(height);
    for (char16_t c : text) b.u16(c);
    while (b.size() % 4) b.u8(0);
    // 0x8000 says that the brush field holds a colour rather than an object id; the low byte is
    // the font's id.
    return {0x401C, static_cast<std::uint16_t>(0x8000 | font), b};
}

Body plusCompressedImage(const std::vector<std::uint8_t>& file) {
    Body b;
    // Width, height, stride and pixel format stay 0, because the compressed file carries its own.
    b.u32(0xDBC01002).u32(1).u32(0).u32(0).u32(0).u32(0).u32(1).bytes(file);
    while (b.size() % 4) b.u8(0);
    return b;
}

Body plusMetafileImage(const std::vector<std::uint8_t>& file, std::uint32_t type) {
    Body b;
    // The size is taken before padding, so a reader can tell the file from the zeros after it.
    b.u32(0xDBC01002).u32(2).u32(type).u32(static_cast<std::uint32_t>(file.size())).bytes(file);
    while (b.size() % 4) b.u8(0);
    return b;
}

// Stops after the height, 24 bytes in, so the image header chunk is incomplete. PNG numbers are
// big-endian, hence the high-to-low shifts: 256 becomes 00 00 01 00. A size under 24 does not
// shorten the result; a larger one is filled with zeros.
std::vector<std::uint8_t> pngHeaderOnly(std::uint32_t width, std::uint32_t height, std::size_t size) {
    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    if (file.size() < size) file.resize(size, 0);
    return file;
}

PlusRecord plusDrawImagePoints(std::uint8_t image, const std::vector<float>& source,
                               const std::vector<std::pair<float, float>>& corners) {
    Body b;
    // source must hold exactly four floats, as no count is written for it.
    b.u32(0).u32(2).bytes(floats(source).data()).u32(static_cast<std::uint32_t>(corners.size()));
    for (const auto& [x, y] : corners) b.f32(x).f32(y);
    return {0x401B, image, b};
}

PlusRecord plusDrawImage(std::uint8_t image, const std::vector<float>& source, const std::vector<float>& rect) {
    Body b;
    b.u32(0).u32(2).bytes(floats(source).data()).bytes(floats(rect).data());
    return {0x401A, image, b};
}

PlusRecord plusFillRects(std::uint32_t argb, const std::vector<std::vector<float>>& rects) {
    Body b;
    b.u32(argb).u32(static_cast<std::uint32_t>(rects.size()));
    // Each inner list needs four floats, since the count above is of rectangles, not values.
    for (const auto& r : rects) b.bytes(floats(r).data());
    return {0x400A, 0x8000, b};
}

PlusRecord plusDrawLines(std::uint8_t pen, const std::vector<std::pair<float, float>>& points, bool closed) {
    Body b;
    b.u32(static_cast<std::uint32_t>(points.size()));
    for (const auto& [x, y] : points) b.f32(x).f32(y);
    // 0x2000 closes the figure, so the first point need not be repeated.
    return {0x400D, static_cast<std::uint16_t>(pen | (closed ? 0x2000 : 0)), b};
}

PlusRecord plusFillPath(std::uint8_t path, std::uint32_t argb) {
    return {0x4014, static_cast<std::uint16_t>(0x8000 | path), Body().u32(argb)};
}

PlusRecord plusDrawPath(std::uint8_t path, std::uint8_t pen) {
    // The path id travels in the flags and the pen id in the data.
    return {0x4015, path, Body().u32(pen)};
}

PlusRecord plusFillEllipse(std::uint32_t argb, float x, float y, float w, float h) {
    return {0x400E, 0x8000, Body().u32(argb).f32(x).f32(y).f32(w).f32(h)};
}

PlusRecord plusTranslate(float dx, float dy, bool append) {
    // 0x2000 applies the translation after the current transform instead of before it.
    return {0x402D, static_cast<std::uint16_t>(append ? 0x2000 : 0), Body().f32(dx).f32(dy)};
}

PlusRecord plusRotate(float degrees, bool append) {
    return {0x402F, static_cast<std::uint16_t>(append ? 0x2000 : 0), Body().f32(degrees)};
}

PlusRecord plusPageTransform(std::uint8_t unit, float scale) {
    // The unit occupies the low byte of the flags; only the scale is data.
    return {0x4030, unit, Body().f32(scale)};
}

}  // namespace emfsrc::test
