// The object table: storing creation records, reusing freed entries, deleting, stock lookups, release.
#include <gtest/gtest.h>

#include "module/objects/objects.h"
#include "tests/objects/object_walk.h"
#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

struct EntryFacts {
    u32 ihObject;
    u32 createType;
    bool inUse;
    bool hasBody;
    bool operator==(const EntryFacts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const EntryFacts& e) {
    return out << "{ih " << e.ihObject << " type " << e.createType << (e.inUse ? " in use" : " free")
               << (e.hasBody ? " body}" : " no body}");
}

// The entries from the head of the list on.
std::vector<EntryFacts> entriesOf(const EmfSource& s) {
    std::vector<EntryFacts> out;
    for (const ObjectEntry* e = s.objectTable.first; e; e = e->next) {
        out.push_back({e->ihObject, e->createType, e->inUse != 0, e->body != nullptr});
    }
    return out;
}

TEST(ObjectTable, EntriesAreReusedAndDeleted) {
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> records;
        std::vector<EntryFacts> entries;
        i32 freeCount;
        std::size_t failedCalls;
    };
    const Case cases[] = {
        {"create 1, delete 1, create 2 reuses the entry",
         [](EmfWriter& w) { w.createBrush(1, 0, 1, 2, 3).deleteObject(1).createBrush(2, 0, 4, 5, 6); },
         {{2, 39, true, true}}, 0, 0},
        {"create 1 twice makes two entries",
         [](EmfWriter& w) { w.createBrush(1, 0, 1, 2, 3).createBrush(1, 0, 4, 5, 6); },
         {{1, 39, true, true}, {1, 39, true, true}}, 0, 0},
        {"the free entry nearer the head is reused",
         [](EmfWriter& w) {
             w.createBrush(1, 0, 1, 2, 3).createPen(2, 0, 1, 0, 0, 0).deleteObject(1).deleteObject(2);
             w.createPen(3, 0, 1, 0, 0, 0);
         },
         {{3, 38, true, true}, {1, 39, false, false}}, 1, 0},
        {"deleting a never-created index changes nothing",
         [](EmfWriter& w) { w.createBrush(1, 0, 1, 2, 3).deleteObject(5); }, {{1, 39, true, true}}, 0, 0},
        {"a second delete finds the entry free",
         [](EmfWriter& w) { w.createBrush(3, 0, 1, 2, 3).deleteObject(3).deleteObject(3); },
         {{3, 39, false, false}}, 1, 0},
        {"deleting a stock object changes nothing",
         [](EmfWriter& w) { w.createBrush(7, 0, 1, 2, 3).deleteObject(0x80000007u); }, {{7, 39, true, true}}, 0, 0},
        {"palettes and colour spaces are stored too",
         [](EmfWriter& w) {
             w.record(49, Body().u32(4).u16(0x300).u16(1).colour(1, 2, 3));
             w.record(99, Body().u32(5).zeros(40));
         },
         {{5, 99, true, true}, {4, 49, true, true}}, 0, 0},
        {"a creation body without a whole ihObject fails",
         [](EmfWriter& w) { w.record(39, Body().u16(1)).record(82, Body()); }, {}, 0, 2},
        {"a delete body without a whole ihObject fails",
         [](EmfWriter& w) { w.createBrush(1, 0, 1, 2, 3).record(40, Body().u16(1)); }, {{1, 39, true, true}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter writer;
        c.records(writer);
        walkThen(writer.finish(), [&](const EmfSource& s, const Walk& walk) {
            EXPECT_EQ(entriesOf(s), c.entries);
            EXPECT_EQ(s.objectTable.freeObjectCount, c.freeCount);
            EXPECT_EQ(walk.failedCalls, c.failedCalls);
            EXPECT_EQ(walk.lines(), (std::vector<std::string>{"GO_END"}));
        });
    }
}

TEST(ObjectTable, LookupFindsTheNewestEntryAndKeepsTheBodyWhole) {
    EmfWriter writer;
    writer.createBrush(1, 0, 1, 2, 3).createBrush(1, 2, 4, 5, 6, 3).deleteObject(1);
    walkThen(writer.finish(), [](const EmfSource& constSource, const Walk&) {
        EmfSource& s = const_cast<EmfSource&>(constSource);
        // The delete freed the newest entry; the lookup still finds it, not in use.
        const ObjectEntry* e = lookupObject(&s, 1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e, s.objectTable.first);
        EXPECT_EQ(e->inUse, 0u);
        const ObjectEntry* older = e->next;
        ASSERT_NE(older, nullptr);
        EXPECT_EQ(older->bodySize, 16u);
        const std::vector<u8> body(older->body, older->body + older->bodySize);
        EXPECT_EQ(body, (std::vector<u8>{1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0}));
        EXPECT_EQ(lookupObject(&s, 2), nullptr);
    });
}

TEST(ObjectTable, StockObjects) {
    struct Case {
        u32 index;
        u32 createType;
        u32 bodySize;
        bool inUse;
    };
    const Case cases[] = {
        {0, 39, 16, true},  {1, 39, 16, true},  {2, 39, 16, true},  {3, 39, 16, true},  {4, 39, 16, true},
        {5, 39, 16, true},  {6, 38, 20, true},  {7, 38, 20, true},  {8, 38, 20, true},  {9, 14, 0, false},
        {10, 82, 322, true}, {11, 82, 322, true}, {12, 82, 322, true}, {13, 82, 322, true}, {14, 82, 322, true},
        {15, 49, 0, true},  {16, 82, 322, true}, {17, 82, 322, true},
    };
    walkThen(EmfWriter().finish(), [&](const EmfSource& constSource, const Walk&) {
        EmfSource& s = const_cast<EmfSource&>(constSource);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.index);
            const ObjectEntry* e = lookupObject(&s, kStockObjectBit | c.index);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->ihObject, c.index);
            EXPECT_EQ(e->createType, c.createType);
            EXPECT_EQ(e->bodySize, c.bodySize);
            EXPECT_EQ(e->inUse != 0, c.inUse);
            EXPECT_EQ(e->body != nullptr, c.bodySize > 0);
            EXPECT_EQ(e->next, nullptr);
            if (e->body) {
                EXPECT_EQ(e->body[0], c.index);
            }
        }
        EXPECT_EQ(lookupObject(&s, kStockObjectBit | 18), nullptr);
        EXPECT_EQ(lookupObject(&s, 0xFFFFFFFFu), nullptr);
        // GRAY_BRUSH's colour, NULL_PEN's style, ANSI_VAR_FONT's height and UTF-16 face name.
        EXPECT_EQ(lookupObject(&s, kStockObjectBit | 2)->body[8], 160);
        EXPECT_EQ(lookupObject(&s, kStockObjectBit | 8)->body[4], 5);
        const u8* font = lookupObject(&s, kStockObjectBit | 12)->body;
        EXPECT_EQ(font[4], 13);
        EXPECT_EQ(font[31], 0x21);
        std::string face;
        for (int k = 0; font[32 + 2 * k] != 0; ++k) face += static_cast<char>(font[32 + 2 * k]);
        EXPECT_EQ(face, "MS Sans Serif");
    });
}

TEST(ObjectTable, StockBodiesAreByteExact) {
    // Each stock body as the creation record's writer would store it; every byte compared.
    auto brush = [](u32 ih, u32 style, u8 r, u8 g, u8 b) {
        return Body().u32(ih).u32(style).colour(r, g, b).u32(0).data();
    };
    auto pen = [](u32 ih, u32 style, u8 r, u8 g, u8 b) {
        return Body().u32(ih).u32(style).i32(0).i32(0).colour(r, g, b).data();
    };
    auto font = [](u32 ih, i32 height, i32 width, i32 weight, u8 charSet, u8 pitchAndFamily, const char* face) {
        Body b;
        b.u32(ih).i32(height).i32(width).i32(0).i32(0).i32(weight);
        b.u8(0).u8(0).u8(0).u8(charSet).u8(0).u8(0).u8(0).u8(pitchAndFamily);
        const std::string name(face);
        for (std::size_t k = 0; k < 32; ++k) b.u16(k < name.size() ? static_cast<u8>(name[k]) : 0);
        return b.zeros(322 - 96).data();
    };
    const std::vector<std::vector<u8>> expected = {
        brush(0, 0, 255, 255, 255),
        brush(1, 0, 192, 192, 192),
        brush(2, 0, 160, 160, 160),
        brush(3, 0, 128, 128, 128),
        brush(4, 0, 0, 0, 0),
        brush(5, 1, 0, 0, 0),
        pen(6, 0, 255, 255, 255),
        pen(7, 0, 0, 0, 0),
        pen(8, 5, 0, 0, 0),
        {},
        font(10, 10, 8, 400, 255, 0x30, "Terminal"),
        font(11, 13, 8, 400, 0, 0x30, "Courier"),
        font(12, 13, 5, 400, 0, 0x21, "MS Sans Serif"),
        font(13, 16, 7, 700, 0, 0x21, "System"),
        font(14, 16, 7, 700, 0, 0x21, "System"),
        {},
        font(16, 15, 8, 400, 0, 0x30, "Fixedsys"),
        font(17, 13, 5, 400, 0, 0x21, "MS Sans Serif"),
    };
    walkThen(EmfWriter().finish(), [&](const EmfSource& constSource, const Walk&) {
        EmfSource& s = const_cast<EmfSource&>(constSource);
        for (u32 index = 0; index < expected.size(); ++index) {
            SCOPED_TRACE(index);
            const ObjectEntry* e = lookupObject(&s, kStockObjectBit | index);
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(e->bodySize, expected[index].size());
            const std::vector<u8> body = e->body ? std::vector<u8>(e->body, e->body + e->bodySize) : std::vector<u8>();
            EXPECT_EQ(body, expected[index]);
        }
    });
}

TEST(ObjectTable, LongBodiesAreGatheredAcrossRefills) {
    Body body;
    body.u32(9);
    for (u32 i = 0; i < 100000; ++i) body.u8(static_cast<u8>(i % 251));
    EmfWriter writer;
    writer.record(49, body);
    walkThen(writer.finish(), [&](const EmfSource& s, const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 0u);
        const ObjectEntry* e = s.objectTable.first;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ihObject, 9u);
        ASSERT_EQ(e->bodySize, body.size());
        EXPECT_TRUE(std::equal(body.data().begin(), body.data().end(), e->body));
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
        EXPECT_FALSE(reader->next());
        // The body grew with what arrived instead of being asked for at its claimed size.
        EXPECT_GT(host.calls(HostOp::Resize), resizesBefore);
        ASSERT_NE(reader->source()->objectTable.first, nullptr);
        EXPECT_EQ(reader->source()->objectTable.first->inUse, 0u);
        EXPECT_EQ(reader->source()->objectTable.first->body, nullptr);
        auto end = reader->next();
        ASSERT_TRUE(end);
        EXPECT_EQ(objectType(end.get()), static_cast<u32>(GO_END));
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(ObjectTable, EveryAllocationFailureOfACreation) {
    // Two creations: the second reuses the entry the first freed, or makes one after a failure.
    EmfWriter writer;
    writer.createBrush(1, 0, 1, 2, 3).deleteObject(1).createPen(2, 0, 1, 0, 0, 0);
    const std::vector<u8> bytes = writer.finish();
    const u64 allocations = callsDuringWalk(bytes, HostOp::Allocate);
    ASSERT_EQ(allocations, 3u);  // entry, body; the second body
    struct Expect {
        std::vector<EntryFacts> entries;
        i32 freeCount;
    };
    const Expect expected[] = {
        {{{2, 38, true, true}}, 0},                          // no entry for the brush: the pen gets a new one
        {{{2, 38, true, true}, {0, 0, false, false}}, 0},    // the brush's entry stays, uncounted
        {{{1, 39, false, false}}, 0},                        // the pen's body: its reused entry stays free
    };
    for (u64 n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        walkThen(
            bytes,
            [&](const EmfSource& s, const Walk& walk) {
                EXPECT_EQ(walk.failedCalls, 1u);
                EXPECT_EQ(entriesOf(s), expected[n - 1].entries);
                EXPECT_EQ(s.objectTable.freeObjectCount, expected[n - 1].freeCount);
            },
            [&](StandaloneHost& host, EmfSource&) { host.failNthCall(HostOp::Allocate, static_cast<u32>(n)); });
    }
}

TEST(ObjectTable, EveryGrowthFailureOfALongBody) {
    // A body three read chunks long grows twice while it is gathered.
    EmfWriter writer;
    writer.record(49, Body().u32(4).zeros(100000));
    const std::vector<u8> bytes = writer.finish();
    const u64 resizes = callsDuringWalk(bytes, HostOp::Resize);
    ASSERT_EQ(resizes, 2u);
    for (u64 n = 1; n <= resizes; ++n) {
        SCOPED_TRACE(n);
        walkThen(
            bytes,
            [&](const EmfSource& s, const Walk& walk) {
                EXPECT_EQ(walk.failedCalls, 1u);
                EXPECT_EQ(entriesOf(s), (std::vector<EntryFacts>{{0, 0, false, false}}));
                EXPECT_EQ(walk.lines(), (std::vector<std::string>{"GO_END"}));
            },
            [&](StandaloneHost& host, EmfSource&) { host.failNthCall(HostOp::Resize, static_cast<u32>(n)); });
    }
}

TEST(ObjectTable, RewindEmptiesTheTable) {
    EmfWriter writer;
    writer.createBrush(1, 0, 1, 2, 3).createBrush(2, 0, 1, 2, 3).deleteObject(2);
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, writer.finish(), nullptr);
        ASSERT_TRUE(reader);
        reader->readAll(100, nullptr);
        EXPECT_EQ(reader->source()->objectTable.freeObjectCount, 1);
        ASSERT_TRUE(reader->restart());
        EXPECT_EQ(reader->source()->objectTable.first, nullptr);
        EXPECT_EQ(reader->source()->objectTable.freeObjectCount, 0);
        std::size_t failed = 0;
        reader->readAll(100, &failed);
        EXPECT_EQ(failed, 0u);
        EXPECT_EQ(entriesOf(*reader->source()), (std::vector<EntryFacts>{{2, 39, false, false}, {1, 39, true, true}}));
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc::test
