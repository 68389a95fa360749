// Test-side builders of the bit-block transfer records and of the DIBs they carry.
#include "tests/support/blit_records.h"

namespace emfsrc::test {

namespace {

// Bytes of type and size that EmfWriter::rawRecord puts before a body. Offsets inside a record
// count from the record's start, so body byte p sits at record offset 8 + p.
constexpr std::uint32_t kRecordHeader = 8;

std::vector<std::uint8_t> infoHeader(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                     std::uint32_t compression = 0) {
    // clrUsed stays 0, which suits formats with no colour table or with the full table their bit
    // depth implies. data() refers into a temporary Body, but returning by value copies it before
    // that Body goes.
    return Body().dibInfoHeader(width, height, bits, compression).data();
}

void appendColours(std::vector<std::uint8_t>& out, const std::vector<Rgb8>& colours) {
    // A table entry is blue, green, red and a zero byte, so Rgb8{1, 2, 3} is stored as 3, 2, 1, 0.
    for (const Rgb8& c : colours) out.insert(out.end(), {c.b, c.g, c.r, 0});
}

// Pads a stored row to a multiple of four bytes.
void padRow(std::vector<std::uint8_t>& row) {
    while (row.size() % 4) row.push_back(0);
}

// offBmi, cbBmi, offBits, cbBits of a bitmap placed right after fixedBytes of body.
void bitmapOffsets(Body& body, std::uint32_t fixedBytes, const Dib* dib, std::uint32_t offBmi) {
    // Without a bitmap both sizes are 0, yet the caller's offBmi is still written; with a bitmap
    // that argument is ignored.
    if (!dib) {
        body.u32(offBmi).u32(0).u32(0).u32(0);
        return;
    }
    // fixedBytes must count the whole fixed part of the body: these four fields and whatever the
    // caller writes after them. For bitBltBody with a 40-byte bmi and a gap of 4, offBmi is 8 + 92
    // = 100, cbBmi is 40 and offBits is 100 + 40 + 4 = 144.
    const std::uint32_t at = kRecordHeader + fixedBytes;
    const auto bmiBytes = static_cast<std::uint32_t>(dib->bmi.size());
    body.u32(at).u32(bmiBytes).u32(at + bmiBytes + dib->gap).u32(static_cast<std::uint32_t>(dib->bits.size()));
}

void appendBitmap(Body& body, const Dib* dib) {
    if (!dib) return;
    // Must follow the last fixed field, because bitmapOffsets has already stated where the bitmap
    // starts.
    body.bytes(dib->bmi).zeros(dib->gap).bytes(dib->bits);
}

Body& identity(Body& body) {
    return body.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0);
}

// The fields EMR_BITBLT, EMR_STRETCHBLT and EMR_MASKBLT share, up to cbBitsSrc (92 bytes).
Body bltFields(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::uint32_t rop,
               std::int32_t xSrc, std::int32_t ySrc, const Dib* dib, std::uint32_t usage,
               std::uint32_t fixedBytes, std::uint32_t offBmi) {
    Body body;
    body.rect(0, 0, 0, 0).i32(x).i32(y).i32(cx).i32(cy).u32(rop).i32(xSrc).i32(ySrc);
    // The zero between transform and usage is the source background colour.
    identity(body).u32(0).u32(usage);
    bitmapOffsets(body, fixedBytes, dib, offBmi);
    return body;
}

Body& noMask(Body& body) {
    // Seven fields, 28 bytes, which callers have to include in their fixedBytes.
    return body.i32(0).i32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
}

}  // namespace

Dib dib24(std::int32_t width, const std::vector<std::vector<Rgb8>>& rowsTopFirst, bool topDown) {
    const auto height = static_cast<std::int32_t>(rowsTopFirst.size());
    Dib dib;
    // A negative height marks the rows as stored top-down. width goes into the header as given and
    // is not compared with the rows.
    dib.bmi = infoHeader(width, topDown ? -height : height, 24);
    for (std::size_t i = 0; i < rowsTopFirst.size(); ++i) {
        // Bottom-up storage takes the last row first: with three rows, i = 0, 1, 2 picks 2, 1, 0.
        const auto& row = rowsTopFirst[topDown ? i : rowsTopFirst.size() - 1 - i];
        std::vector<std::uint8_t> stored;
        for (const Rgb8& p : row) stored.insert(stored.end(), {p.b, p.g, p.r});
        // Three pixels make 9 bytes and are padded to 12.
        padRow(stored);
        dib.bits.insert(dib.bits.end(), stored.begin(), stored.end());
    }
    return dib;
}

Dib dib32(std::int32_t width, const std::vector<std::vector<Rgba8>>& rowsTopFirst) {
    Dib dib;
    dib.bmi = infoHeader(width, static_cast<std::int32_t>(rowsTopFirst.size()), 32);
    // Walking in reverse gives bottom-up order; four-byte pixels need no row padding.
    for (auto it = rowsTopFirst.rbegin(); it != rowsTopFirst.rend(); ++it) {
        for (const Rgba8& p : *it) dib.bits.insert(dib.bits.end(), {p.b, p.g, p.r, p.a});
    }
    return dib;
}

Dib dib8(std::int32_t width, const std::vector<Rgb8>& colours, const std::vector<std::vector<std::uint8_t>>& rowsTopFirst) {
    Dib dib;
    // clrUsed carries the real table length, because 0 would announce the full 256 entries. Two
    // colours give a bmi of 40 + 8 = 48 bytes.
    dib.bmi = Body().dibInfoHeader(width, static_cast<std::int32_t>(rowsTopFirst.size()), 8, 0,
                                   static_cast<std::uint32_t>(colours.size())).data();
    appendColours(dib.bmi, colours);
    for (auto it = rowsTopFirst.rbegin(); it != rowsTopFirst.rend(); ++it) {
        std::vector<std::uint8_t> stored = *it;
        padRow(stored);
        dib.bits.insert(dib.bits.end(), stored.begin(), stored.end());
    }
    return dib;
}

Dib dib1(std::int32_t width, Rgb8 zero, Rgb8 one, const std::vector<std::vector<std::uint8_t>>& rowsTopFirst) {
    Dib dib;
    dib.bmi = infoHeader(width, static_cast<std::int32_t>(rowsTopFirst.size()), 1);
    // clrUsed is 0 in this header, which at 1 bit per pixel means exactly these two entries.
    appendColours(dib.bmi, {zero, one});
    for (auto it = rowsTopFirst.rbegin(); it != rowsTopFirst.rend(); ++it) {
        // Rounds up to whole bytes: 10 pixels take 2 bytes, which padRow extends to 4.
        std::vector<std::uint8_t> stored((it->size() + 7) / 8, 0);
        for (std::size_t x = 0; x < it->size(); ++x) {
            // The leftmost pixel is the top bit. Pixel 9 sets 0x80 >> 1 = 0x40 in byte 1; any
            // nonzero value counts as one.
            if ((*it)[x]) stored[x / 8] = static_cast<std::uint8_t>(stored[x / 8] | 0x80 >> (x % 8));
        }
        padRow(stored);
        dib.bits.insert(dib.bits.end(), stored.begin(), stored.end());
    }
    return dib;
}

Dib dibRle8(std::int32_t width, std::int32_t height, const std::vector<Rgb8>& colours,
            const std::vector<std::uint8_t>& encoded) {
    Dib dib;
    dib.bmi = Body().dibInfoHeader(width, height, 8, 1, static_cast<std::uint32_t>(colours.size())).data();
    appendColours(dib.bmi, colours);
    // Taken as given, with no reordering or padding, so the caller supplies the row ends and the
    // bottom-up order.
    dib.bits = encoded;
    return dib;
}

Body bitBltBody(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::uint32_t rop,
                std::int32_t xSrc, std::int32_t ySrc, const Dib* dib, std::uint32_t usage, std::uint32_t offBmi) {
    Body body = bltFields(x, y, cx, cy, rop, xSrc, ySrc, dib, usage, 92, offBmi);
    appendBitmap(body, dib);
    return body;
}

Body stretchBltBody(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::uint32_t rop,
                    std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc, std::int32_t cySrc,
                    const Dib* dib, std::uint32_t usage, std::uint32_t offBmi) {
    Body body = bltFields(x, y, cx, cy, rop, xSrc, ySrc, dib, usage, 100, offBmi);
    // These 8 bytes come after the offsets, which is why 100 is passed above rather than 92.
    body.i32(cxSrc).i32(cySrc);
    appendBitmap(body, dib);
    return body;
}

Body maskBltBody(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::int32_t xSrc,
                 std::int32_t ySrc, const Dib* dib) {
    // 92 shared bytes plus the 28 of noMask give 120.
    Body body = bltFields(x, y, cx, cy, 0x00CC0020, xSrc, ySrc, dib, 0, 120, 0);
    noMask(body);
    appendBitmap(body, dib);
    return body;
}

Body plgBltBody(const std::int32_t corners[6], std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc,
                std::int32_t cySrc, const Dib* dib) {
    Body body;
    body.rect(0, 0, 0, 0);
    // Three x, y pairs stand here in place of a destination rectangle, and the record has no
    // raster operation, so bltFields cannot be reused.
    for (int i = 0; i < 6; ++i) body.i32(corners[i]);
    body.i32(xSrc).i32(ySrc).i32(cxSrc).i32(cySrc);
    identity(body).u32(0).u32(0);
    // 16 bounds + 24 corners + 16 source + 24 transform + 8 + 16 offsets + 28 mask = 132.
    bitmapOffsets(body, 132, dib, 0);
    noMask(body);
    appendBitmap(body, dib);
    return body;
}

Body setDIBitsToDeviceBody(std::int32_t x, std::int32_t y, std::int32_t xSrc, std::int32_t ySrc,
                           std::int32_t cxSrc, std::int32_t cySrc, std::uint32_t startScan,
                           std::uint32_t scans, const Dib* dib, std::uint32_t usage) {
    Body body;
    body.rect(0, 0, 0, 0).i32(x).i32(y).i32(xSrc).i32(ySrc).i32(cxSrc).i32(cySrc);
    // 40 bytes precede the offsets, which take 16, and three fields follow: 40 + 16 + 12 = 68.
    bitmapOffsets(body, 68, dib, 0);
    body.u32(usage).u32(startScan).u32(scans);
    appendBitmap(body, dib);
    return body;
}

Body stretchDIBitsBody(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::int32_t xSrc,
                       std::int32_t ySrc, std::int32_t cxSrc, std::int32_t cySrc, const Dib* dib,
                       std::uint32_t usage, std::uint32_t rop) {
    Body body;
    body.rect(0, 0, 0, 0).i32(x).i32(y).i32(xSrc).i32(ySrc).i32(cxSrc).i32(cySrc);
    bitmapOffsets(body, 72, dib, 0);
    // The destination size closes the fixed part, although it comes early in the parameter list;
    // 40 + 16 + 16 = 72.
    body.u32(usage).u32(rop).i32(cx).i32(cy);
    appendBitmap(body, dib);
    return body;
}

}  // namespace emfsrc::test
