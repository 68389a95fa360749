// DIB conversion: the bitmap fields readDib sets, the rows of every kind, RLE escapes, padding, rejections.
#include <gtest/gtest.h>

#include "module/bitmaps/bitmaps.h"
#include "module/record/record.h"
#include "standalone/reader.h"
#include "tests/support/reader_internals.h"
#include "tests/bitmaps/dib_harness.h"
#include "tests/support/emf_writer.h"

namespace emfsrc::test {
namespace {

using Rows = std::vector<std::vector<u8>>;
using Results = std::vector<i32>;

// Colour-table entries as stored: blue, green, red, reserved.
Body& quads(Body& b, std::initializer_list<Rgb> entries) {
    // Each entry takes four bytes and the fourth is written as 0, so two entries add 8 bytes to
    // the body.
    for (const Rgb& e : entries) b.u8(e.blue).u8(e.green).u8(e.red).u8(0);
    // Handing back the same Body lets a test append the pixel bytes in the same chain as the
    // table.
    return b;
}

// The fields a case expects from readDib, in the order the braces in the cases give them. The
// height is a magnitude: a DIB stored with height -2 is expected as 2, with rowOrder 1 in place of
// 0. bytesPerRow counts the delivered row, not the stored one, so a 24-bit row of two pixels is 6
// here although the DIB stores 8.
struct Layout {
    i32 width, height;
    u32 bitsPerPixel, bytesPerRow, rowOrder, pixelKind;
};

// Each case builds a DIB by hand, runs it through runDib on a host of its own, and compares the
// fields, the result of each row call and the row bytes. A new format needs a Body and one entry
// in the table.
TEST(Dib, RowsOfEveryKind) {
    struct Case {
        const char* name;
        Body dib;
        Layout layout;
        Results results;
        Rows rows;
        bool pad = false;
        u32 bitsOffset = 0;
        bool refused = false;
    };
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    Body bottomUp24;
    // Two pixels take 6 bytes and a stored row is filled up to a multiple of four, hence the two
    // zeros. Red and blue change places on the way out: stored 1, 2, 3 is delivered as 3, 2, 1.
    bottomUp24.dibInfoHeader(2, 2, 24).bytes({1, 2, 3, 4, 5, 6, 0, 0}).bytes({7, 8, 9, 10, 11, 12, 0, 0});
    Body topDown24;
    // The bytes equal those of the bottom-up picture and only the sign of the height differs. The
    // rows are expected in stored order both times, so rowOrder alone tells the two apart.
    topDown24.dibInfoHeader(2, -2, 24).bytes({1, 2, 3, 4, 5, 6, 0, 0}).bytes({7, 8, 9, 10, 11, 12, 0, 0});
    Body mono;
    // Ten pixels use two bytes of each four-byte row. With padding to 16 x 8, the six spare bits
    // take the index of white, here 1: 0xC0 becomes 0xFF, 0x40 becomes 0x7F and 0 becomes 0x3F.
    // The five added rows are all 0xFF.
    quads(mono.dibInfoHeader(10, 3, 1), {black, white}).bytes({0xAA, 0xC0, 0, 0, 0x55, 0x40, 0, 0, 0, 0, 0, 0});
    Body monoWhiteFirst;
    // White is index 0 here, so padding has to clear the spare bits that the stored rows have set:
    // 0xFF becomes 0xC0 and 0x7F becomes 0x40. The added rows are all 0.
    quads(monoWhiteFirst.dibInfoHeader(10, 3, 1), {white, black})
        .bytes({0xAA, 0xFF, 0, 0, 0x55, 0x7F, 0, 0, 0, 0, 0, 0});
    Body nibbles;
    // With no colour count in the header a 4-bit DIB has a full table, 16 entries of four bytes,
    // which are the 64 zeros. The row holds the pixels 1, 2 and 3, and the last nibble is spare.
    nibbles.dibInfoHeader(3, 1, 4).zeros(64).bytes({0x12, 0x30, 0, 0});
    Body indexed;
    // The header states 16 colours, so only 64 table bytes precede the pixels instead of 1024.
    // Reading a full table here would swallow the row.
    indexed.dibInfoHeader(3, 1, 8, 0, 16).zeros(64).bytes({1, 2, 3, 0});
    Body core;
    // A core header is 12 bytes long and its colour entries have three bytes, without a reserved
    // one. 0xA0 holds the pixels 1, 0, 1 in its top bits.
    core.dibCoreHeader(3, 1, 1).bytes({0, 0, 0, 255, 255, 255}).bytes({0xA0, 0, 0, 0});
    Body rgb555;
    // The three masks follow the 40-byte header as 12 extra bytes. Five set bits must widen to the
    // full 255, not to 248, so 0x7C00 comes out as 255, 0, 0.
    rgb555.dibInfoHeader(2, 1, 16, 3).u32(0x7C00).u32(0x03E0).u32(0x001F).u16(0x7C00).u16(0x03E0);
    Body rgb565;
    rgb565.dibInfoHeader(3, 1, 16, 3).u32(0xF800).u32(0x07E0).u32(0x001F);
    // Three pixels are 6 bytes, so a zero word fills the row up to 8.
    rgb565.u16(0xF800).u16(0x07E0).u16(0x001F).u16(0);
    Body plain16;  // BI_RGB: the 5-5-5 layout
    plain16.dibInfoHeader(2, 1, 16).u16(0x7C00).u16(0x001F);
    Body plain32;
    // The fourth byte of each pixel is dropped: 10, 20, 30, 0 is delivered as the three bytes 30,
    // 20, 10.
    plain32.dibInfoHeader(1, 1, 32).bytes({10, 20, 30, 0});
    Body fields32;
    // These masks describe the same byte order as a 32-bit DIB without masks, so both cases expect
    // the same row.
    fields32.dibInfoHeader(1, 1, 32, 3).u32(0xFF0000).u32(0xFF00).u32(0xFF).bytes({10, 20, 30, 0});
    // Headers of 52 bytes and more carry the masks themselves: no 12 bytes follow them.
    Body v4;
    // The eleven fields up to here make 40 bytes, and the three masks on the next line bring the
    // header to 52.
    v4.u32(108).i32(2).i32(1).u16(1).u16(16).u32(3).u32(0).i32(0).i32(0).u32(0).u32(0);
    // The zeros fill the header up to its stated 108 bytes. The pixels start right after it, so a
    // reader that skipped another 12 bytes for masks would miss them.
    v4.u32(0xF800).u32(0x07E0).u32(0x001F).zeros(108 - 52).u16(0xF800).u16(0x07E0);
    Body v5;
    v5.u32(124).i32(2).i32(1).u16(1).u16(16).u32(3).u32(0).i32(0).i32(0).u32(0).u32(0);
    v5.u32(0x7C00).u32(0x03E0).u32(0x001F).zeros(124 - 52).u16(0x7C00).u16(0x03E0);
    Body cutShort24;  // a row and a half of three
    // The second row has 3 of its 8 stored bytes and the third has none. What is there is still
    // converted, giving 9, 8, 7, 0, 0, 0, and the last row is all zeros.
    cutShort24.dibInfoHeader(2, 3, 24).bytes({1, 2, 3, 4, 5, 6, 0, 0}).bytes({7, 8, 9});
    Body cutShort16;
    // The second row ends in the middle of a pixel. Its first word 0x001F gives blue, while the
    // lone byte 0x1F must not count as a pixel: the expected bytes after the first pixel are all
    // 0.
    cutShort16.dibInfoHeader(3, 2, 16).u16(0x7C00).u16(0x7C00).u16(0x7C00).u16(0).bytes({0x1F, 0, 0x1F});
    Body gap;  // the pixels start four bytes after the header, as offBits says
    // The case passes an offset of 44, the 40 header bytes plus this gap. If the gap were not
    // skipped, the pixel would come out as 9, 9, 9.
    gap.dibInfoHeader(1, 1, 24).bytes({9, 9, 9, 9}).bytes({1, 2, 3, 0});
    Body direct;
    // Two cases share this DIB. An offset of 20 points into the header and is ignored, so the
    // pixels are read right behind the header; an offset of 1000 lies past the 44 bytes and the
    // bitmap is refused.
    direct.dibInfoHeader(1, 1, 24).bytes({1, 2, 3, 0});
    // Run-length encoded rows behind a colour table of two entries.
    auto rle = [](i32 width, i32 height, u16 bitCount, std::vector<u8> data) {
        Body b;
        // Compression 1 goes with 8 bits and 2 with 4 bits; other pairings are refused, as
        // RejectedBitmaps checks. The colour count of 2 accounts for the 8 zeros before the
        // encoded data.
        b.dibInfoHeader(width, height, bitCount, bitCount == 8 ? 1 : 2, 2).zeros(8).bytes(data);
        return b;
    };

    // The last three values of an entry are the padding option, the pixel offset and whether
    // refusal is expected. As an example of the RLE data, 1 5, 0 2 2 1, 1 6 at width 4 writes 5 at
    // column 0, moves from column 1 to column 3 one row up, and writes 6 there: rows 5 0 0 0 and 0
    // 0 0 6. In RLE4 an absolute run of 5 nibbles fills three bytes and is followed by a padding
    // byte, so the next run begins at the low nibble of the third output byte.
    const Case cases[] = {
        {"24-bit bottom-up", bottomUp24, {2, 2, 24, 6, 0, 4}, {1, 0, -1, -1},
         {{3, 2, 1, 6, 5, 4}, {9, 8, 7, 12, 11, 10}}},
        {"24-bit top-down", topDown24, {2, 2, 24, 6, 1, 4}, {1, 0, -1, -1},
         {{3, 2, 1, 6, 5, 4}, {9, 8, 7, 12, 11, 10}}},
        {"1-bit padded to 16 x 8", mono, {16, 8, 1, 2, 0, 3}, {7, 6, 5, 4, 3, 2, 1, 0, -1, -1},
         {{0xAA, 0xFF}, {0x55, 0x7F}, {0, 0x3F}, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}},
         true},
        {"1-bit unpadded", mono, {10, 3, 1, 2, 0, 3}, {2, 1, 0, -1, -1}, {{0xAA, 0xC0}, {0x55, 0x40}, {0, 0}}},
        {"1-bit padded, white first", monoWhiteFirst, {16, 8, 1, 2, 0, 3}, {7, 6, 5, 4, 3, 2, 1, 0, -1, -1},
         {{0xAA, 0xC0}, {0x55, 0x40}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, true},
        {"4-bit", nibbles, {3, 1, 4, 2, 0, 1}, {0, -1, -1}, {{0x12, 0x30}}},
        {"8-bit with 16 colours", indexed, {3, 1, 8, 3, 0, 1}, {0, -1, -1}, {{1, 2, 3}}},
        {"core header", core, {3, 1, 1, 1, 0, 3}, {0, -1, -1}, {{0xA0}}},
        {"16-bit 5-5-5 masks", rgb555, {2, 1, 24, 6, 0, 4}, {0, -1, -1}, {{255, 0, 0, 0, 255, 0}}},
        {"16-bit 5-6-5 masks", rgb565, {3, 1, 24, 9, 0, 4}, {0, -1, -1}, {{255, 0, 0, 0, 255, 0, 0, 0, 255}}},
        {"16-bit BI_RGB", plain16, {2, 1, 24, 6, 0, 4}, {0, -1, -1}, {{255, 0, 0, 0, 0, 255}}},
        {"32-bit BI_RGB", plain32, {1, 1, 24, 3, 0, 4}, {0, -1, -1}, {{30, 20, 10}}},
        {"32-bit bitfields", fields32, {1, 1, 24, 3, 0, 4}, {0, -1, -1}, {{30, 20, 10}}},
        {"V4 header with 5-6-5 masks", v4, {2, 1, 24, 6, 0, 4}, {0, -1, -1}, {{255, 0, 0, 0, 255, 0}}},
        {"V5 header with 5-5-5 masks", v5, {2, 1, 24, 6, 0, 4}, {0, -1, -1}, {{255, 0, 0, 0, 255, 0}}},
        {"rows the record lacks stay zero", cutShort24, {2, 3, 24, 6, 0, 4}, {2, 1, 0, -1, -1},
         {{3, 2, 1, 6, 5, 4}, {9, 8, 7, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
        {"16-bit row cut short", cutShort16, {3, 2, 24, 9, 0, 4}, {1, 0, -1, -1},
         {{255, 0, 0, 255, 0, 0, 255, 0, 0}, {0, 0, 255, 0, 0, 0, 0, 0, 0}}},
        {"gap before the pixels", gap, {1, 1, 24, 3, 0, 4}, {0, -1, -1}, {{3, 2, 1}}, false, 44},
        {"offBits behind the header is not followed", direct, {1, 1, 24, 3, 0, 4}, {0, -1, -1}, {{3, 2, 1}}, false,
         20},
        {"offBits beyond the record refuses the bitmap", direct, {}, {}, {}, false, 1000, true},
        {"RLE8 encoded run, end of line", rle(6, 2, 8, {3, 5, 0, 0, 0, 3, 7, 8, 9, 0, 2, 4, 0, 1}),
         {6, 2, 8, 6, 0, 1}, {1, 0, -1, -1}, {{5, 5, 5, 0, 0, 0}, {7, 8, 9, 4, 4, 0}}},
        {"RLE8 runs past the row end are clipped", rle(4, 1, 8, {10, 1, 0, 3, 2, 3, 4, 0, 0, 0}),
         {4, 1, 8, 4, 0, 1}, {0, -1, -1}, {{1, 1, 1, 1}}},
        {"RLE8 absolute run past the row end is clipped", rle(4, 1, 8, {1, 9, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0}),
         {4, 1, 8, 4, 0, 1}, {0, -1, -1}, {{9, 1, 2, 3}}},
        {"RLE8 delta right and up a row", rle(4, 3, 8, {1, 5, 0, 2, 2, 1, 1, 6, 0, 0, 2, 7, 0, 1}),
         {4, 3, 8, 4, 0, 1}, {2, 1, 0, -1, -1}, {{5, 0, 0, 0}, {0, 0, 0, 6}, {7, 7, 0, 0}}},
        {"RLE8 delta over a whole row", rle(4, 3, 8, {1, 5, 0, 2, 1, 2, 1, 6, 0, 1}),
         {4, 3, 8, 4, 0, 1}, {2, 1, 0, -1, -1}, {{5, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 6, 0}}},
        {"RLE8 delta within the row", rle(4, 1, 8, {1, 5, 0, 2, 2, 0, 1, 6, 0, 0}),
         {4, 1, 8, 4, 0, 1}, {0, -1, -1}, {{5, 0, 0, 6}}},
        {"RLE8 delta past the row end", rle(2, 2, 8, {1, 5, 0, 2, 9, 0, 1, 6, 0, 0, 1, 7}),
         {2, 2, 8, 2, 0, 1}, {1, 0, -1, -1}, {{5, 0}, {7, 0}}},
        {"RLE8 end of bitmap", rle(2, 3, 8, {2, 6, 0, 1, 2, 7, 0, 0}),
         {2, 3, 8, 2, 0, 1}, {2, -1, -1}, {{6, 6}}},
        {"RLE8 record ends inside a row", rle(4, 2, 8, {2, 9}),
         {4, 2, 8, 4, 0, 1}, {1, 0, -1, -1}, {{9, 9, 0, 0}, {0, 0, 0, 0}}},
        {"RLE8 absolute run cut by the record", rle(4, 1, 8, {0, 4, 1, 2}),
         {4, 1, 8, 4, 0, 1}, {0, -1, -1}, {{1, 2, 0, 0}}},
        {"RLE4 runs alternate nibbles and go on across runs", rle(5, 1, 4, {3, 0x12, 0, 3, 0x34, 0x50, 0, 0}),
         {5, 1, 4, 3, 0, 1}, {0, -1, -1}, {{0x12, 0x13, 0x40}}},
        {"RLE4 odd absolute run is padded, a run starts in a low nibble",
         rle(6, 1, 4, {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x70, 0, 0}),
         {6, 1, 4, 3, 0, 1}, {0, -1, -1}, {{0x12, 0x34, 0x57}}},
        {"RLE4 run past the row end is clipped", rle(3, 1, 4, {9, 0xAB, 0, 0}),
         {3, 1, 4, 2, 0, 1}, {0, -1, -1}, {{0xAB, 0xA0}}},
        {"RLE4 delta right and up a row", rle(4, 2, 4, {2, 0x12, 0, 2, 1, 1, 1, 0x30, 0, 1}),
         {4, 2, 4, 2, 0, 1}, {1, 0, -1, -1}, {{0x12, 0x00}, {0x00, 0x03}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case keeps the accounting of one bitmap from hiding or blaming
        // another.
        StandaloneHost host;
        DibOptions options;
        options.padMonochrome = c.pad;
        options.bitsOffset = c.bitsOffset;
        DibRun run = runDib(host, c.dib.data(), options);
        // Checked ahead of the refusal branch, so that a refused bitmap must leave the accounts
        // balanced too.
        EXPECT_TRUE(host.clean()) << host.accountingReport();
        if (c.refused) {
            EXPECT_FALSE(run.taken);
            // A refused bitmap has no layout or rows to compare; its entry leaves them empty.
            continue;
        }
        // A failure here leaves the whole test, so the remaining cases do not run. The fields
        // below mean nothing when the bitmap was not taken.
        ASSERT_TRUE(run.taken);
        EXPECT_EQ(run.fields.width, c.layout.width);
        EXPECT_EQ(run.fields.height, c.layout.height);
        EXPECT_EQ(run.fields.bitsPerPixel, c.layout.bitsPerPixel);
        EXPECT_EQ(run.fields.bytesPerRow, c.layout.bytesPerRow);
        EXPECT_EQ(run.fields.rowOrder, c.layout.rowOrder);
        EXPECT_EQ(run.fields.pixelKind, c.layout.pixelKind);
        // A colour table must be present exactly when the rows hold indices. 16- and 32-bit pixels
        // are delivered as 24-bit colours and so have none.
        EXPECT_EQ(run.fields.colours == nullptr, c.layout.bitsPerPixel == 24);
        // A row call returns how many rows are still to come, so a bitmap of height 2 gives 1,
        // then 0. After that come two -1 results, which shows that the end stays the end when the
        // function is called again. An RLE end-of-bitmap code can bring -1 early: with height 3
        // the results are 2, -1, -1.
        EXPECT_EQ(run.results, c.results);
        EXPECT_EQ(run.rows, c.rows);
        EXPECT_TRUE(run.withinRecord);
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

// Checks how many bytes the header and table use up and how many entries reach the host. The two
// differ when the stored count does not match the bit count: the table is 256 entries for 8 bits,
// however many are stored.
TEST(Dib, ColourTables) {
    struct Case {
        const char* name;
        Body dib;
        std::size_t headerBytes;  // header and colour table consumed by readDib
        std::size_t entries;
        std::vector<std::pair<std::size_t, Rgb>> expected;
    };
    Body sixteenOf256;
    sixteenOf256.dibInfoHeader(1, 1, 8, 0, 16);
    // Entry i is stored with blue i and red 100, so entry 15 must read back as red 100, green 0,
    // blue 15. Entries 16 to 255 are not stored and are expected to be black.
    for (u8 i = 0; i < 16; ++i) sixteenOf256.u8(i).u8(0).u8(100).u8(0);
    sixteenOf256.bytes({0, 0, 0, 0});
    Body moreThan256;
    // All 1200 table bytes must be passed over although only 256 entries are kept; otherwise the
    // pixels would be read from the surplus 44 entries.
    moreThan256.dibInfoHeader(1, 1, 8, 0, 300).zeros(300 * 4).bytes({0, 0, 0, 0});
    Body coreMono;
    // Two entries of three bytes after a 12-byte header make the 18 bytes expected. Stored 1, 2, 3
    // is blue, green, red, so the entry reads back as red 3, green 2, blue 1.
    coreMono.dibCoreHeader(1, 1, 1).bytes({1, 2, 3, 4, 5, 6}).bytes({0, 0, 0, 0});
    const Case cases[] = {
        {"biClrUsed 16 of 256", sixteenOf256, 40 + 64, 256,
         {{0, {100, 0, 0}}, {15, {100, 0, 15}}, {16, {0, 0, 0}}, {255, {0, 0, 0}}}},
        {"more entries stored than the bit count takes", moreThan256, 40 + 1200, 256, {{255, {0, 0, 0}}}},
        {"core entries of three bytes", coreMono, 12 + 6, 2, {{0, {3, 2, 1}}, {1, {6, 5, 4}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneHost host;
        DibRun run = runDib(host, c.dib.data());
        ASSERT_TRUE(run.taken);
        EXPECT_EQ(run.headerBytes, c.headerBytes);
        // The size has to match before the loop below indexes the table, as entry 255 is among
        // those looked up.
        ASSERT_EQ(run.colours.size(), c.entries);
        for (auto& [i, rgb] : c.expected) {
            EXPECT_EQ(run.colours[i].red, rgb.red) << i;
            EXPECT_EQ(run.colours[i].green, rgb.green) << i;
            EXPECT_EQ(run.colours[i].blue, rgb.blue) << i;
        }
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

// Each DIB here must be refused without a read past its end and without anything left on the host.
// Most entries state one bad field or one missing stretch of bytes.
TEST(Dib, RejectedBitmaps) {
    struct Case {
        const char* name;
        Body dib;
    };
    // The defaults describe a plain uncompressed DIB, so a case spells out only the arguments up
    // to the one it breaks.
    auto info = [](i32 w, i32 h, u16 bits, u32 compression = 0, u32 clrUsed = 0, u32 size = 40) {
        Body b;
        b.dibInfoHeader(w, h, bits, compression, clrUsed, size);
        return b;
    };
    // The count covers whatever should follow the header, so it includes table or mask bytes where
    // the format has them. The cut-short cases give less on purpose: 40 bytes for a table of 64,
    // and 8 for masks of 12.
    auto withPixels = [](Body b, std::size_t n) { return b.zeros(n); };
    Body truncatedCore;
    // Only 8 of the 12 bytes the header claims are there.
    truncatedCore.u32(12).u16(1).u16(1);
    Body shortHeader = info(4, 4, 24, 0, 0, 40);
    // Keeps the first 30 of the 40 header bytes, so the size field still promises more than the
    // record holds.
    shortHeader = Body().bytes(std::vector<u8>(shortHeader.data().begin(), shortHeader.data().begin() + 30));
    // Some values are chosen for their arithmetic. INT32_MIN cannot be negated in 32 bits. A
    // colour count of 0x40000000 times four bytes is 2^32, which wraps to 0 in 32 bits and would
    // pass for an empty table. A 24-bit row of 10922 pixels is 32766 bytes, rounded up to 32768.
    const Case cases[] = {
        {"width 0", withPixels(info(0, 1, 24), 4)},
        {"negative width", withPixels(info(-3, 1, 24), 12)},
        {"height without a magnitude", withPixels(info(1, INT32_MIN, 24), 4)},
        {"2 bits per pixel", withPixels(info(1, 1, 2), 20)},
        {"0 bits per pixel", withPixels(info(1, 1, 0), 4)},
        {"64 bits per pixel", withPixels(info(1, 1, 64), 8)},
        {"BI_JPEG", withPixels(info(1, 1, 24, 4), 4)},
        {"BI_PNG", withPixels(info(1, 1, 24, 5), 4)},
        {"BI_ALPHABITFIELDS", withPixels(info(1, 1, 32, 6), 20)},
        {"1-bit RLE8", withPixels(info(8, 1, 1, 1), 12)},
        {"8-bit RLE4", withPixels(info(8, 1, 8, 2, 1), 12)},
        {"4-bit RLE8", withPixels(info(8, 1, 4, 1, 1), 12)},
        {"16-bit RLE8", withPixels(info(8, 1, 16, 1), 20)},
        {"24-bit bitfields", withPixels(info(1, 1, 24, 3), 16)},
        {"header of 20 bytes", withPixels(info(1, 1, 24, 0, 0, 20), 24)},
        {"header of 0 bytes", withPixels(info(1, 1, 24, 0, 0, 0), 44)},
        {"header longer than the record", Body().u32(200).i32(1).i32(1).u16(1).u16(24).zeros(28)},
        {"core header cut short", truncatedCore},
        {"info header cut short", shortHeader},
        {"colour table cut short", withPixels(info(1, 1, 8, 0, 16), 40)},
        {"masks cut short", withPixels(info(1, 1, 16, 3), 8)},
        {"stored row longer than the read buffer", withPixels(info(10922, 1, 24), 64)},
        {"huge colour count", withPixels(info(1, 1, 8, 0, 0x40000000), 64)},
        {"empty record", Body()},
        {"three bytes", Body().bytes({40, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneHost host;
        DibRun run = runDib(host, c.dib.data());
        EXPECT_FALSE(run.taken);
        // Refusal alone is not enough: the decision must be reached without reading beyond the
        // record.
        EXPECT_TRUE(run.withinRecord);
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
    // The widest rows that still fit the read buffer are taken (with their pixels, which the
    // pixel allowance of a record wants).
    StandaloneHost host;
    // 10921 pixels are 32763 bytes, stored as 32764. One pixel more makes the 32768 refused above,
    // so the two cases sit on either side of the limit.
    EXPECT_TRUE(runDib(host, withPixels(info(10921, 1, 24), 32764).data()).taken);
    // The 4 extra bytes are the single colour-table entry. At 8 bits the stored row is as long as
    // the width, 32764.
    EXPECT_TRUE(runDib(host, withPixels(info(32764, 1, 8, 0, 1), 4 + 32764).data()).taken);
    // One pixel more rounds the stored row up to 32768, which no longer fits.
    EXPECT_FALSE(runDib(host, withPixels(info(32765, 1, 8, 0, 1), 4 + 32768).data()).taken);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// The end of the buffer and the end of the record differ here, and the row function has to respect
// the nearer one.
TEST(Dib, ReaderStopsAtTheRecordEndBeforeTheBufferEnd) {
    // The record ends after the first row; the bytes behind it belong to the next record.
    Body dib;
    dib.dibInfoHeader(1, 2, 24).bytes({1, 2, 3, 0}).bytes({4, 5, 6, 0});
    StandaloneHost host;
    DibOptions options;
    // The body is 48 bytes, 40 of header and two rows of 4, so the record ends at 44, just before
    // the second row.
    options.recordLength = dib.size() - 4;
    DibRun run = runDib(host, dib.data(), options);
    ASSERT_TRUE(run.taken);
    // Had the reader gone on into the following bytes, the second row would be 6, 5, 4 instead of
    // zeros.
    EXPECT_EQ(run.rows, (Rows{{3, 2, 1}, {0, 0, 0}}));
    EXPECT_TRUE(run.withinRecord);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(Dib, FailedColourTableLeavesNothing) {
    Body dib;
    quads(dib.dibInfoHeader(8, 1, 1), {{0, 0, 0}, {255, 255, 255}}).bytes({0xF0, 0, 0, 0});
    StandaloneHost host;
    // The DIB is valid, so the refusal below can only come from the host failing to make the
    // table.
    host.failNthCall(HostOp::CreateColourTable, 1);
    EXPECT_FALSE(runDib(host, dib.data()).taken);
    // One call means that readDib gives up at the first failure and does not try again.
    EXPECT_EQ(host.calls(HostOp::CreateColourTable), 1u);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// A bitmap whose record is longer than the read buffer: each row call refills it from the
// stream as it goes.
TEST(Dib, RowsOfALongRecordComeThroughRefills) {
    // 1000 pixels of three bytes are 3000, already a multiple of four, so the rows need no
    // padding. Thirty of them make 90000 bytes.
    constexpr i32 kWidth = 1000, kHeight = 30;
    Body dib;
    dib.dibInfoHeader(kWidth, kHeight, 24);
    for (i32 r = 0; r < kHeight; ++r) {
        // Blue counts the column, green the row, and red is constant, so a row that is shifted,
        // repeated or skipped at a refill shows in the comparison below. The column wraps at 256.
        for (i32 x = 0; x < kWidth; ++x) dib.u8(static_cast<u8>(x)).u8(static_cast<u8>(r)).u8(7);
    }
    EmfWriter writer;
    // The comment record merely carries the DIB. Its body begins with a four-byte length, which
    // has to be skipped before readDib sees the header.
    writer.record(EMR_GDICOMMENT, Body().u32(static_cast<u32>(dib.size())).bytes(dib.data()));
    StandaloneHost host;
    {
        // The inner block ends the reader's life before the host's accounts are checked at the end
        // of the test.
        auto reader = Reader::openBuffer(host, writer.finish(), nullptr);
        ASSERT_TRUE(reader);
        EmfSource* s = ReaderInternals::source(*reader);
        ASSERT_EQ(readRecordHeader(s), 1u);
        ASSERT_EQ(s->cursor.recordType, static_cast<u32>(EMR_GDICOMMENT));
        // Guards the point of the test: a record that fits one chunk would pass without any
        // refill.
        ASSERT_GT(s->cursor.recordRemaining, kReadChunk);
        // Skips the length field, so that the cursor stands at the DIB header.
        consumeBody(s, 4);
        HostServices* services = host.services();
        // readDib fills in the fields of an existing bitmap object. The test creates that object
        // itself and therefore also destroys it.
        GraphicObject* object = services->createObject(services, GO_BITMAP);
        GoBitmapFields* fields = &payloadAs<GoBitmap>(object)->bitmap;
        DibDescriptor descriptor{};
        ASSERT_EQ(readDib(s, fields, &descriptor), 1u);
        std::vector<u8> row(fields->bytesPerRow);
        for (i32 r = 0; r < kHeight; ++r) {
            // The result counts the rows left, from 29 for the first row down to 0 for the last.
            ASSERT_EQ(fields->rowFunction(fields, row.data()), kHeight - r - 1);
            for (i32 x = 0; x < kWidth; ++x) {
                // Delivered order is red, green, blue, so the constant 7 comes first although it
                // was written last.
                ASSERT_EQ(row[static_cast<std::size_t>(3 * x)], 7);
                ASSERT_EQ(row[static_cast<std::size_t>(3 * x + 1)], static_cast<u8>(r));
                ASSERT_EQ(row[static_cast<std::size_t>(3 * x + 2)], static_cast<u8>(x));
            }
        }
        EXPECT_EQ(fields->rowFunction(fields, row.data()), -1);
        // Every byte of the record has been used once the rows are through, with none left for the
        // next record to trip over.
        EXPECT_EQ(s->cursor.recordRemaining, 0u);
        // The object goes before the reader does, as its row function works from the reader's
        // source.
        services->destroyObject(services, object);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// A file that ends inside a record must still deliver the promised number of rows, with zeros for
// those that have no data.
TEST(Dib, RowsOfACutOffFileAreZero) {
    // The record claims 40 rows of 3000 bytes; the file ends after 12 of them.
    Body body;
    // The leading zero stands in the place of the comment's length field, which the test skips
    // without looking at it.
    body.u32(0).dibInfoHeader(1000, 40, 24);
    for (std::size_t i = 0; i < 3000 * 12; ++i) body.u8(1);
    EmfWriter writer;
    // The stated size covers the 8-byte record header, the length field, the DIB header and all 40
    // rows, 120052 bytes, while the body supplied holds only 12 rows.
    writer.rawRecord(EMR_GDICOMMENT, 8 + 4 + 40 + 3000 * 40, body);
    std::vector<u8> bytes = writer.finish(false);
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        ASSERT_TRUE(reader);
        EmfSource* s = ReaderInternals::source(*reader);
        ASSERT_EQ(readRecordHeader(s), 1u);
        consumeBody(s, 4);
        HostServices* services = host.services();
        GraphicObject* object = services->createObject(services, GO_BITMAP);
        GoBitmapFields* fields = &payloadAs<GoBitmap>(object)->bitmap;
        DibDescriptor descriptor{};
        ASSERT_EQ(readDib(s, fields, &descriptor), 1u);
        std::vector<u8> row(fields->bytesPerRow);
        std::size_t nonZeroRows = 0;
        for (i32 r = 0; r < 40; ++r) {
            // The countdown from 39 to 0 goes on past the end of the data and does not turn into
            // -1 at row 12.
            ASSERT_EQ(fields->rowFunction(fields, row.data()), 40 - r - 1);
            // One byte is enough to judge a row, since the data stops on a row boundary and every
            // stored byte is 1.
            if (row[0] != 0) ++nonZeroRows;
        }
        EXPECT_EQ(nonZeroRows, 12u);
        services->destroyObject(services, object);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc::test
