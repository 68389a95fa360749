// The object table: storing creation records, reusing freed entries, deleting, stock lookups, release.
#include <gtest/gtest.h>

#include "tests/objects/object_walk.h"
#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

constexpr u32 kStock = 0x80000000u;

EmfWriter& rect(EmfWriter& w) {
    return w.boxRecord(43, 0, 0, 5, 5);  // EMR_RECTANGLE
}

// The fill attributes of a solid brush outlined by a solid pen.
std::string solid(Rgb brush, Rgb pen = {0, 0, 0}, int width = 1) {
    FillFields f;
    f.fill = brush;
    f.outline = pen;
    f.width = width;
    return fillAttr(f);
}
std::string outlinedBy(int width, Rgb pen) {
    return solid({255, 255, 255}, pen, width);
}

// The picture draws a rectangle first, so that the default fill attributes are out of the way:
// the GO_FILL_ATTRs after it show which stored objects the records' selections found.
std::vector<u8> afterARectangle(const Records& records) {
    EmfWriter w;
    rect(w);
    records(w);
    return w.finish();
}
Lines fillsAfterTheFirst(const Walk& walk) {
    Lines fills = walk.dump(GO_FILL_ATTR);
    EXPECT_FALSE(fills.empty());
    if (!fills.empty()) fills.erase(fills.begin());
    return fills;
}

TEST(ObjectTable, EntriesAreReusedAndDeleted) {
    // However many objects are alive, the table holds two blocks: the index and the entries.
    constexpr std::size_t kTable = 2;
    struct Case {
        const char* name;
        Records records;
        Lines fills;  // what the selections in the records made current
        std::size_t heldBlocks;
        std::size_t failedCalls = 0;
    };
    const Case cases[] = {
        {"create 1, delete 1, create 2 reuses the entry",
         [](EmfWriter& w) {
             w.createBrush(1, 0, 1, 2, 3).deleteObject(1).createBrush(2, 0, 4, 5, 6).selectObject(2);
             rect(w).selectObject(1);
             rect(w);
         },
         {solid({4, 5, 6})}, kTable},
        {"create 1 twice: the second replaces the first",
         [](EmfWriter& w) { rect(w.createBrush(1, 0, 1, 2, 3).createBrush(1, 0, 4, 5, 6).selectObject(1)); },
         {solid({4, 5, 6})}, kTable},
        // Pen 2 created twice and deleted once names nothing: selecting it changes nothing.
        {"a handle created again and deleted names nothing",
         [](EmfWriter& w) {
             w.createPen(2, 0, 1, 255, 0, 0).createBrush(1, 0, 1, 2, 3).createPen(2, 0, 1, 0, 0, 255);
             w.deleteObject(1).deleteObject(2).createPen(3, 0, 1, 255, 255, 255).selectObject(2);
             rect(w).selectObject(3);
             rect(w).createBrush(4, 0, 9, 9, 9).selectObject(4);
             rect(w);
         },
         {outlinedBy(1, {255, 255, 255}), solid({9, 9, 9}, {255, 255, 255})},
         kTable},
        {"deleting a never-created index changes nothing",
         [](EmfWriter& w) { rect(w.createBrush(1, 0, 1, 2, 3).deleteObject(5).selectObject(1)); }, {solid({1, 2, 3})},
         kTable},
        {"a second delete finds nothing to delete",
         [](EmfWriter& w) {
             w.createBrush(3, 0, 1, 2, 3).deleteObject(3).deleteObject(3).createBrush(4, 0, 4, 5, 6);
             rect(w.createBrush(5, 0, 7, 8, 9).selectObject(4)).selectObject(5);
             rect(w);
         },
         {solid({4, 5, 6}), solid({7, 8, 9})}, kTable},
        {"deleting a stock object changes nothing",
         [](EmfWriter& w) { rect(w.createBrush(7, 0, 1, 2, 3).deleteObject(kStock | 7).selectObject(7)); },
         {solid({1, 2, 3})}, kTable},
        // The palette and colour space replace the brushes of their indices; they select nothing.
        {"palettes and colour spaces are stored too",
         [](EmfWriter& w) {
             w.createBrush(4, 0, 1, 2, 3).createBrush(5, 0, 1, 2, 3);
             w.record(49, Body().u32(4).u16(0x300).u16(1).colour(1, 2, 3));
             w.record(99, Body().u32(5).zeros(40));
             rect(w.selectObject(4).selectObject(5));
         },
         {}, kTable},
        {"a creation body without a whole ihObject fails",
         [](EmfWriter& w) { w.record(39, Body().u16(1)).record(82, Body()); }, {}, 0, 2},
        {"a delete body without a whole ihObject fails",
         [](EmfWriter& w) { rect(w.createBrush(1, 0, 1, 2, 3).record(40, Body().u16(1)).selectObject(1)); },
         {solid({1, 2, 3})}, kTable, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walkThen(afterARectangle(c.records), [&](const Walk& walk) {
            EXPECT_EQ(fillsAfterTheFirst(walk), c.fills);
            EXPECT_EQ(walk.heldBlocks, c.heldBlocks);
            EXPECT_EQ(walk.failedCalls, c.failedCalls);
        });
    }
}

TEST(ObjectTable, ADeletedHandleNamesNothingThoughCreatedTwice) {
    // Brush 1 twice: the newer replaced the older and is selected whole, then deleted; from
    // then on handle 1 names nothing, whatever is created on other handles.
    const auto records = [](EmfWriter& w) {
        w.createBrush(1, 0, 1, 2, 3).createBrush(1, 2, 4, 5, 6, 3).selectObject(1);
        rect(w).deleteObject(1).selectObject(1).selectObject(2);
        rect(w).createBrush(9, 0, 7, 7, 7).selectObject(1);
        rect(w);
    };
    FillFields hatched;
    hatched.fillCode = 9;
    hatched.fill = {4, 5, 6};
    walkThen(afterARectangle(records), [&](const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 0u);
        EXPECT_EQ(fillsAfterTheFirst(walk), (Lines{fillAttr(hatched)}));
        EXPECT_EQ(walk.heldBlocks, 2u);
    });
}

TEST(ObjectTable, StockObjects) {
    struct Case {
        u32 index;
        Lines drawn;
    };
    const Rgb black{0, 0, 0};
    auto brush = [](int code, Rgb c) {
        FillFields f;
        f.fillCode = code;
        f.fill = c;
        return drawnWith(kDefaultLine, fillAttr(f), false, true);
    };
    auto pen = [](int style, int width, Rgb c, int outlined) {
        FillFields f;
        f.style = style;
        f.width = width;
        f.outline = c;
        f.outlined = outlined;
        return drawnWith(lineAttr(style, width, c), fillAttr(f), true, true);
    };
    // Index 9 has no object, 15 is the palette and the others from 10 on are fonts: they
    // change neither the line nor the fill attributes.
    const Lines nothing = drawnWith(kDefaultLine, kDefaultFill, false, false);
    const Case cases[] = {
        {0, brush(1, {255, 255, 255})},   {1, brush(1, {192, 192, 192})}, {2, brush(1, {128, 128, 128})},
        {3, brush(1, {64, 64, 64})},       {4, brush(1, black)},           {5, brush(2, black)},
        {6, pen(1, 1, {255, 255, 255}, 1)}, {7, pen(1, 1, black, 1)},     {8, pen(0, 0, black, 0)},
        {9, nothing},  {10, nothing}, {11, nothing}, {12, nothing}, {13, nothing}, {14, nothing},
        {15, nothing}, {16, nothing}, {17, nothing}, {18, nothing}, {0x7FFFFFFF, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const Drawn drawn = drawnAfter([&](EmfWriter& w) { w.selectObject(kStock | c.index); });
        EXPECT_EQ(drawn.failedCalls, 0u);
        EXPECT_EQ(drawn.objects, c.drawn);
    }
}

// A 24-bit DIB brush whose pixel bytes run 0, 1, ... 250, 0, ...; and the pixels its pattern
// holds, each triple turned from BGR into RGB.
struct LongBrush {
    Body dib;
    std::vector<u8> pixels;
};
LongBrush longBrush(i32 width, i32 height) {
    LongBrush b;
    b.dib.dibInfoHeader(width, height, 24);
    const u32 bytes = static_cast<u32>(width * height * 3);
    for (u32 i = 0; i < bytes; ++i) b.dib.u8(static_cast<u8>(i % 251));
    for (u32 i = 0; i < bytes; i += 3) {
        b.pixels.insert(b.pixels.end(), {static_cast<u8>((i + 2) % 251), static_cast<u8>((i + 1) % 251),
                                         static_cast<u8>(i % 251)});
    }
    return b;
}

TEST(ObjectTable, LongBodiesAreGatheredAcrossRefills) {
    // More than three read chunks; every byte of the body reaches the pattern.
    const LongBrush brush = longBrush(192, 180);
    EmfWriter writer;
    writer.createPatternBrush(94, 9, brush.dib, 40).selectObject(9);
    walkThen(writer.finish(), [&](const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 0u);
        ASSERT_EQ(walk.patterns().size(), 1u);
        const GoBitmapFields& b = walk.patterns()[0]->bitmap;
        ASSERT_EQ(b.hostPixelBytes, brush.pixels.size());
        const u8* pixels = static_cast<const u8*>(b.hostPixels);
        EXPECT_TRUE(std::equal(brush.pixels.begin(), brush.pixels.end(), pixels));
    });
}

TEST(ObjectTable, ABodyTheFileCannotDeliverFailsAfterGatheringWhatCame) {
    // The record claims nearly 4 GB; the file ends after 50000 bytes of it.
    EmfWriter writer;
    writer.rawRecord(49, 0xFFFFFF00u, Body().u32(3).zeros(50000));
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, writer.finish(false), nullptr);
        ASSERT_TRUE(reader);
        const auto resizesBefore = host.calls(HostOp::Resize);
        const std::size_t blocksBefore = host.liveBlocks(BlockKind::Block);
        const std::size_t bytesBefore = host.liveBytes();
        EXPECT_FALSE(reader->next());
        // The body grew with what arrived instead of being asked for at its claimed size; the
        // table keeps its index and its entries' block, and nothing of the body.
        EXPECT_GT(host.calls(HostOp::Resize), resizesBefore);
        EXPECT_EQ(host.liveBlocks(BlockKind::Block), blocksBefore + 2);
        EXPECT_LT(host.liveBytes(), bytesBefore + (std::size_t{1} << 20));
        auto end = reader->next();
        ASSERT_TRUE(end);
        EXPECT_EQ(objectType(end.get()), static_cast<u32>(GO_END));
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(ObjectTable, EveryAllocationFailureOfACreation) {
    // Two creations: the first makes the index of handles and the block of entries, the second
    // finds room in both. Whichever the first cannot make, the brush is not stored and the pen
    // makes it instead.
    const std::vector<u8> bytes = afterARectangle([](EmfWriter& w) {
        w.createBrush(1, 0, 1, 2, 3).deleteObject(1).createPen(2, 0, 3, 255, 0, 0).selectObject(2);
        rect(w);
    });
    for (HostOp op : {HostOp::Allocate, HostOp::Resize}) {
        SCOPED_TRACE(static_cast<int>(op));
        ASSERT_EQ(callsDuringWalk(bytes, op), 1u);
        walkThen(
            bytes,
            [&](const Walk& walk) {
                EXPECT_EQ(walk.failedCalls, 1u);
                EXPECT_EQ(fillsAfterTheFirst(walk), (Lines{outlinedBy(3, {255, 0, 0})}));
                EXPECT_EQ(walk.heldBlocks, 2u);
            },
            [&](StandaloneHost& host) { host.failNthCall(op, 1); });
    }
}

TEST(ObjectTable, EveryGrowthFailureOfALongBody) {
    // A body three read chunks long: the entries' block is made, then grown as the chunks come.
    EmfWriter writer;
    writer.record(49, Body().u32(4).zeros(100000));
    const std::vector<u8> bytes = writer.finish();
    const u64 resizes = callsDuringWalk(bytes, HostOp::Resize);
    ASSERT_GE(resizes, 3u);
    for (u64 n = 1; n <= resizes; ++n) {
        SCOPED_TRACE(n);
        walkThen(
            bytes,
            [&](const Walk& walk) {
                EXPECT_EQ(walk.failedCalls, 1u);
                EXPECT_EQ(walk.types(), (Lines{"GO_END"}));
                // The index of handles, and the entries' block once it was made.
                EXPECT_EQ(walk.heldBlocks, n == 1 ? 1u : 2u);
            },
            [&](StandaloneHost& host) { host.failNthCall(HostOp::Resize, static_cast<u32>(n)); });
    }
}

// Many creations, deletions and selections over a few hundred handles, with bodies of many
// sizes (palettes of up to 300 entries among them), so that the entries' block is compacted again and again with live entries sliding over
// dead ones shorter than themselves. A model of what each handle names says which pen and brush
// every rectangle is drawn with.
TEST(ObjectTable, ChurnKeepsEveryHandleNamingItsObject) {
    enum Kind { kNone, kPen, kBrush, kFont, kPalette };
    struct Named {
        Kind kind = kNone;
        Rgb colour{0, 0, 0};
    };
    std::vector<Named> handles(301);
    Rgb pen{0, 0, 0}, brush{255, 255, 255};
    Lines expected;
    u32 seed = 12345;
    const auto next = [&seed](u32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    EmfWriter w;
    rect(w);
    for (int op = 0; op < 30000; ++op) {
        const u32 ih = 1 + next(300);
        Named& h = handles[ih];
        const u32 roll = next(10);
        const Rgb c{static_cast<u8>(next(256)), static_cast<u8>(next(256)), static_cast<u8>(op & 0xFF)};
        if (roll < 4) {
            const Kind kind = static_cast<Kind>(kPen + next(4));
            if (kind == kPen) w.createPen(ih, 0, 1, c.red, c.green, c.blue);
            if (kind == kBrush) w.createBrush(ih, 0, c.red, c.green, c.blue);
            // A font's fields look like handles, as stale bytes in the index would.
            FontFields font;
            font.height = static_cast<std::int32_t>(1 + next(300));
            font.width = static_cast<std::int32_t>(1 + next(300));
            font.escapement = static_cast<std::int32_t>(1 + next(300));
            font.orientation = static_cast<std::int32_t>(1 + next(300));
            font.weight = static_cast<std::int32_t>(1 + next(300));
            if (kind == kFont) w.createFont(ih, font);
            if (kind == kPalette) {
                // Its entries look like handles too.
                const u32 entries = 1 + next(300);
                Body body;
                body.u32(ih).u16(0x300).u16(static_cast<std::uint16_t>(entries));
                for (u32 k = 0; k < entries; ++k) body.u32(1 + next(300));
                w.record(49, body);  // EMR_CREATEPALETTE
            }
            h = Named{kind, c};
        } else if (roll < 6) {
            w.deleteObject(ih);
            h = Named{};
        } else {
            w.selectObject(ih);
            if (h.kind == kPen) pen = h.colour;
            if (h.kind == kBrush) brush = h.colour;
            if (h.kind != kPen && h.kind != kBrush) continue;
            rect(w);
            expected.push_back(solid(brush, pen));
        }
    }
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, w.finish(), nullptr);
        ASSERT_TRUE(reader);
        std::size_t failed = 0;
        const auto objects = reader->readAll(200000, &failed);
        EXPECT_EQ(failed, 0u);
        ASSERT_FALSE(objects.empty());
        EXPECT_EQ(objectType(objects.back().get()), static_cast<u32>(GO_END));
        // The fill attributes each rectangle after the first was drawn with.
        Lines drawn;
        std::string fill;
        bool first = true;
        for (const ObjectPtr& o : objects) {
            const u32 type = objectType(o.get());
            if (type == GO_FILL_ATTR) fill = describeObject(o.get(), false);
            if (type != GO_RECT) continue;
            if (!first) drawn.push_back(fill);
            first = false;
        }
        EXPECT_EQ(drawn, expected);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(ObjectTable, EntriesSlidingOverShorterGapsKeepOneSlotEach) {
    // Each round leaves a long palette entry behind a shorter dead one, so that compacting
    // slides it down by less than its own length, over its own old header. A slot found after
    // such a move would be stale; a stale slot each round would fill the index of 16 and leave the next probe for a handle that is not there running for ever.
    const auto palette = [](EmfWriter& w, u32 ih, u32 bodyBytes) {
        w.record(49, Body().u32(ih).u16(0x300).u16(0).zeros(bodyBytes - 8));  // EMR_CREATEPALETTE
    };
    EmfWriter w;
    rect(w.createBrush(9, 0, 1, 2, 3).selectObject(9));
    for (u32 round = 0; round < 40; ++round) {
        // Each round's entries lie elsewhere, so that no stale slot is made right by chance.
        palette(w, 1, 4200 + 8 * round);
        palette(w, 2, 4600 + 8 * round);
        palette(w, 3, 600);
        w.deleteObject(1).deleteObject(3).createBrush(4, 0, 4, 5, 6).selectObject(5);
        w.deleteObject(2).deleteObject(4);
    }
    rect(w.createBrush(6, 0, 7, 8, 9).selectObject(6)).selectObject(9);
    rect(w);
    walkThen(w.finish(), [&](const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 0u);
        EXPECT_EQ(walk.dump(GO_FILL_ATTR), (Lines{solid({1, 2, 3}), solid({7, 8, 9}), solid({1, 2, 3})}));
        EXPECT_EQ(walk.heldBlocks, 2u);
    });
}

TEST(ObjectTable, RewindEmptiesTheTable) {
    const std::vector<u8> bytes = afterARectangle([](EmfWriter& w) {
        w.createBrush(1, 0, 1, 2, 3).createBrush(2, 0, 4, 5, 6).deleteObject(2).selectObject(1);
        rect(w);
    });
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        ASSERT_TRUE(reader);
        const std::size_t atStart = host.liveBlocks(BlockKind::Block);
        // Both walks hold the same: brush 1 and the index of handles.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            std::size_t failed = 0;
            const auto objects = reader->readAll(100, &failed);
            EXPECT_EQ(failed, 0u);
            ASSERT_EQ(objects.size(), 5u);
            EXPECT_EQ(describeObject(objects[2].get(), false), solid({1, 2, 3}));
            EXPECT_EQ(host.liveBlocks(BlockKind::Block), atStart + 2);
            ASSERT_TRUE(reader->restart());
            EXPECT_EQ(host.liveBlocks(BlockKind::Block), atStart);
        }
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc::test
