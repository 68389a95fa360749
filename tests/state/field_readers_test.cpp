// Readers of record fields: byte assembly, floats, and array reads across buffer refills.
#include <gtest/gtest.h>

#include "module/record/record.h"
#include "module/record/region_data.h"
#include "module/state/state.h"
#include "tests/support/emf_writer.h"
#include "tests/support/reader_internals.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

// Fields are little-endian and may be signed: FF 7F gives 32767 and 00 80 gives -32768. The point
// reader also returns the address just past its four bytes, so that calls can be chained.
TEST(FieldReaders, ValuesAtAPointer) {
    const u8 points[] = {0xFF, 0x7F, 0x00, 0x80};
    Point p;
    EXPECT_EQ(readPoint16(points, &p), points + 4);
    EXPECT_EQ(p.x, 32767);
    EXPECT_EQ(p.y, -32768);
    const u8 minusOne[] = {0xFF, 0xFF};
    EXPECT_EQ(readS16(minusOne), -1);
    const u8 rect[] = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F};
    Rect r;
    readRect32(rect, &r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right, INT32_MIN);
    EXPECT_EQ(r.bottom, INT32_MAX);
    // Zeroed, so the float byte order is 0 and 00 00 80 3F reads as 0x3F800000, which is 1.0. With
    // the order set to 1 the same value is stored the other way round.
    EmfSource source{};
    const u8 one[] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(readFloat(&source, one), 1.0);
    source.floatByteOrder = 1;
    const u8 reversed[] = {0x3F, 0x80, 0x00, 0x00};
    EXPECT_EQ(readFloat(&source, reversed), 1.0);
}

// Positions a started reader at the body of the record after `before` and runs `read` there.
template <typename Read>
void atRecordBody(const std::vector<std::uint8_t>& bytes, std::size_t recordsToSkip, Read read) {
    StandaloneHost host;
    {
        // The reader lives in an inner block so that it is destroyed before the host's accounting
        // is checked.
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        ASSERT_TRUE(reader);
        EmfSource* source = ReaderInternals::source(*reader);
        // Runs once more than the number of records to skip: with 0 it stops at the first record
        // the test wrote, with 1 at the second.
        for (std::size_t i = 0; i <= recordsToSkip; ++i) ASSERT_TRUE(readRecordHeader(source));
        read(source);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// Region data as region records carry it: the header, then nCount rectangles.
Body regionData(std::uint32_t nCount, std::uint32_t rectsWritten) {
    Body b;
    b.u32(32).u32(1).u32(nCount).u32(16 * nCount).i32(-5).i32(-6).i32(70).i32(80);
    for (std::uint32_t i = 0; i < rectsWritten; ++i) {
        const int v = static_cast<int>(i);
        // Every rectangle differs from its neighbours, so one read twice, skipped or shifted by a
        // few bytes shows up at its index.
        b.i32(v).i32(-v).i32(v + 10).i32(20000 - v);
    }
    return b;
}

TEST(FieldReaders, RegionDataIsReadWithinItsSizeAndTheRecord) {
    struct Case {
        const char* name;
        std::uint32_t nCount, rectsWritten, cbRgnData;
        bool accepted;
    };
    // Three rectangles need 32 + 48 = 80 bytes. A size of 79 cuts the last one short, and 96
    // reaches past the 80-byte body. The overflowing count would seem to fit if its byte size were
    // computed in 32 bits.
    const Case cases[] = {
        {"three rectangles", 3, 3, 32 + 48, true},
        {"no rectangles", 0, 0, 32, true},
        {"spare bytes after the rectangles", 2, 3, 32 + 48, true},
        {"rectangles beyond cbRgnData", 3, 3, 32 + 47, false},
        {"shorter than its header", 0, 0, 31, false},
        {"cbRgnData beyond the record", 3, 3, 32 + 64, false},
        {"a count whose bytes overflow", 0x10000001u, 3, 32 + 48, false},
        {"rectangles across buffer refills", 5000, 5000, 32 + 16 * 5000, true},
    };
    for (const Case& c : cases) {
        EmfWriter writer;
        writer.record(200, regionData(c.nCount, c.rectsWritten));
        atRecordBody(writer.finish(), 0, [&](EmfSource* source) {
            RegionData region{};
            // The size is passed in directly and is not part of the body written above. A fatal
            // check here leaves only the lambda, so the helper still closes the reader and checks
            // the host.
            ASSERT_EQ(readRegionData(source, c.cbRgnData, &region), c.accepted ? 1u : 0u) << c.name;
            if (!c.accepted) return;
            EXPECT_EQ(region.nCount, c.nCount) << c.name;
            EXPECT_EQ(region.rcBound.left, -5) << c.name;
            EXPECT_EQ(region.rcBound.bottom, 80) << c.name;
            for (std::uint32_t i = 0; i < c.nCount; ++i) {
                Rect r{};
                // Rectangles are read one at a time from the stream after the header, so the loop
                // has to run in order and covers the refills in the case of 5000.
                ASSERT_EQ(readRegionRect(source, &r), 1u) << c.name << " " << i;
                const int v = static_cast<int>(i);
                ASSERT_TRUE(r.left == v && r.top == -v && r.right == v + 10 && r.bottom == 20000 - v) << c.name << " " << i;
            }
        });
    }
}

TEST(FieldReaders, PointListStraddlingTheBufferedBlockIsReadWhole) {
    // The comment ends 4 bytes before the first buffered block does, so the points cross it.
    const std::size_t points = 5000;
    Body body;
    for (std::size_t i = 0; i < points; ++i) body.point(static_cast<int>(i), static_cast<int>(2 * i));
    EmfWriter writer;
    writer.comment(32767 - 88 - 8 - 8 - 4).record(200, body);
    atRecordBody(writer.finish(), 1, [&](EmfSource* source) {
        // The points take 40000 bytes, so the reader has to join pieces from more than one buffer
        // fill.
        PointList* list = readPointList32(source, points);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count, points);
        EXPECT_EQ(pointsOf(list)[4999].x, 4999);
        EXPECT_EQ(pointsOf(list)[4999].y, 950 - 9998);  // mapped: y up
        // Nothing may be left over, or the next record header would be read from the wrong place.
        EXPECT_EQ(source->cursor.recordRemaining, 0u);
        // The list belongs to the caller and goes back through the host that made it.
        hostOf(source)->freePointList(hostOf(source), list);
    });
}

TEST(FieldReaders, CountsTheRecordCannotHoldFailBeforeAllocating) {
    EmfWriter writer;
    writer.record(200, Body().point(1, 2).point(3, 4));
    struct Case {
        const char* name;
        PointList* (*read)(EmfSource*, u32);
        u32 n;
    };
    // The body has 16 bytes. Three points of 8 bytes need 24, five of 4 bytes need 20, and
    // 0x20000001 points of 8 bytes would wrap to just 8 in 32 bits and seem to fit.
    const Case cases[] = {
        {"three POINTL in a two-point body", readPointList32, 3},
        {"five POINTS in a two-POINTL body", readPointList16, 5},
        {"a count whose byte size overflows", readPointList32, 0x20000001u},
    };
    for (const Case& c : cases) {
        atRecordBody(writer.finish(), 0, [&](EmfSource* source) {
            EXPECT_EQ(c.read(source, c.n), nullptr) << c.name;
            // A refused count must not consume anything, so the whole body is still there.
            EXPECT_EQ(source->cursor.recordRemaining, 16u) << c.name;
        });
    }
    atRecordBody(writer.finish(), 0, [](EmfSource* source) {
        // 0x40000001 values of 4 bytes would wrap to 4 bytes. After the refusal the same body
        // still yields its four values.
        EXPECT_EQ(readU32Array(source, 0x40000001u), nullptr);
        u32* values = readU32Array(source, 4);
        ASSERT_TRUE(values);
        EXPECT_EQ(values[3], 4u);
        hostOf(source)->free(hostOf(source), values);
        // The body is used up by now, yet a count of zero succeeds with an empty list, which has
        // to be freed like any other.
        PointList* empty = readPointList16(source, 0);
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->count, 0u);
        hostOf(source)->freePointList(hostOf(source), empty);
    });
}

// A record that claims far more than the stream holds: the reader gathers what arrives and
// never asks the host for a list of the claimed size.
TEST(FieldReaders, ClaimedSizesBeyondTheStreamAllocateNothingForTheClaim) {
    const u32 claimed = 100000000;  // 800 MB of POINTL
    Body body;
    body.u32(claimed);
    for (int i = 0; i < 10000; ++i) body.point(i, i);
    EmfWriter writer;
    // The size field promises 800000012 bytes while only 10000 points follow, so the claim passes
    // any check against the record's own size and fails only when the stream runs out.
    writer.rawRecord(200, 8 + 4 + claimed * 8u, body);
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, writer.finish(false), nullptr);
        ASSERT_TRUE(reader);
        EmfSource* source = ReaderInternals::source(*reader);
        ASSERT_TRUE(readRecordHeader(source));
        // Steps over the count so that the readers start at the points.
        consumeBody(source, 4);
        EXPECT_EQ(readPointList32(source, claimed), nullptr);
        // Counts requests, so even an attempt that the host turned down would show here.
        EXPECT_EQ(host.calls(HostOp::CreatePointList), 0u);
        EXPECT_EQ(readU32Array(source, claimed), nullptr);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(FieldReaders, RequireBodyNeverYieldsBytesPastTheRecord) {
    EmfWriter writer;
    // The second record puts further bytes right behind the first body, so asking for 9 would
    // reach into the next header if the record's end were not respected.
    writer.record(200, Body().u32(1).u32(2)).record(200, Body().u32(3));
    atRecordBody(writer.finish(), 0, [](EmfSource* source) {
        EXPECT_TRUE(requireBody(source, 8));
        EXPECT_FALSE(requireBody(source, 9));
        EXPECT_EQ(bufferedBodyBytes(source), 8u);
    });
}

TEST(FieldReaders, AStoredBodyIsReadInPlaceAndTheStreamedRecordComesBack) {
    EmfWriter writer;
    writer.record(200, Body().u32(1).u32(2));
    atRecordBody(writer.finish(), 0, [](EmfSource* source) {
        // Copied before the scope replaces the cursor, to compare with what the scope puts back.
        const RecordCursor streamed = source->cursor;
        const u8 stored[] = {9, 0, 0, 0, 8, 0, 0, 0};
        {
            StoredBodyScope scope(source, EMR_CREATEPEN, stored, sizeof stored);
            EXPECT_EQ(source->cursor.recordType, static_cast<u32>(EMR_CREATEPEN));
            // Past its end the stored body yields nothing, and nothing is refilled.
            EXPECT_EQ(bodyBytesAtHand(source, 100), 8u);
            EXPECT_FALSE(requireBody(source, 9));
            u32* values = readU32Array(source, 2);
            ASSERT_TRUE(values);
            EXPECT_EQ(values[0], 9u);
            EXPECT_EQ(values[1], 8u);
            hostOf(source)->free(hostOf(source), values);
            // Reading the stored values uses up the stored body only; the streamed record's 8
            // bytes are checked once the scope has ended.
            EXPECT_EQ(source->cursor.recordRemaining, 0u);
        }
        EXPECT_EQ(source->cursor.readPtr, streamed.readPtr);
        EXPECT_EQ(source->cursor.readEnd, streamed.readEnd);
        EXPECT_EQ(source->cursor.recordRemaining, 8u);
        // The streamed body can still be read after the scope: its second value, at byte 4, is 2.
        EXPECT_EQ(readU32(requireBody(source, 8) + 4), 2u);
    });
}

}  // namespace
}  // namespace emfsrc::test
