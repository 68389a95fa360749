// EMR_ALPHABLEND and EMR_TRANSPARENTBLT for a host that asked for alpha images: RGBA rows with
// per-pixel and constant alpha and colour keys; counted as not drawn for any other host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/host/extensions.h"
#include "standalone/reader.h"
#include "standalone/walk.h"
#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"
#include "tests/support/failure_sweep.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

// EMR_ALPHABLEND: EMR_STRETCHBLT's fields with the BLENDFUNCTION (AC_SRC_OVER, flags 0, the
// constant alpha, the alpha format) where the raster operation is.
Body alphaBlendBody(std::uint8_t constant, bool sourceAlpha, const Dib& dib, std::int32_t cx, std::int32_t cy) {
    // The constant alpha sits in bits 16 to 23 and the alpha format in bits 24 to 31; the two low
    // bytes stay zero for AC_SRC_OVER and flags 0. A constant of 128 with source alpha gives
    // 0x01800000.
    const std::uint32_t blend = std::uint32_t{constant} << 16 | (sourceAlpha ? 1u : 0u) << 24;
    // The destination is four times the source each way, yet the tests expect rows of cx pixels:
    // the scale must not resample what the host receives.
    return stretchBltBody(10, 20, 4 * cx, 4 * cy, blend, 0, 0, cx, cy, &dib);
}
// EMR_TRANSPARENTBLT: the transparent colour as a COLORREF in its place.
Body transparentBltBody(Rgb8 key, const Dib& dib, std::int32_t cx, std::int32_t cy) {
    // A COLORREF keeps red in its lowest byte, so green {0, 255, 0} becomes 0x0000FF00 and blue
    // {0, 0, 255} becomes 0x00FF0000.
    const std::uint32_t colour = std::uint32_t{key.r} | std::uint32_t{key.g} << 8 | std::uint32_t{key.b} << 16;
    return stretchBltBody(10, 20, cx, cy, colour, 0, 0, cx, cy, &dib);
}

struct Image {
    std::uint32_t kind = 0, bits = 0;
    std::vector<std::vector<std::uint8_t>> rows;  // in delivery order
};

// The bitmaps that came out with their rows, and the records not drawn; the host ends clean.
std::vector<Image> bitmapsOf(const std::vector<std::uint8_t>& bytes, u32 extensions, std::size_t* notDrawn) {
    // The host is declared outside the inner block, so it outlives the reader and can still be
    // asked for its accounts once the reader is gone.
    std::vector<Image> images;
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        EXPECT_TRUE(reader);
        if (!reader) return images;
        // The extensions are set before the walk starts; 0 stands for a host that asked for none.
        reader->extend(extensions);
        walkObjects(*reader, 1000, [&](ObjectPtr object) {
            if (objectType(object.get()) != GO_BITMAP) return;
            GoBitmapFields* b = &payloadAs<GoBitmap>(object.get())->bitmap;
            // Whatever the tests compare is copied out during the callback, since the lambda's own
            // object pointer ends with the call.
            Image image{b->pixelKind, b->bitsPerPixel, {}};
            for (i32 i = 0; i < b->height; ++i) {
                // The 0xCD fill makes a byte that the row function leaves unwritten show up in the
                // comparison; a zero fill could pass for transparent black.
                std::vector<std::uint8_t> row(b->bytesPerRow, 0xCD);
                // A negative result ends the bitmap early. The rows read so far are kept, so the
                // image comes out short and fails its comparison with the expected rows.
                if (b->rowFunction(b, row.data()) < 0) break;
                image.rows.push_back(row);
            }
            images.push_back(image);
        });
        *notDrawn = 0;
        // The counts are kept per record type; the tests need just their sum, taken after the walk
        // has gone through the records.
        for (auto [type, n] : reader->undrawnRecords()) *notDrawn += n;
    }
    // Checked after the inner block has destroyed the reader, so anything it still held from the
    // host would be reported here.
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return images;
}

using Row = std::vector<std::uint8_t>;

TEST(AlphaImages, RowsCarryTheAlphaEachRecordAsksFor) {
    // With a constant of 128, {10, 20, 30, 40} is first divided by its alpha: 10 * 255 / 40 rounds
    // to 64, 20 gives 128 and 30 gives 191. Its alpha becomes 40 * 128 / 255, about 20. A pixel
    // with alpha 0 has nothing to divide by and is expected as four zeros.
    const Dib premultiplied = dib32(2, {{{100, 50, 0, 200}, {0, 0, 0, 0}}, {{255, 255, 255, 255}, {10, 20, 30, 40}}});
    // There is no fourth byte here, so even a record that asks for source alpha has just its
    // constant to go by.
    const Dib opaque24 = dib24(2, {{{255, 0, 0}, {0, 255, 0}}});
    const Dib indexed = dib8(3, {{0, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{0, 1, 2}});
    struct Case {
        const char* name;
        std::uint32_t type;
        Body body;
        std::vector<Row> rows;  // RGBA, in delivery order (the bottom row first)
    };
    const Case cases[] = {
        {"per-pixel alpha, premultiplied, times a constant alpha of 128", EMR_ALPHABLEND,
         alphaBlendBody(128, true, premultiplied, 2, 2),
         {{255, 255, 255, 128, 64, 128, 191, 20}, {128, 64, 0, 100, 0, 0, 0, 0}}},
        {"a constant alpha alone: the fourth byte is not alpha", EMR_ALPHABLEND, alphaBlendBody(51, false, premultiplied, 2, 2),
         {{255, 255, 255, 51, 10, 20, 30, 51}, {100, 50, 0, 51, 0, 0, 0, 51}}},
        {"a 24-bit source under a constant alpha", EMR_ALPHABLEND, alphaBlendBody(255, true, opaque24, 2, 1),
         {{255, 0, 0, 255, 0, 255, 0, 255}}},
        {"the key colour is transparent, others opaque", EMR_TRANSPARENTBLT, transparentBltBody({0, 255, 0}, opaque24, 2, 1),
         {{255, 0, 0, 255, 0, 255, 0, 0}}},
        {"an indexed source is looked up before the key", EMR_TRANSPARENTBLT, transparentBltBody({0, 0, 255}, indexed, 3, 1),
         {{0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0}}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.record(c.type, c.body);
        const std::vector<std::uint8_t> bytes = w.finish();
        std::size_t notDrawn = 0;
        const std::vector<Image> images = bitmapsOf(bytes, EMFSRC_EXT_ALPHA_IMAGES, &notDrawn);
        // An assertion, not an expectation, because the checks below index the first image.
        ASSERT_EQ(images.size(), 1u) << c.name;
        EXPECT_EQ(images[0].kind, kPixelKindRgba) << c.name;
        EXPECT_EQ(images[0].bits, 32u) << c.name;
        EXPECT_EQ(images[0].rows, c.rows) << c.name;
        // This must come before the next bitmapsOf call, which overwrites the count.
        EXPECT_EQ(notDrawn, 0u) << c.name;
        // A host that did not ask gets no bitmap, and is told the record was not drawn.
        EXPECT_TRUE(bitmapsOf(bytes, 0, &notDrawn).empty()) << c.name;
        EXPECT_EQ(notDrawn, 1u) << c.name;
    }
}

// An indexed bitmap's colours with alpha are worked out once for the bitmap: each later blit,
// with a palette and key of its own, is looked up in its own, at 1 and 8 bits a pixel.
TEST(AlphaImages, EachIndexedBlitLooksItsOwnColoursUp) {
    const Dib first = dib8(3, {{0, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{0, 1, 2}});
    // Green and blue trade places against the first palette and the indices run backwards. Looked
    // up in the first bitmap's colours, the row would start with transparent blue instead of
    // opaque green.
    const Dib second = dib8(3, {{9, 9, 9}, {0, 0, 255}, {0, 255, 0}}, {{2, 1, 0}});
    const Dib mono = dib1(3, {0, 0, 255}, {255, 255, 255}, {{0, 1, 0}});
    EmfWriter w;
    w.record(EMR_TRANSPARENTBLT, transparentBltBody({0, 0, 255}, first, 3, 1));
    w.record(EMR_TRANSPARENTBLT, transparentBltBody({0, 0, 255}, second, 3, 1));
    // Same bitmap as the blit before, with another key: blue turns opaque and green transparent,
    // so colours kept by bitmap alone would be wrong here.
    w.record(EMR_TRANSPARENTBLT, transparentBltBody({0, 255, 0}, second, 3, 1));
    w.record(EMR_TRANSPARENTBLT, transparentBltBody({0, 0, 255}, mono, 3, 1));
    // Same bitmap again, now without a key: the blue that was transparent takes the constant alpha
    // of 51 like the white.
    w.record(EMR_ALPHABLEND, alphaBlendBody(51, false, mono, 3, 1));
    const std::vector<std::uint8_t> bytes = w.finish();
    std::size_t notDrawn = 0;
    const std::vector<Image> images = bitmapsOf(bytes, EMFSRC_EXT_ALPHA_IMAGES, &notDrawn);
    const std::vector<Row> expected[] = {
        {{0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0}},
        {{0, 255, 0, 255, 0, 0, 255, 0, 9, 9, 9, 255}},
        {{0, 255, 0, 0, 0, 0, 255, 255, 9, 9, 9, 255}},
        {{0, 0, 255, 0, 255, 255, 255, 255, 0, 0, 255, 0}},
        {{0, 0, 255, 51, 255, 255, 255, 51, 0, 0, 255, 51}},
    };
    ASSERT_EQ(images.size(), std::size(expected));
    // The blit's index is printed because a stale table shows in the blit after the one that
    // filled it.
    for (std::size_t i = 0; i < images.size(); ++i) EXPECT_EQ(images[i].rows, expected[i]) << "blit " << i;
    EXPECT_EQ(notDrawn, 0u);
}

TEST(AlphaImages, RasterOperationsShowTheirEffectThroughAlpha) {
    // White, black and a dark colour, through each operation's effect.
    const Dib pixels = dib24(3, {{{255, 255, 255}, {0, 0, 0}, {10, 20, 30}}});
    struct Case {
        const char* name;
        std::uint32_t rop;
        Row rgba;
    };
    const Case cases[] = {
        {"SRCAND leaves the destination where the source is white", 0x008800C6,
         {255, 255, 255, 0, 0, 0, 0, 255, 10, 20, 30, 255}},
        {"SRCPAINT leaves it where the source is black", 0x00EE0086, {255, 255, 255, 255, 0, 0, 0, 0, 10, 20, 30, 255}},
        {"SRCINVERT leaves it where the source is black", 0x00660046, {255, 255, 255, 255, 0, 0, 0, 0, 10, 20, 30, 255}},
        {"NOTSRCCOPY copies the source inverted", 0x00330008, {0, 0, 0, 255, 255, 255, 255, 255, 245, 235, 225, 255}},
        {"0xE20746 paints the red brush where the source is white, nothing elsewhere", 0x00E20746,
         {255, 0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        // The red brush matters to 0xE20746 alone, whose pixels are all red and differ just in
        // alpha; the other operations must give the same result with it selected.
        w.createBrush(1, 0, 255, 0, 0).selectObject(1);
        // The same pixels and operation go through two record types, so each case expects two
        // equal images.
        w.record(EMR_BITBLT, bitBltBody(0, 0, 3, 1, c.rop, 0, 0, &pixels));
        w.record(EMR_STRETCHDIBITS, stretchDIBitsBody(0, 0, 3, 1, 0, 0, 3, 1, &pixels, 0, c.rop));
        const std::vector<std::uint8_t> bytes = w.finish();
        std::size_t notDrawn = 0;
        const std::vector<Image> images = bitmapsOf(bytes, EMFSRC_EXT_ALPHA_IMAGES, &notDrawn);
        ASSERT_EQ(images.size(), 2u) << c.name;
        for (const Image& image : images) {
            EXPECT_EQ(image.kind, kPixelKindRgba) << c.name;
            EXPECT_EQ(image.rows, std::vector<Row>{c.rgba}) << c.name;
        }
        // The base catalogue copies the source as before.
        const std::vector<Image> base = bitmapsOf(bytes, 0, &notDrawn);
        ASSERT_EQ(base.size(), 2u) << c.name;
        // Unlike the alpha and key records, these still give a bitmap without the extension, but
        // of plain RGB pixels.
        EXPECT_EQ(base[0].kind, kPixelKindRgb) << c.name;
    }
}

TEST(AlphaImages, FailedHostCallsLeaveNothingAllocated) {
    // One source has a colour table and the other per-pixel alpha, so the sweep covers both ways
    // of making RGBA rows.
    const Dib indexed = dib8(3, {{0, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{0, 1, 2}});
    const Dib premultiplied = dib32(1, {{{100, 50, 0, 200}}});
    // The lambdas hold the two bitmaps by reference, so both must stay alive until the sweep has
    // returned.
    const FailureScenario scenarios[] = {
        {"EMR_ALPHABLEND", [&](EmfWriter& w) { w.record(EMR_ALPHABLEND, alphaBlendBody(128, true, premultiplied, 1, 1)); },
         EMFSRC_EXT_ALPHA_IMAGES},
        {"EMR_TRANSPARENTBLT", [&](EmfWriter& w) { w.record(EMR_TRANSPARENTBLT, transparentBltBody({0, 0, 255}, indexed, 3, 1)); },
         EMFSRC_EXT_ALPHA_IMAGES},
    };
    sweepHostFailures(scenarios, everyOpButTake());
}

}  // namespace
}  // namespace emfsrc::test
