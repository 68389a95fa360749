// The object pump: end of data, record framing, skipping, unknown types and failing handlers.
#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

using Lines = std::vector<std::string>;

TEST(RecordStream, EndOfPicture) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Lines expected;
    };
    EmfWriter nSize4;
    nSize4.rawRecord(EMR_SETTEXTCOLOR, 4);
    EmfWriter nSize4AfterClip;
    nSize4AfterClip.intersectClip(0, 0, 10, 10).rawRecord(EMR_SETTEXTCOLOR, 4).intersectClip(0, 0, 5, 5);
    const Case cases[] = {
        {"header and EOF only", EmfWriter().finish(), {"GO_END"}},
        {"no EOF record", EmfWriter().finish(false), {"GO_END"}},
        {"nSize 4 ends the picture", nSize4.finish(), {"GO_END"}},
        {"nSize 4 after a clip", nSize4AfterClip.finish(),
         {"GO_CLIP clipOn=1 rect={left=0 top=950 right=10 bottom=940}", "GO_CLIP clipOn=0 rect=null", "GO_END"}},
        {"clip then EOF", EmfWriter().intersectClip(1, 2, 3, 4).finish(),
         {"GO_CLIP clipOn=1 rect={left=1 top=948 right=3 bottom=946}", "GO_CLIP clipOn=0 rect=null", "GO_END"}},
        {"types 0 and 200 are passed over",
         EmfWriter().record(0, Body().u32(7)).record(200, Body().u32(7)).intersectClip(1, 2, 3, 4).finish(),
         {"GO_CLIP clipOn=1 rect={left=1 top=948 right=3 bottom=946}", "GO_CLIP clipOn=0 rect=null", "GO_END"}},
        {"a 100000-byte comment is skipped",
         EmfWriter().comment(100000).intersectClip(1, 2, 3, 4).finish(),
         {"GO_CLIP clipOn=1 rect={left=1 top=948 right=3 bottom=946}", "GO_CLIP clipOn=0 rect=null", "GO_END"}},
    };
    for (const Case& c : cases) {
        StandaloneHost host;
        Outcome out = runEmf(host, c.bytes);
        ASSERT_TRUE(out.started) << c.name;
        EXPECT_EQ(out.objects, c.expected) << c.name;
        EXPECT_EQ(out.failedCalls, 0u) << c.name;
        EXPECT_TRUE(host.clean()) << c.name << "\n" << host.accountingReport();
    }
}

TEST(RecordStream, EndOfDataRepeatsTheEndObjects) {
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, EmfWriter().finish(false), nullptr);
        ASSERT_TRUE(reader);
        for (int i = 0; i < 3; ++i) {
            auto object = reader->next();
            ASSERT_TRUE(object);
            EXPECT_EQ(objectType(object.get()), static_cast<u32>(GO_END));
        }
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(RecordStream, CutOffRecordFailsOnceThenEnds) {
    std::vector<std::uint8_t> bytes = EmfWriter().intersectClip(1, 2, 3, 4).finish(false);
    bytes.resize(bytes.size() - 6);  // the clip record loses part of its body
    StandaloneHost host;
    Outcome out = runEmf(host, bytes);
    EXPECT_EQ(out.trace, (Lines{"null", "GO_END"}));
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(RecordStream, RecordsStraddlingBufferRefillsAreReadWhole) {
    // Clip records placed so that some of them cross the edge of every buffered block.
    EmfWriter writer;
    writer.comment(32767 - 88 - 20);
    // Each clip lies inside the one before it, so each intersection is the new rectangle.
    for (int i = 0; i < 3000; ++i) writer.intersectClip(i, 0, 3000, 1);
    StandaloneHost host;
    Outcome out = runEmf(host, writer.finish());
    auto clips = linesOfType(out, "GO_CLIP");
    ASSERT_EQ(clips.size(), 3001u);
    EXPECT_EQ(clips[2999], "GO_CLIP clipOn=1 rect={left=2999 top=950 right=3000 bottom=949}");
    EXPECT_EQ(out.failedCalls, 0u);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(RecordStream, LongRecordBodyIsNeverReadPastItsEnd) {
    // A 40000-byte clip record: only its first 16 body bytes are fields.
    Body body;
    body.rect(1, 2, 3, 4).zeros(40000 - 8 - 16);
    StandaloneHost host;
    Outcome out = runEmf(host, EmfWriter().record(EMR_INTERSECTCLIPRECT, body).finish());
    EXPECT_EQ(linesOfType(out, "GO_CLIP").front(), "GO_CLIP clipOn=1 rect={left=1 top=948 right=3 bottom=946}");
    // A record too short for its fixed fields fails instead of reading what follows it.
    StandaloneHost host2;
    Outcome shortOut = runEmf(host2, EmfWriter().record(EMR_INTERSECTCLIPRECT, Body().rect(1, 2, 3, 4)).rawRecord(EMR_INTERSECTCLIPRECT, 16, Body().i32(5).i32(6)).finish());
    EXPECT_EQ(shortOut.failedCalls, 1u);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    EXPECT_TRUE(host2.clean()) << host2.accountingReport();
}

TEST(RecordStream, FailingHandlerHandsOutWhatItQueuedOnTheNextCall) {
    // At EOF with a clip active: the clip-off object is queued, then creating GO_END fails.
    std::vector<std::uint8_t> bytes = EmfWriter().intersectClip(1, 2, 3, 4).finish();
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        ASSERT_TRUE(reader);
        ASSERT_TRUE(reader->next());  // the clip
        host.failNthCall(HostOp::CreateObject, 2);
        EXPECT_FALSE(reader->next());
        auto queued = reader->next();
        ASSERT_TRUE(queued);
        EXPECT_EQ(objectType(queued.get()), static_cast<u32>(GO_CLIP));
        EXPECT_EQ(payloadAs<GoClip>(queued.get())->clipOn, 0u);
        auto end = reader->next();
        ASSERT_TRUE(end);
        EXPECT_EQ(objectType(end.get()), static_cast<u32>(GO_CLIP));  // the end objects again
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(RecordStream, HugeSizeStopsTheWalk) {
    EmfWriter writer;
    writer.intersectClip(1, 2, 3, 4).rawRecord(EMR_GDICOMMENT, 0xFFFF0127u, Body().u32(0)).intersectClip(5, 6, 7, 8);
    StandaloneHost host;
    Outcome out = runEmf(host, writer.finish());
    EXPECT_EQ(out.objects.back(), "GO_END");
    EXPECT_EQ(linesOfType(out, "GO_CLIP").size(), 2u);  // the first clip, then clip-off at the end
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc::test
