// Attribute records, save and restore, and the clip objects they emit.
#include <functional>

#include <gtest/gtest.h>

#include "module/instance/emf_source.h"
#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

using Lines = std::vector<std::string>;

// Reads up to the first GO_END and hands the instance to `check` before shutting down.
void withStateAfter(const std::vector<std::uint8_t>& bytes, const std::function<void(const EmfSource&, std::size_t)>& check) {
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        ASSERT_TRUE(reader);
        std::size_t failed = 0;
        reader->readAll(1000, &failed);
        check(*reader->source(), failed);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(DrawState, RestoreBringsBackAttributesAndMarksThemDirty) {
    EmfWriter writer;
    writer.saveDC().setTextColor(255, 0, 0).setBkColor(1, 2, 3).setU32Record(18, 1).setU32Record(20, 7);
    writer.restoreDC();
    withStateAfter(writer.finish(), [](const EmfSource& s, std::size_t failed) {
        EXPECT_EQ(failed, 0u);
        EXPECT_EQ(s.state.saved.textColor.red, 0);
        EXPECT_EQ(s.state.saved.bkColor.red, 255);
        EXPECT_EQ(s.state.saved.bkMode, 2u);
        EXPECT_EQ(s.state.saved.mixMode, 0u);
        EXPECT_EQ(s.state.textAttrDirty, 1u);
        EXPECT_EQ(s.state.lineAttrDirty, 1u);
        EXPECT_EQ(s.state.fillAttrDirty, 1u);
        EXPECT_EQ(s.state.savedStates, nullptr);
    });
}

TEST(DrawState, RestorePopsOneLevelWhateverItsRelativeField) {
    EmfWriter writer;
    writer.saveDC().saveDC().saveDC().restoreDC(-3).restoreDC().restoreDC().restoreDC();
    StandaloneHost host;
    Outcome out = runEmf(host, writer.finish());
    EXPECT_EQ(out.trace, (Lines{"null", "GO_END"}));  // only the fourth restore finds no state
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(DrawState, Rop2AndOtherSimpleRecords) {
    struct Case {
        std::uint32_t rop2;
        std::uint32_t mix;
    };
    for (Case c : {Case{7, 6}, Case{0, 4}, Case{17, 4}, Case{10, 7}, Case{15, 2}}) {
        EmfWriter writer;
        writer.setU32Record(20, 9).setU32Record(20, c.rop2);  // R2_MASKPEN first: mix 4
        withStateAfter(writer.finish(), [&](const EmfSource& s, std::size_t) {
            EXPECT_EQ(s.state.saved.mixMode, c.mix) << "ROP2 " << c.rop2;
            EXPECT_EQ(s.state.lineAttrDirty, 1u);
            EXPECT_EQ(s.state.fillAttrDirty, 1u);
        });
    }
    EmfWriter writer;
    writer.setU32Record(22, 0x19).setBkColor(9, 8, 7).setU32Record(57, 2);
    withStateAfter(writer.finish(), [](const EmfSource& s, std::size_t failed) {
        EXPECT_EQ(failed, 0u);
        EXPECT_EQ(s.state.saved.textAlign, 0x19u);
        EXPECT_EQ(s.state.textUpdateCP, 1u);
        EXPECT_EQ(s.state.saved.bkColor.red, 9);
        EXPECT_EQ(s.state.saved.bkColor.blue, 7);
    });
}

TEST(DrawState, AttributeRecordsShorterThanTheirFieldsFail) {
    EmfWriter writer;
    for (std::uint32_t type : {18u, 20u, 22u, 24u, 25u, 57u}) writer.record(type, Body().u16(1));
    writer.record(30, Body().rect(1, 2, 3, 4).u32(0));  // 20 bytes: fine
    writer.record(30, Body().i32(1).i32(2).i32(3));                         // 12 bytes: fails
    StandaloneHost host;
    Outcome out = runEmf(host, writer.finish());
    EXPECT_EQ(out.failedCalls, 7u);
    EXPECT_EQ(linesOfType(out, "GO_CLIP").size(), 2u);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(DrawState, ClipObjects) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Lines clips;
    };
    const Case cases[] = {
        {"two disjoint clips: the second replaces the first",
         EmfWriter().intersectClip(0, 0, 10, 10).intersectClip(20, 20, 30, 30).finish(),
         {"GO_CLIP clipOn=1 rect={left=0 top=950 right=10 bottom=940}",
          "GO_CLIP clipOn=1 rect={left=20 top=930 right=30 bottom=920}", "GO_CLIP clipOn=0 rect=null"}},
        {"save before any clip, clip, restore: clip off, and again at the end",
         EmfWriter().saveDC().intersectClip(0, 0, 10, 10).restoreDC().finish(),
         {"GO_CLIP clipOn=1 rect={left=0 top=950 right=10 bottom=940}", "GO_CLIP clipOn=0 rect=null",
          "GO_CLIP clipOn=0 rect=null"}},
        {"save inside a clip, clip again, restore: the saved clip comes back",
         EmfWriter().intersectClip(0, 0, 10, 10).saveDC().intersectClip(20, 20, 30, 30).restoreDC().finish(),
         {"GO_CLIP clipOn=1 rect={left=0 top=950 right=10 bottom=940}",
          "GO_CLIP clipOn=1 rect={left=20 top=930 right=30 bottom=920}",
          "GO_CLIP clipOn=1 rect={left=0 top=950 right=10 bottom=940}", "GO_CLIP clipOn=0 rect=null"}},
        {"restore to the same clip emits nothing",
         EmfWriter().intersectClip(0, 0, 10, 10).saveDC().restoreDC().finish(),
         {"GO_CLIP clipOn=1 rect={left=0 top=950 right=10 bottom=940}", "GO_CLIP clipOn=0 rect=null"}},
    };
    for (const Case& c : cases) {
        StandaloneHost host;
        Outcome out = runEmf(host, c.bytes);
        EXPECT_EQ(linesOfType(out, "GO_CLIP"), c.clips) << c.name;
        EXPECT_EQ(out.objects.back(), "GO_END") << c.name;
        EXPECT_TRUE(host.clean()) << c.name << "\n" << host.accountingReport();
    }
}

TEST(DrawState, SetBkColorConsumesThreeBytes) {
    // A 4-byte body leaves one byte for the next header read to skip; a following record reads normally.
    withStateAfter(EmfWriter().setBkColor(10, 20, 30).intersectClip(1, 2, 3, 4).finish(),
                   [](const EmfSource& s, std::size_t failed) {
                       EXPECT_EQ(failed, 0u);
                       EXPECT_EQ(s.state.saved.bkColor.green, 20);
                       EXPECT_EQ(s.state.clipRect.left, 1);
                   });
}

// Every failure of every allocating host call of these records: the call returns null, what
// was queued stays queued and nothing leaks or is released twice.
TEST(DrawState, FailureInjectionOnEveryAllocatingCall) {
    EmfWriter writer;
    writer.saveDC().intersectClip(0, 0, 10, 10).saveDC().intersectClip(5, 5, 6, 6).restoreDC().restoreDC();
    const std::vector<std::uint8_t> bytes = writer.finish();
    for (HostOp op : {HostOp::Allocate, HostOp::CreateObject, HostOp::AppendObject}) {
        const u64 calls = callsDuringWalk(bytes, op);
        ASSERT_GT(calls, 0u);
        for (u32 n = 1; n <= calls; ++n) {
            StandaloneHost host;
            std::size_t failed = 0;
            {
                auto reader = Reader::openBuffer(host, bytes, nullptr);
                if (!reader) continue;  // the failure hit the start itself
                host.failNthCall(op, n);
                auto objects = reader->readAll(1000, &failed);
                ASSERT_FALSE(objects.empty());
                EXPECT_EQ(objectType(objects.back().get()), static_cast<u32>(GO_END));
            }
            // The failed record, and at most the restore that then finds its level missing.
            EXPECT_GE(failed, 1u);
            EXPECT_LE(failed, 2u);
            EXPECT_TRUE(host.clean()) << "op " << static_cast<int>(op) << " call " << n << "\n"
                                      << host.accountingReport();
        }
    }
}

}  // namespace
}  // namespace emfsrc::test
