// Blit records: where each bitmap lands, which rows and columns of it come out, and the fills without a source.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dump/object_text.h"
#include "standalone/reader.h"
#include "standalone/walk.h"
#include "module/host/extensions.h"
#include "tests/geometry/geometry_test_support.h"
#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

using Rows = std::vector<std::vector<u8>>;

constexpr u32 SRCCOPY = 0x00CC0020, PATCOPY = 0x00F00021, WHITENESS = 0x00FF0062;
// Passed as the usage of a bitmap whose pixels are indices with no colour table stored behind the
// header; the usage 0 stands for a table of RGB colours.
constexpr u32 DIB_PAL_INDICES = 2;

// A bitmap as it came out, its rows pulled the moment it arrived.
struct Placed {
    Rect rect{};  // minX, minY, maxX, maxY
    i32 width = 0, height = 0;
    // 0 when the first row pulled lands at the bottom of the rectangle, 1 when it lands at the
    // top.
    u32 rowOrder = 0;
    std::vector<Rgb> colours;
    Rows rows;
    // What each row call returned, the closing negative one included, so a bitmap that ended has
    // one result more than it has rows.
    std::vector<i32> results;
};

struct Walked {
    std::vector<std::string> lines;  // every object as `emfsrc dump` prints it, bitmaps as "GO_BITMAP"
    std::vector<Placed> bitmaps;
    std::size_t failedCalls = 0;
    std::size_t notDrawn = 0;  // records read but not drawn
};

// Reads the whole metafile through a Reader and notes each object as it arrives. Bitmaps are taken
// apart here instead of being described, because their rows are pulled by calling the bitmap's own
// row function.
Walked walk(StandaloneHost& host, const std::vector<u8>& bytes) {
    Walked out;
    auto reader = Reader::openBuffer(host, bytes, nullptr);
    // An unopened reader gives an empty result with no failed calls, so a test must also look at
    // the bitmaps or lines it expects.
    if (!reader) return out;
    WalkCounts counts = walkObjects(*reader, 10000, [&](ObjectPtr object) {
        if (objectType(object.get()) != GO_BITMAP) {
            out.lines.push_back(describeObject(object.get(), false));
            return;
        }
        out.lines.push_back("GO_BITMAP");
        GoBitmapFields* b = &payloadAs<GoBitmap>(object.get())->bitmap;
        Placed p;
        p.rect = Rect{b->minX, b->minY, b->maxX, b->maxY};
        p.width = b->width;
        p.height = b->height;
        p.rowOrder = b->rowOrder;
        // An indexed bitmap's colour table has an entry for every index of its depth.
        if (b->colours) p.colours.assign(entriesOf(b->colours), entriesOf(b->colours) + (1 << b->bitsPerPixel));
        // One call more than there are rows, so that the end is seen too: a bitmap of height 2
        // returns 1, 0 and then -1.
        for (i32 i = 0; i <= b->height; ++i) {
            // The filler makes a byte the row function left alone show up as 0xCD, where the
            // expected rows hold a pixel or a zero.
            std::vector<u8> row(b->bytesPerRow, 0xCD);
            const i32 left = b->rowFunction(b, row.data());
            p.results.push_back(left);
            // A negative result means that no row was delivered, so the buffer is dropped and not
            // added to the rows.
            if (left < 0) break;
            p.rows.push_back(row);
        }
        out.bitmaps.push_back(p);
    });
    out.failedCalls = counts.failedCalls;
    // The reader counts undrawn records by type; the tests only compare the sum.
    for (const auto& [type, count] : reader->undrawnRecords()) out.notDrawn += count;
    return out;
}

// Pixels of the 4 x 2 test picture: top row A B C D, bottom row E F G H.
const Rgb8 A{10, 11, 12}, B{20, 21, 22}, C{30, 31, 32}, D{40, 41, 42};
const Rgb8 E{50, 51, 52}, F{60, 61, 62}, G{70, 71, 72}, H{80, 81, 82};

// Gives the bytes in the order red, green, blue, as the row function delivers them, while a DIB
// stores blue first. No padding is added: {A, B} becomes 10, 11, 12, 20, 21, 22.
std::vector<u8> rgbRow(std::initializer_list<Rgb8> pixels) {
    std::vector<u8> row;
    for (const Rgb8& p : pixels) {
        row.push_back(p.r);
        row.push_back(p.g);
        row.push_back(p.b);
    }
    return row;
}

// Rows are written here top row first, but stored bottom row first, so E F G H comes out before A
// B C D. A row is 4 x 3 = 12 bytes and needs no padding.
const Dib kPicture = dib24(4, {{A, B, C, D}, {E, F, G, H}});

// The test picture in 32 bits a pixel; with lastRowBytes, the stored top row (the last) stops there.
Dib picture32(std::size_t lastRowBytes = 16) {
    // Each row takes 4 x 4 = 16 bytes, the bottom row first, with a zero fourth byte in every
    // pixel.
    Dib d;
    d.bmi = Body().dibInfoHeader(4, 2, 32).data();
    for (const Rgb8& p : {E, F, G, H, A, B, C, D}) d.bits.insert(d.bits.end(), {p.b, p.g, p.r, 0});
    // The first 16 bytes are the complete bottom row. With lastRowBytes 8 the bits end at 24
    // bytes, which leaves only A and B of the top row.
    d.bits.resize(16 + lastRowBytes);
    return d;
}
// The same picture with its top row stored first, so source row 0 of a StretchDIBits record is A B
// C D here, not E F G H.
const Dib kTopDown = dib24(4, {{A, B, C, D}, {E, F, G, H}}, true);

// The writer's default header maps a logical point (x, y) to the output point (x, 950 - y).
Rect out(i32 left, i32 top, i32 right, i32 bottom) {
    // Turning the y axis over swaps the edges: the logical bottom becomes the smaller output y.
    // out(10, 20, 50, 40) is {10, 910, 50, 930}, so the field named top holds minY.
    return Rect{left, 950 - bottom, right, 950 - top};
}

std::vector<u8> oneRecord(u32 type, const Body& body) {
    EmfWriter w;
    w.record(type, body);
    return w.finish();
}

TEST(Blits, EachRecordPlacesItsSourceRectangle) {
    // Rows are listed in the order they are pulled, bottom row first. A flip of the picture leaves
    // them as they are and shows in rowOrder, while a horizontal mirroring reverses the pixels
    // within each row.
    const Rows whole = {rgbRow({E, F, G, H}), rgbRow({A, B, C, D})};
    const Rows mirrored = {rgbRow({H, G, F, E}), rgbRow({D, C, B, A})};
    // The corners (0, 0), (100, 50) and (-20, 80) imply a fourth at (80, 130), so the box expected
    // of plgblt runs from -20 to 100 across and from 0 to 130 down.
    const std::int32_t parallelogram[6] = {0, 0, 100, 50, -20, 80};
    const Dib kPicture32 = picture32(), kCut32 = picture32(8);
    const Dib oneScan = [] {
        Dib d = kPicture;  // the header says two rows; the record carries only the top one
        // The bottom row is stored first and takes 12 bytes; removing it leaves the scan A B C D,
        // which the record below announces as scan 1, count 1.
        d.bits.erase(d.bits.begin(), d.bits.begin() + 12);
        return d;
    }();
    // Empty rows mean that no bitmap may come out at all; the rectangle, the size and the row
    // order are then not looked at.
    struct Case {
        const char* name;
        u32 type;
        Body body;
        Rect rect;
        i32 width, height;
        u32 rowOrder;
        Rows rows;
        std::size_t notDrawn = 0;
    };
    // StretchDIBits counts ySrc from the bottom row and BitBlt from the top one. A source
    // rectangle reaching past the bitmap is cut, and the destination with it: columns 2 to 5 of a
    // 4 pixel row keep columns 2 and 3, so a 40 wide destination shrinks to 20. Mirroring depends
    // on the signs of both extents together, so two negative widths cancel out. A source width of
    // -2 from column 4 takes columns 3 and 2, hence H, G. The single scan 1 fills only the upper
    // of two destination rows, 20 to 21.
    const Case cases[] = {
        {"stretchdibits, whole", EMR_STRETCHDIBITS, stretchDIBitsBody(10, 20, 40, 20, 0, 0, 4, 2, &kPicture),
         out(10, 20, 50, 40), 4, 2, 0, whole},
        {"stretchdibits, the bottom right quarter", EMR_STRETCHDIBITS,
         stretchDIBitsBody(10, 20, 20, 10, 2, 0, 2, 1, &kPicture), out(10, 20, 30, 30), 2, 1, 0, {rgbRow({G, H})}},
        {"stretchdibits, partly outside the bitmap", EMR_STRETCHDIBITS,
         stretchDIBitsBody(0, 0, 40, 20, 2, 0, 4, 2, &kPicture), out(0, 0, 20, 20), 2, 2, 0,
         {rgbRow({G, H}), rgbRow({C, D})}},
        // A source rectangle that holds no pixel draws nothing; one a negative extent took off
        // the bitmap is said not drawn.
        {"stretchdibits, wholly outside the bitmap", EMR_STRETCHDIBITS,
         stretchDIBitsBody(0, 0, 40, 20, 4, 0, 4, 2, &kPicture), {}, 0, 0, 0, {}},
        {"bitblt, a negative height from the top row: the rows above it", EMR_BITBLT,
         bitBltBody(10, 20, 4, -2, SRCCOPY, 0, 0, &kPicture), {}, 0, 0, 0, {}, 1},
        {"setdibitstodevice, a negative height from the bottom row: the rows below it", EMR_SETDIBITSTODEVICE,
         setDIBitsToDeviceBody(10, 20, 0, 0, 4, -2, 0, 2, &kPicture), {}, 0, 0, 0, {}, 1},
        {"stretchdibits, negative destination width", EMR_STRETCHDIBITS,
         stretchDIBitsBody(50, 20, -40, 20, 0, 0, 4, 2, &kPicture), out(10, 20, 50, 40), 4, 2, 0, mirrored},
        {"stretchdibits, negative source width", EMR_STRETCHDIBITS,
         stretchDIBitsBody(10, 20, 40, 20, 4, 0, -4, 2, &kPicture), out(10, 20, 50, 40), 4, 2, 0, mirrored},
        {"stretchdibits, both widths negative", EMR_STRETCHDIBITS,
         stretchDIBitsBody(50, 20, -40, 20, 4, 0, -4, 2, &kPicture), out(10, 20, 50, 40), 4, 2, 0, whole},
        {"stretchdibits, negative destination height", EMR_STRETCHDIBITS,
         stretchDIBitsBody(10, 40, 40, -20, 0, 0, 4, 2, &kPicture), out(10, 20, 50, 40), 4, 2, 1, whole},
        {"stretchdibits, negative source height", EMR_STRETCHDIBITS,
         stretchDIBitsBody(10, 20, 40, 20, 0, 2, 4, -2, &kPicture), out(10, 20, 50, 40), 4, 2, 1, whole},
        {"stretchdibits, a top-down bitmap's top left quarter", EMR_STRETCHDIBITS,
         stretchDIBitsBody(10, 20, 20, 10, 0, 0, 2, 1, &kTopDown), out(10, 20, 30, 30), 2, 1, 1, {rgbRow({A, B})}},
        {"bitblt, whole", EMR_BITBLT, bitBltBody(10, 20, 4, 2, SRCCOPY, 0, 0, &kPicture), out(10, 20, 14, 22), 4,
         2, 0, whole},
        {"bitblt, source counted from the top row", EMR_BITBLT, bitBltBody(10, 20, 2, 1, SRCCOPY, 1, 0, &kPicture),
         out(10, 20, 12, 21), 2, 1, 0, {rgbRow({B, C})}},
        {"bitblt, negative extents mirror nothing", EMR_BITBLT, bitBltBody(14, 22, -4, -2, SRCCOPY, 4, 2, &kPicture),
         out(10, 20, 14, 22), 4, 2, 0, whole},
        {"stretchblt, half the width", EMR_STRETCHBLT,
         stretchBltBody(0, 0, 40, 20, SRCCOPY, 0, 0, 2, 2, &kPicture), out(0, 0, 40, 20), 2, 2, 0,
         {rgbRow({E, F}), rgbRow({A, B})}},
        {"stretchblt, negative source height", EMR_STRETCHBLT,
         stretchBltBody(0, 0, 40, 20, SRCCOPY, 0, 2, 4, -2, &kPicture), out(0, 0, 40, 20), 4, 2, 1, whole},
        {"maskblt, whole", EMR_MASKBLT, maskBltBody(10, 20, 4, 2, 0, 0, &kPicture), out(10, 20, 14, 22), 4, 2, 0,
         whole},
        {"plgblt, the box of the parallelogram", EMR_PLGBLT, plgBltBody(parallelogram, 0, 0, 4, 2, &kPicture),
         out(-20, 0, 100, 130), 4, 2, 0, whole},
        {"setdibitstodevice, one to one", EMR_SETDIBITSTODEVICE,
         setDIBitsToDeviceBody(10, 20, 0, 0, 4, 2, 0, 2, &kPicture), out(10, 20, 14, 22), 4, 2, 0, whole},
        {"32 bits, whole", EMR_STRETCHDIBITS, stretchDIBitsBody(10, 20, 40, 20, 0, 0, 4, 2, &kPicture32),
         out(10, 20, 50, 40), 4, 2, 0, whole},
        {"32 bits, the right half, mirrored", EMR_STRETCHDIBITS,
         stretchDIBitsBody(10, 20, 20, 20, 4, 0, -2, 2, &kPicture32), out(10, 20, 30, 40), 2, 2, 0,
         {rgbRow({H, G}), rgbRow({D, C})}},
        {"32 bits, the top row cut after 2 pixels", EMR_STRETCHDIBITS,
         stretchDIBitsBody(10, 20, 30, 20, 1, 0, 3, 2, &kCut32), out(10, 20, 40, 40), 3, 2, 0,
         {rgbRow({F, G, H}), rgbRow({B, {0, 0, 0}, {0, 0, 0}})}},
        {"32 bits, the top row cut after 2 pixels, mirrored", EMR_STRETCHDIBITS,
         stretchDIBitsBody(50, 20, -40, 20, 0, 0, 4, 2, &kCut32), out(10, 20, 50, 40), 4, 2, 0,
         {rgbRow({H, G, F, E}), rgbRow({{0, 0, 0}, {0, 0, 0}, B, A})}},
        {"setdibitstodevice, the record's one scan", EMR_SETDIBITSTODEVICE,
         setDIBitsToDeviceBody(10, 20, 0, 0, 4, 2, 1, 1, &oneScan), out(10, 20, 14, 21), 4, 1, 0,
         {rgbRow({A, B, C, D})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A host for each case keeps the accounting checked at the end to that case alone.
        StandaloneHost host;
        Walked r = walk(host, oneRecord(c.type, c.body));
        EXPECT_EQ(r.failedCalls, 0u);
        // A source that merely misses the bitmap expects 0 here, one taken off it by a negative
        // extent expects 1; neither counts as a failed call.
        EXPECT_EQ(r.notDrawn, c.notDrawn);
        if (c.rows.empty()) {
            EXPECT_TRUE(r.bitmaps.empty());
        } else {
            // Must hold before the first bitmap is used below; a failure here ends the whole test,
            // not just the case.
            ASSERT_EQ(r.bitmaps.size(), 1u);
            const Placed& p = r.bitmaps[0];
            EXPECT_EQ(p.rect.left, c.rect.left);
            EXPECT_EQ(p.rect.top, c.rect.top);
            EXPECT_EQ(p.rect.right, c.rect.right);
            EXPECT_EQ(p.rect.bottom, c.rect.bottom);
            EXPECT_EQ(p.width, c.width);
            EXPECT_EQ(p.height, c.height);
            EXPECT_EQ(p.rowOrder, c.rowOrder);
            EXPECT_EQ(p.rows, c.rows);
            // walk makes one call beyond the height, so the last result proves that the bitmap
            // reported its end right after its last row.
            EXPECT_EQ(p.results.back(), -1);
        }
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

// Under a mapping whose y axis points up the destination's top edge, yDest, lies below its far
// edge: a positive height turns the picture upside down on the page, a negative one does not.
TEST(Blits, TheMappingDecidesWhichWayUpThePictureLands) {
    constexpr u32 MM_LOMETRIC = 2;
    struct Case {
        const char* name;
        i32 cyDest;
        u32 rowOrder;
    };
    // With y pointing up, a height of 200 puts the far edge above yDest, and the first row pulled,
    // the bottom one, lands on top: row order 1. The height -200 puts the far edge below, and the
    // picture stands upright with row order 0.
    const Case cases[] = {{"positive height", 200, 1}, {"negative height", -200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w;
        w.setMapMode(MM_LOMETRIC);
        w.record(EMR_STRETCHDIBITS, stretchDIBitsBody(0, 0, 400, c.cyDest, 0, 0, 4, 2, &kPicture));
        StandaloneHost host;
        Walked r = walk(host, w.finish());
        ASSERT_EQ(r.bitmaps.size(), 1u);
        EXPECT_EQ(r.bitmaps[0].rowOrder, c.rowOrder);
        // The rows are the same in both cases: the mapping changes only the row order, never the
        // sequence in which rows are delivered.
        EXPECT_EQ(r.bitmaps[0].rows, (Rows{rgbRow({E, F, G, H}), rgbRow({A, B, C, D})}));
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(Blits, IndexedBitmapsAndTheirColours) {
    const Rgb8 red{255, 0, 0}, blue{0, 0, 255};
    // DIB_PAL_INDICES: no colour table; the pixels follow the header.
    Dib indices8;
    indices8.bmi = Body().dibInfoHeader(3, 1, 8).data();
    // Three pixels and one byte of padding, since DIB rows end on a multiple of four bytes; the
    // padding must not come out in the row.
    indices8.bits = {0, 128, 255, 0};
    Dib indices1;
    indices1.bmi = Body().dibInfoHeader(8, 1, 1).data();
    // The leftmost pixel is the highest bit, so 0xF0 is four pixels of index 1 and then four of
    // index 0; three bytes of padding follow.
    indices1.bits = {0xF0, 0, 0, 0};
    // Runs, an end of line, a delta right by one and up by one row, an end of bitmap.
    const Dib rle = dibRle8(4, 3, {red, blue}, {2, 1, 0, 0, 1, 0, 0, 2, 1, 1, 2, 1, 0, 1});
    Dib gapped = dib8(2, {red, blue}, {{1, 0}});
    // Puts 8 bytes between the colour table and the pixels, so a reader that took the bits from
    // right behind the table would get the wrong ones.
    gapped.gap = 8;

    struct Case {
        const char* name;
        u32 type;
        Body body;
        std::vector<std::pair<std::size_t, Rgb>> colours;  // entries checked
        Rows rows;
    };
    // The RLE stream sets two pixels of index 1 in the bottom row, ends the line, sets one pixel
    // of index 0, jumps from column 1 of row 1 to column 2 of row 2 and sets two pixels of index 1
    // there. Pixels it skips come out as index 0. The cut takes columns 1 and 2 of rows 1 and 2,
    // which are {0, 0} and {0, 1}; mirroring makes the second {1, 0}. One-bit rows stay packed,
    // eight pixels to a byte.
    const Case cases[] = {
        {"8-bit indices through a grey ramp", EMR_STRETCHDIBITS,
         stretchDIBitsBody(0, 0, 3, 1, 0, 0, 3, 1, &indices8, DIB_PAL_INDICES),
         {{0, Rgb{0, 0, 0}}, {128, Rgb{128, 128, 128}}, {255, Rgb{255, 255, 255}}}, {{0, 128, 255}}},
        {"1-bit indices in the text and background colours", EMR_BITBLT,
         bitBltBody(0, 0, 8, 1, SRCCOPY, 0, 0, &indices1, DIB_PAL_INDICES),
         {{0, Rgb{0, 0, 0}}, {1, Rgb{255, 255, 255}}}, {{0xF0}}},
        {"RLE8 with a delta", EMR_STRETCHDIBITS, stretchDIBitsBody(0, 0, 4, 3, 0, 0, 4, 3, &rle),
         {{0, Rgb{255, 0, 0}}, {1, Rgb{0, 0, 255}}}, {{1, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}}},
        {"RLE8 with a delta, cut and mirrored", EMR_STRETCHDIBITS, stretchDIBitsBody(2, 0, -2, 2, 1, 1, 2, 2, &rle),
         {}, {{0, 0}, {1, 0}}},
        {"pixels where offBits says", EMR_STRETCHDIBITS, stretchDIBitsBody(0, 0, 2, 1, 0, 0, 2, 1, &gapped),
         {{1, Rgb{0, 0, 255}}}, {{1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneHost host;
        Walked r = walk(host, oneRecord(c.type, c.body));
        EXPECT_EQ(r.failedCalls, 0u);
        ASSERT_EQ(r.bitmaps.size(), 1u);
        for (auto [i, rgb] : c.colours) {
            // Stops before an entry past the end of the table is read; a bitmap that arrived
            // without colours fails here.
            ASSERT_LT(i, r.bitmaps[0].colours.size());
            const Rgb got = r.bitmaps[0].colours[i];
            EXPECT_EQ(got.red, rgb.red) << i;
            EXPECT_EQ(got.green, rgb.green) << i;
            EXPECT_EQ(got.blue, rgb.blue) << i;
        }
        EXPECT_EQ(r.bitmaps[0].rows, c.rows);
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

// 3000 x 40 pixels of 24 bits: 360 000 bytes of rows, many times the read buffer.
TEST(Blits, BitmapsLargerThanTheReadBufferComeOutWhole) {
    constexpr int kWidth = 3000, kHeight = 40;
    std::vector<std::vector<Rgb8>> rows(kHeight, std::vector<Rgb8>(kWidth));
    for (int y = 0; y < kHeight; ++y) {
        // A pixel carries its own position, so a row that is shifted or swapped cannot match.
        // Column 1000 is 3 x 256 + 232 and gives red 232 and green 3; the row number is blue.
        for (int x = 0; x < kWidth; ++x) rows[std::size_t(y)][std::size_t(x)] = Rgb8{u8(x), u8(x >> 8), u8(y)};
    }
    const Dib big = dib24(kWidth, rows);
    struct Case {
        const char* name;
        i32 xSrc, ySrc, cxSrc, cySrc;  // DIB coordinates: ySrc from the bottom row
    };
    // The cut-out takes columns 1000 to 2499 and rows 10 to 29 counted from the bottom, so bytes
    // must be skipped before, between and after the rows used.
    const Case cases[] = {{"whole", 0, 0, kWidth, kHeight}, {"a cut-out", 1000, 10, 1500, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneHost host;
        Walked r = walk(host, oneRecord(EMR_STRETCHDIBITS, stretchDIBitsBody(0, 0, 100, 100, c.xSrc, c.ySrc, c.cxSrc,
                                                                          c.cySrc, &big)));
        ASSERT_EQ(r.bitmaps.size(), 1u);
        const Placed& p = r.bitmaps[0];
        // Guards the indexing below, which goes up to cySrc - 1.
        ASSERT_EQ(p.rows.size(), std::size_t(c.cySrc));
        for (int i = 0; i < c.cySrc; ++i) {
            // For the cut-out, row 0 pulled is 39 - 10 = 29 in the top-first order of the source
            // array, and the last is row 10.
            const int y = kHeight - 1 - (c.ySrc + i);  // rows come bottom first
            std::vector<u8> expected;
            for (int x = c.xSrc; x < c.xSrc + c.cxSrc; ++x) {
                const Rgb8& px = rows[std::size_t(y)][std::size_t(x)];
                expected.insert(expected.end(), {px.r, px.g, px.b});
            }
            ASSERT_EQ(p.rows[std::size_t(i)], expected) << "row " << i;
        }
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

// The record claims two rows of 4 pixels and holds one and a half; the comment behind it is
// full of 0xFF bytes, which must not show up in the rows.
TEST(Blits, ARecordShortOfItsPixelsDeliversWhatItHolds) {
    Dib cut = kPicture;
    // 12 bytes for the bottom row and 6 for the pixels A and B of the top one; the header still
    // claims both rows in full.
    cut.bits.resize(18);
    Body body = stretchDIBitsBody(0, 0, 4, 2, 0, 0, 4, 2, &cut);
    EmfWriter w;
    w.record(EMR_STRETCHDIBITS, body);
    w.record(EMR_GDICOMMENT, Body().u32(64).bytes(std::vector<u8>(64, 0xFF)));
    // Must still be drawn, which shows that reading resumes at the right record after the short
    // bitmap and the comment.
    w.boxRecord(EMR_RECTANGLE, 0, 0, 5, 5);
    StandaloneHost host;
    Walked r = walk(host, w.finish());
    ASSERT_EQ(r.bitmaps.size(), 1u);
    // The half row is delivered at its full 12 bytes, with zeros for the two pixels the record
    // does not hold.
    EXPECT_EQ(r.bitmaps[0].rows, (Rows{rgbRow({E, F, G, H}), {A.r, A.g, A.b, B.r, B.g, B.b, 0, 0, 0, 0, 0, 0}}));
    // linesOfType takes an Outcome, so the lines from walk are wrapped in one.
    EXPECT_EQ(linesOfType(Outcome{true, r.lines, 0, {}}, "GO_RECT").size(), 1u);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// Records that fail: an offBits beyond the record, a bitmap offset inside the fixed fields.
TEST(Blits, RecordsThatFail) {
    // A body with the u32 at one of its offsets replaced.
    auto patched = [](const Body& body, std::size_t at, u32 value) {
        std::vector<u8> d = body.data();
        // Writes the value lowest byte first, as the format stores it: 0xFFFF becomes FF FF 00 00.
        for (int i = 0; i < 4; ++i) d[at + std::size_t(i)] = u8(value >> (8 * i));
        return Body().bytes(d);
    };
    const Body picture = stretchDIBitsBody(0, 0, 4, 2, 0, 0, 4, 2, &kPicture);
    struct Case {
        const char* name;
        std::vector<u8> bytes;
    };
    // Positions in patched count from the start of the body, after the 8 bytes of type and size:
    // offBmi is at 40 and offBits at 48. The values stored there count from the start of the
    // record instead. The fixed fields take 72 bytes of body, so 71 zeros are one byte short.
    const Case cases[] = {
        {"offBits beyond the record", oneRecord(EMR_STRETCHDIBITS, patched(picture, 48, 0xFFFF))},
        {"stretchdibits offBmi inside the fixed fields", oneRecord(EMR_STRETCHDIBITS, patched(picture, 40, 20))},
        {"bitblt offBmi inside the fixed fields",
         oneRecord(EMR_BITBLT, bitBltBody(0, 0, 4, 2, SRCCOPY, 0, 0, nullptr, 0, 40))},
        {"a body shorter than the fixed fields", oneRecord(EMR_STRETCHDIBITS, Body().zeros(71))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneHost host;
        Walked r = walk(host, c.bytes);
        EXPECT_EQ(r.failedCalls, 1u);
        EXPECT_TRUE(r.bitmaps.empty());
        // The failure costs one record only: the walk goes on to the end object.
        EXPECT_EQ(r.lines.back(), "GO_END");
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

constexpr u32 BS_SOLID = 0;

TEST(Blits, WithoutASourceOnlyPatternsFill) {
    const std::string redFill =
        "GO_FILL_ATTR outlineStyle=1 outlineWidth=1 outlineColour=[0, 0, 0] outlined=1 fillCode=1 "
        "fillColour=[255, 0, 0] backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0";
    // The 40 x 30 box at (10, 20) spans y 20 to 50, which comes out as 950 - 20 = 930 and 950 - 50
    // = 900.
    const std::string box = "GO_POLYGON points=[[10, 930], [50, 930], [50, 900], [10, 900]]";
    const Dib brush = dib1(8, {0, 0, 0}, {255, 255, 255}, std::vector<std::vector<u8>>(8, {1, 0, 1, 0, 1, 0, 1, 0}));
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> write;
        std::vector<std::string> expected;  // the objects after the brush's own
    };
    // A BitBlt fill keeps the current outline, while the StretchBlt fill is expected without one.
    // The rectangle drawn after it must therefore bring the outlined attributes back, which is why
    // redFill appears again before GO_RECT. With a pattern brush SRCCOPY fills as well, with fill
    // code 3 and a pattern index in place of the red colour.
    const Case cases[] = {
        {"bitblt PATCOPY with a solid brush",
         [](EmfWriter& w) { w.record(EMR_BITBLT, bitBltBody(10, 20, 40, 30, PATCOPY, 0, 0, nullptr)); },
         {redFill, box}},
        {"bitblt WHITENESS draws nothing",
         [](EmfWriter& w) { w.record(EMR_BITBLT, bitBltBody(10, 20, 40, 30, WHITENESS, 0, 0, nullptr)); }, {}},
        {"stretchblt PATCOPY with a null outline",
         [](EmfWriter& w) {
             w.record(EMR_STRETCHBLT, stretchBltBody(10, 20, 40, 30, PATCOPY, 0, 0, 0, 0, nullptr));
             w.boxRecord(EMR_RECTANGLE, 0, 0, 5, 5);
         },
         {"GO_FILL_ATTR outlineStyle=0 outlineWidth=1 outlineColour=[255, 255, 255] outlined=0 fillCode=1 "
          "fillColour=[255, 0, 0] backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0",
          box, redFill, "GO_RECT left=0 top=950 right=5 bottom=945"}},
        {"bitblt SRCCOPY with a pattern brush",
         [&brush](EmfWriter& w) {
             Body all;
             all.bytes(brush.bmi).bytes(brush.bits);
             w.createPatternBrush(EMR_CREATEMONOBRUSH, 2, all, static_cast<std::uint32_t>(brush.bmi.size()));
             w.selectObject(2);
             w.record(EMR_BITBLT, bitBltBody(10, 20, 40, 30, SRCCOPY, 0, 0, nullptr));
         },
         {"GO_FILL_ATTR outlineStyle=1 outlineWidth=1 outlineColour=[0, 0, 0] outlined=1 fillCode=3 "
          "fillColour=[0, 0, 0] backgroundColour=[255, 255, 255] backgroundFlag=1 patternIndex=0 mixCode=0",
          box}},
        {"maskblt without a bitmap draws nothing",
         [](EmfWriter& w) { w.record(EMR_MASKBLT, maskBltBody(10, 20, 40, 30, 0, 0, nullptr)); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w;
        // The red brush is selected before the case writes its records, so it is the current one
        // unless the case selects another, as the pattern case does.
        w.createBrush(1, BS_SOLID, 255, 0, 0).selectObject(1);
        c.write(w);
        StandaloneHost host;
        Outcome o = runEmf(host, w.finish());
        EXPECT_EQ(o.failedCalls, 0u);
        std::vector<std::string> got;
        for (const std::string& line : o.objects) {
            // Finding the prefix at position 0 drops the pattern objects, and the end object goes
            // too; the order of the remaining lines is kept and compared.
            if (line.rfind("GO_PATTERN", 0) != 0 && line != "GO_END") got.push_back(line);
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

// A monochrome pattern brush of DIB_PAL_INDICES stores no colour table: its rows start right
// after the header, so the pattern is the one written, not two rows off.
TEST(Blits, PatternBrushOfIndicesReadsNoColourTable) {
    std::vector<u8> bits;
    // Each row has a different single bit set, from 0x01 to 0x80, so reading from the wrong row
    // changes the pattern. Three bytes pad it to four.
    for (int y = 0; y < 8; ++y) bits.insert(bits.end(), {u8(1 << y), 0, 0, 0});
    Body dib = Body().dibInfoHeader(8, 8, 1);
    dib.bytes(bits);
    // The two colours take 8 bytes, as much as two rows of bits.
    Body withTable = Body().dibInfoHeader(8, 8, 1).colour(0, 0, 0).colour(255, 255, 255).bytes(bits);
    auto patternLine = [](const Body& d, u32 usage) {
        EmfWriter w;
        Body body;
        const u32 bmiBytes = u32(d.size()) - 32;  // the 8 rows of bits are 32 bytes
        // The fields are the handle, the usage, then offset and size of the header part and of the
        // bits. Six fields of 4 bytes behind the 8 byte record header make the header part start
        // at 32. Without a table it is 72 - 32 = 40 bytes long and the bits start at 72; with one,
        // 48 and 80.
        body.u32(2).u32(usage).u32(32).u32(bmiBytes).u32(32 + bmiBytes).u32(32);
        body.bytes(d.data());
        w.record(EMR_CREATEMONOBRUSH, body).selectObject(2);
        StandaloneHost host;
        Outcome o = runEmf(host, w.finish());
        EXPECT_TRUE(host.clean()) << host.accountingReport();
        std::vector<std::string> lines = linesOfType(o, "GO_PATTERN");
        return lines.empty() ? std::string() : lines[0];
    };
    const std::string indices = patternLine(dib, DIB_PAL_INDICES);
    // Without this check two missing patterns, both returned as empty strings, would compare
    // equal.
    ASSERT_FALSE(indices.empty());
    EXPECT_EQ(indices, patternLine(withTable, 0));
}

// Some writers store fewer colour entries than an 8-bit table holds and leave biClrUsed 0;
// offBits shows how many there are, and the bitmap draws from them as from a table that says so.
TEST(Blits, AColourTableShorterThanItsBitCountsIsWhatThereIs) {
    const Dib said = dib8(2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{0, 1}, {2, 0}});
    // A copy with the same three entries stored, so the pixels stay at the same offset and only
    // the count in the header differs.
    Dib unsaid = said;
    for (int k = 32; k < 36; ++k) unsaid.bmi[static_cast<std::size_t>(k)] = 0;  // biClrUsed 0
    const Lines expected = traceOf(oneRecord(EMR_STRETCHDIBITS, stretchDIBitsBody(10, 20, 20, 20, 0, 0, 2, 2, &said)));
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[0].rfind("GO_BITMAP", 0), 0u) << expected[0];
    // Compares the complete trace, so placement, colours and pixels must agree with those of the
    // table that states its size.
    EXPECT_EQ(traceOf(oneRecord(EMR_STRETCHDIBITS, stretchDIBitsBody(10, 20, 20, 20, 0, 0, 2, 2, &unsaid))), expected);
}

// A bitmap stored as a PNG or JPEG file goes to a host granted encoded images as stored, placed
// by the destination; a host without them gets what it got before: a record that fails.
TEST(Blits, APictureStoredAsPngOrJpegIsHandedOnAsStored) {
    // 32 bytes: the 8 byte signature, the start of an IHDR chunk saying 4 x 2 pixels, and zeros.
    // The stored file is never decoded here, so it need not be complete.
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                        0, 0, 0, 4, 0, 0, 0, 2, 8, 2, 0, 0, 0, 0, 0, 0};
    // 5 is BI_PNG and 4 is BI_JPEG. Both rounds carry the same bytes, so the format reported has
    // to come from the header's compression value.
    for (const u32 compression : {5u, 4u}) {
        Dib encoded;
        // The negative height marks a top-down bitmap; the object is expected to report the height
        // as 2.
        encoded.bmi = Body().dibInfoHeader(4, -2, 0, compression).data();
        const auto size = static_cast<std::uint32_t>(png.size());
        // Bytes 20 to 23 of the header are biSizeImage, written lowest byte first; here it is 32,
        // the byteCount expected below.
        for (int k = 0; k < 4; ++k) encoded.bmi[static_cast<std::size_t>(20 + k)] = static_cast<std::uint8_t>(size >> (8 * k));
        encoded.bits = png;
        const std::vector<u8> bytes = oneRecord(EMR_STRETCHDIBITS, stretchDIBitsBody(10, 20, 40, 20, 1, 0, 3, 2, &encoded));
        const Lines lines = traceOf(bytes, EMFSRC_EXT_ENCODED_IMAGES);
        ASSERT_EQ(lines.size(), 2u) << compression;
        // The corners are the destination's upper left, upper right and lower left: logical y 20
        // and 40 become 930 and 910. The source rectangle is passed on uncut and unscaled.
        const std::string expected = "GO_ENCODED_IMAGE corners=[[10, 930], [50, 930], [10, 910]] format=" +
                                     std::to_string(compression == 5 ? 1 : 2) +
                                     " width=4 height=2 source=[1, 0, 3, 2] byteCount=32";
        // The checksum at the end of the line is cut off, so only placement, format and sizes are
        // compared.
        EXPECT_EQ(lines[0].substr(0, lines[0].find(" bytesChecksum")), expected) << compression;
        EXPECT_EQ(traceOf(bytes)[0], "null") << compression;
    }
}

}  // namespace
}  // namespace emfsrc::test
