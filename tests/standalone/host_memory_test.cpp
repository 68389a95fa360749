// Tests of the standalone host's memory accounting, bad-release detection and failure injection.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "standalone/host.h"

namespace emfsrc {
namespace {

// Drives the host through its service table and then asks the host object what it recorded: live
// blocks by kind, live bytes, bad releases and calls per operation. Most tests use a fresh host
// and end by requiring that it is clean, so a wrong release or a leak in any step fails them. The
// failure tests run a table of small self-cleaning calls, one for each listed operation, and arm
// failures by call number. The rest cover the memory limit, resizing, the default font and the
// independence of two hosts.
TEST(HostMemory, AccountsEveryKindUntilReleased) {
    StandaloneHost host;
    HostServices* h = host.services();
    void* block = h->allocate(h, 10);
    GraphicObject* object = h->createObject(h, GO_RECT);
    PointList* points = h->createPointList(h, 3);
    BezierList* bezier = h->createBezierList(h, 2);
    RegionBlock* region = h->createRegionBlock(h, 1);
    ColourTable* colours = h->createColourTable(h, 2);
    for (auto kind : {BlockKind::Block, BlockKind::Object, BlockKind::Points,
                      BlockKind::Beziers, BlockKind::Region, BlockKind::Colours})
        EXPECT_EQ(host.liveBlocks(kind), 1u) << host.accountingReport();
    EXPECT_EQ(host.liveBlocks(), 6u);
    // Lists count a 4-byte header plus their entries: 28 bytes for 3 points, 68 for 2 Bezier
    // segments, 24 for one region scan and 10 for 2 colours. An object counts the full size of its
    // own type, here GoRect.
    EXPECT_EQ(host.liveBytes(), 10 + sizeof(GoRect) + (4 + 3 * 8) + (4 + 2 * 32) + (4 + 20) + (4 + 2 * 3));
    EXPECT_FALSE(host.clean());

    h->free(h, block);
    h->destroyObject(h, object);
    h->freePointList(h, points);
    h->freeBezierList(h, bezier);
    h->freeRegionBlock(h, region);
    h->destroyObject(h, nullptr);
    EXPECT_EQ(host.liveBlocks(BlockKind::Colours), 1u);
    // A colour table goes only with the bitmap that owns it.
    GraphicObject* bitmap = h->createObject(h, GO_BITMAP);
    // Attaching the table hands it over, and destroying the bitmap must release both, or the last
    // live block would remain.
    reinterpret_cast<GoBitmap*>(bitmap)->bitmap.colours = colours;
    h->destroyObject(h, bitmap);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostMemory, BadReleasesAreCountedAndLeaveLiveBlocksAlone) {
    struct Case {
        const char* name;
        std::function<void(HostServices*)> act;
    };
    // Each action makes exactly one wrong release and also releases correctly whatever it still
    // holds. One bad release with no live blocks afterwards therefore shows that the wrong call
    // was refused without freeing or damaging the block.
    const Case cases[] = {
        {"double free", [](HostServices* h) {
             void* block = h->allocate(h, 8);
             h->free(h, block);
             h->free(h, block);
         }},
        {"foreign block", [](HostServices* h) {
             int local = 0;
             h->free(h, &local);
         }},
        {"object through free", [](HostServices* h) {
             // The address is live but of another kind; free must leave the object alone so that
             // destroyObject still works on it.
             GraphicObject* object = h->createObject(h, GO_END);
             h->free(h, object);
             h->destroyObject(h, object);
         }},
        {"Bezier list as point list", [](HostServices* h) {
             // The cast gets past the compiler, so only the kind recorded for the block can tell
             // the host that this is no point list.
             BezierList* list = h->createBezierList(h, 1);
             h->freePointList(h, reinterpret_cast<PointList*>(list));
             h->freeBezierList(h, list);
         }},
        {"block as object", [](HostServices* h) {
             void* block = h->allocateZeroed(h, 1, 64);
             h->destroyObject(h, static_cast<GraphicObject*>(block));
             h->free(h, block);
         }},
        {"double destroy", [](HostServices* h) {
             GraphicObject* object = h->createObject(h, GO_POLYGON);
             h->destroyObject(h, object);
             h->destroyObject(h, object);
         }},
        {"resize of a foreign block", [](HostServices* h) {
             // Resizing an address the host did not hand out counts as a bad release and gives
             // null.
             int local = 0;
             EXPECT_EQ(h->resize(h, &local, 16), nullptr);
         }},
        {"owned list released twice", [](HostServices* h) {
             GraphicObject* object = h->createObject(h, GO_POLYGON);
             PointList* list = h->createPointList(h, 2);
             // The polygon owns the list from here on. Freeing the list by hand leaves the polygon
             // with a stale pointer, which destroyObject must count once while still releasing the
             // polygon itself.
             reinterpret_cast<GoPolygon*>(object)->points = list;
             h->freePointList(h, list);
             h->destroyObject(h, object);
         }},
    };
    for (const Case& c : cases) {
        // A new host for each case starts the counters at zero.
        StandaloneHost host;
        c.act(host.services());
        EXPECT_EQ(host.badReleases(), 1u) << c.name;
        EXPECT_EQ(host.liveBlocks(), 0u) << c.name << ": " << host.accountingReport();
    }
}

TEST(HostMemory, AllocateZeroedChecksTheProduct) {
    StandaloneHost host;
    HostServices* h = host.services();
    // The product is 2^32, which would wrap to 0 in 32 bits and pass for an empty request; the
    // next one would wrap to 0xFFFFFFFE.
    EXPECT_EQ(h->allocateZeroed(h, 0x10000, 0x10000), nullptr);
    EXPECT_EQ(h->allocateZeroed(h, UINT32_MAX, 2), nullptr);
    auto* bytes = static_cast<unsigned char*>(h->allocateZeroed(h, 3, 100));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(bytes[i], 0) << i;
    // Zero elements still give a real block, distinct from failure, and it has to be freed like
    // any other.
    void* empty = h->allocateZeroed(h, 0, 8);
    EXPECT_NE(empty, nullptr);
    h->free(h, bytes);
    h->free(h, empty);
    // The two refused requests are counted along with the two that succeeded.
    EXPECT_EQ(host.calls(HostOp::AllocateZeroed), 4u);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

#ifndef NDEBUG
TEST(HostMemory, PlainAllocationIsNotZeroedInDebugBuilds) {
    StandaloneHost host;
    HostServices* h = host.services();
    auto* bytes = static_cast<unsigned char*>(h->allocate(h, 16));
    ASSERT_NE(bytes, nullptr);
    // The first and last bytes show that the fill covers the whole block, so code that relies on
    // zeroed memory from allocate shows up in debug builds.
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(bytes[15], 0xA5);
    h->free(h, bytes);
    EXPECT_TRUE(host.clean());
}
#endif

TEST(HostMemory, ResizeKeepsContentsAndKeepsTheOldBlockOnFailure) {
    StandaloneHost host;
    HostServices* h = host.services();
    // Resizing null allocates a new block.
    auto* block = static_cast<char*>(h->resize(h, nullptr, 4));
    ASSERT_NE(block, nullptr);
    // Four bytes include the terminator, which the string comparisons below rely on.
    std::memcpy(block, "abc", 4);
    block = static_cast<char*>(h->resize(h, block, 100000));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "abc");
    // The new size replaces the old 4 bytes in the account and is not added to them.
    EXPECT_EQ(host.liveBytes(), 100000u);

    // The number counts from this call and not from the host's creation: two resizes have already
    // happened, and 1 means the next one.
    host.failNthCall(HostOp::Resize, 1);
    EXPECT_EQ(h->resize(h, block, 10), nullptr);
    host.setMemoryLimit(150000);
    // This time the limit refuses the request, as 200000 is more than 150000. After either failure
    // the old block keeps its contents and stays the caller's.
    EXPECT_EQ(h->resize(h, block, 200000), nullptr);
    EXPECT_STREQ(block, "abc");
    block = static_cast<char*>(h->resize(h, block, 2));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(host.liveBytes(), 2u);
    // Shrinking to 2 bytes cut off the terminator, so the bytes are compared by length.
    EXPECT_EQ(std::memcmp(block, "ab", 2), 0);
    h->free(h, block);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostMemory, MemoryLimitRefusesAllocationsBeyondIt) {
    StandaloneHost host;
    HostServices* h = host.services();
    host.setMemoryLimit(100);
    void* first = h->allocate(h, 64);
    EXPECT_NE(first, nullptr);
    // 64 + 64 = 128 exceeds the limit of 100. The point list is refused too, needing 4 + 10 * 8 =
    // 84 bytes beside the 64 in use.
    EXPECT_EQ(h->allocate(h, 64), nullptr);
    EXPECT_EQ(h->createPointList(h, 10), nullptr);
    h->free(h, first);
    // Freed bytes become available again, and a request that exactly reaches the limit is granted.
    EXPECT_NE(first = h->allocate(h, 100), nullptr);
    h->free(h, first);
    EXPECT_TRUE(host.clean());
}

// One call of each operation that can be made to fail; true when it succeeded. Each call
// releases whatever it made.
struct OpCall {
    HostOp op;
    std::function<bool(HostServices*)> call;
};

// An entry must call its own operation exactly once, because the test below expects a count of 3
// after three runs. It must also clean up when that call fails, which relies on the release
// functions taking null without complaint. The first entry has to stay Allocate, since another
// test picks it by index.
const OpCall kOpCalls[] = {
    {HostOp::Allocate, [](HostServices* h) {
         void* b = h->allocate(h, 8);
         h->free(h, b);
         return b != nullptr;
     }},
    {HostOp::AllocateZeroed, [](HostServices* h) {
         void* b = h->allocateZeroed(h, 2, 8);
         h->free(h, b);
         return b != nullptr;
     }},
    {HostOp::Resize, [](HostServices* h) {
         void* b = h->resize(h, nullptr, 8);
         h->free(h, b);
         return b != nullptr;
     }},
    {HostOp::CreateObject, [](HostServices* h) {
         GraphicObject* o = h->createObject(h, GO_TEXT);
         h->destroyObject(h, o);
         return o != nullptr;
     }},
    {HostOp::AppendObject, [](HostServices* h) {
         GraphicObject* head = nullptr;
         GraphicObject* o = h->createObject(h, GO_END);
         bool ok = h->appendObject(h, &head, o, -1) != 0;
         // A failed append leaves the object with the caller, while a successful one gives it to
         // the queue, which destroyQueue then releases.
         if (!ok) h->destroyObject(h, o);
         h->destroyQueue(h, &head);
         return ok;
     }},
    {HostOp::TakeObject, [](HostServices* h) {
         GraphicObject* head = nullptr;
         h->appendObject(h, &head, h->createObject(h, GO_END), -1);
         // When the take fails the object is still queued and goes with destroyQueue; when it
         // succeeds it belongs to the caller.
         GraphicObject* o = h->takeObject(h, &head, 0);
         h->destroyObject(h, o);
         h->destroyQueue(h, &head);
         return o != nullptr;
     }},
    {HostOp::CreateColourTable, [](HostServices* h) {
         GraphicObject* o = h->createObject(h, GO_BITMAP);
         ColourTable* t = h->createColourTable(h, 2);
         // The table can only be released through a bitmap, so one is made to own it; after a
         // failure the bitmap simply holds null.
         reinterpret_cast<GoBitmap*>(o)->bitmap.colours = t;
         h->destroyObject(h, o);
         return t != nullptr;
     }},
    {HostOp::CreateBezierList, [](HostServices* h) {
         BezierList* l = h->createBezierList(h, 1);
         h->freeBezierList(h, l);
         return l != nullptr;
     }},
    {HostOp::CreatePointList, [](HostServices* h) {
         PointList* l = h->createPointList(h, 1);
         h->freePointList(h, l);
         return l != nullptr;
     }},
    {HostOp::CopyPointList, [](HostServices* h) {
         PointList* l = h->createPointList(h, 1);
         // The copy is a block of its own, and original and copy are released separately.
         PointList* c = h->copyPointList(h, l);
         h->freePointList(h, l);
         h->freePointList(h, c);
         return c != nullptr;
     }},
    {HostOp::CreateRegionBlock, [](HostServices* h) {
         RegionBlock* b = h->createRegionBlock(h, 1);
         h->freeRegionBlock(h, b);
         return b != nullptr;
     }},
    {HostOp::AddRegionSpan, [](HostServices* h) {
         RegionBlock* b = h->createRegionBlock(h, 1);
         // The span belongs to the region block and is released with it, so a failed or successful
         // addition needs the same cleanup.
         bool ok = h->addRegionSpan(h, scansOf(b), 1, 2) != 0;
         h->freeRegionBlock(h, b);
         return ok;
     }},
    {HostOp::FlattenBezier, [](HostServices* h) {
         BezierList* l = h->createBezierList(h, 1);
         segmentsOf(l)[0] = BezierSegment{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
         PointList* p = h->flattenBezier(h, &l);
         h->freePointList(h, p);
         h->freeBezierList(h, l);
         return p != nullptr;
     }},
    {HostOp::FlattenCircularArc, [](HostServices* h) {
         CircularArcParams arc{1, {0, 0}, {1, 0}, {0, 1}, 10};
         PointList* p = h->flattenCircularArc(h, &arc);
         h->freePointList(h, p);
         return p != nullptr;
     }},
    {HostOp::FlattenEllipticalArc, [](HostServices* h) {
         EllipticalArcParams arc{{0, 0}, {20, 0}, {0, 10}, {1, 0}, {0, 1}};
         PointList* p = h->flattenEllipticalArc(h, &arc);
         h->freePointList(h, p);
         return p != nullptr;
     }},
};

TEST(HostFailures, TheNthCallFailsAndOnlyThatOne) {
    for (const OpCall& c : kOpCalls) {
        StandaloneHost host;
        HostServices* h = host.services();
        // With the second call armed, the three runs must succeed, fail and succeed again. The
        // failed call counts too, which makes the total 3.
        host.failNthCall(c.op, 2);
        EXPECT_TRUE(c.call(h)) << static_cast<int>(c.op);
        EXPECT_FALSE(c.call(h)) << static_cast<int>(c.op);
        EXPECT_TRUE(c.call(h)) << static_cast<int>(c.op);
        EXPECT_EQ(host.calls(c.op), 3u) << static_cast<int>(c.op);
        EXPECT_TRUE(host.clean()) << static_cast<int>(c.op) << ": " << host.accountingReport();
    }
}

TEST(HostFailures, SeveralPendingFailuresAndClearing) {
    StandaloneHost host;
    HostServices* h = host.services();
    const OpCall& allocate = kOpCalls[0];
    host.failNthCall(HostOp::Allocate, 1);
    host.failNthCall(HostOp::Allocate, 3);
    host.failNthCall(HostOp::Allocate, 5);
    EXPECT_FALSE(allocate.call(h));
    EXPECT_TRUE(allocate.call(h));
    EXPECT_FALSE(allocate.call(h));
    // Failures 1 and 3 have been used up by now; clearing drops the one armed for call 5, so the
    // fifth call succeeds as well.
    host.clearFailures();
    EXPECT_TRUE(allocate.call(h));
    EXPECT_TRUE(allocate.call(h));
    EXPECT_EQ(host.calls(HostOp::Allocate), 5u);
    EXPECT_EQ(host.calls(HostOp::Resize), 0u);
    EXPECT_TRUE(host.clean());
}

TEST(HostFailures, DeriveBitmapIsCountedAndRefusesABitmapWithoutRows) {
    StandaloneHost host;
    HostServices* h = host.services();
    GraphicObject* bitmap = h->createObject(h, GO_BITMAP);
    // A refused call still counts, and the source bitmap remains the caller's to destroy.
    EXPECT_EQ(h->deriveBitmap(h, bitmap), nullptr);
    EXPECT_EQ(host.calls(HostOp::DeriveBitmap), 1u);
    h->destroyObject(h, bitmap);
    EXPECT_TRUE(host.clean());
}

TEST(HostFont, DefaultFontIsAnsi) {
    StandaloneHost host;
    LogFontA font;
    // Filling the structure with a nonzero pattern first exposes any checked field that
    // defaultFont leaves unset, including a missing terminator in the face name.
    std::memset(&font, 0x5A, sizeof font);
    host.system()->defaultFont(host.system(), &font);
    EXPECT_EQ(font.lfCharSet, 0);
    // In a Windows LOGFONT a negative height asks for a character height rather than a cell
    // height, and weight 400 is normal.
    EXPECT_EQ(font.lfHeight, -16);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_STREQ(font.lfFaceName, "Sans");
    EXPECT_TRUE(host.clean());
}

TEST(HostLifetime, HostsAreIndependentAndFreeLeftoversOnDestruction) {
    StandaloneHost first;
    {
        StandaloneHost second;
        HostServices* h = second.services();
        RegionBlock* region = h->createRegionBlock(h, 2);
        h->addRegionSpan(h, scansOf(region), 1, 2);
        h->allocate(h, 32);
        // The region and its span count as one block, and the plain allocation, whose pointer is
        // dropped on purpose, is the second.
        EXPECT_EQ(second.liveBlocks(), 2u);
        EXPECT_NE(second.accountingReport().find("2 live blocks"), std::string::npos);
        // Left for the destructor, which must free it with its spans (the leak checker would say).
    }
    // Nothing that happened in the second host, nor its destruction with blocks still live, may
    // show in the first.
    EXPECT_TRUE(first.clean());
}

}  // namespace
}  // namespace emfsrc
