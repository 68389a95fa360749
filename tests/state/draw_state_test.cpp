// Attribute records, save and restore, and the clip objects they emit.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

using Lines = std::vector<std::string>;

// A stroked and a closed figure: the line and fill attributes that are due come out before them.
EmfWriter& drawBoth(EmfWriter& w) {
    return w.poly16(87, {{1, 1}, {2, 2}}).boxRecord(43, 0, 0, 5, 5);  // EMR_POLYLINE16, EMR_RECTANGLE
}

std::string lineAttr(int mix) {
    return "GO_LINE_ATTR style=1 width=1 colour=[0, 0, 0] mixCode=" + std::to_string(mix);
}

// The fill attributes under the default pen: the fill code and colours as written, the
// background flag and pattern index only where given.
std::string fillAttr(int code, const char* fill, const char* background, int flag, int mix, int pattern = -1) {
    return std::string("GO_FILL_ATTR outlineStyle=1 outlineWidth=1 outlineColour=[0, 0, 0] outlined=1 fillCode=") +
           std::to_string(code) + " fillColour=" + fill + " backgroundColour=" + background +
           " backgroundFlag=" + std::to_string(flag) +
           (pattern >= 0 ? " patternIndex=" + std::to_string(pattern) : std::string()) +
           " mixCode=" + std::to_string(mix);
}

constexpr const char* kWhite = "[255, 255, 255]";
constexpr const char* kBlack = "[0, 0, 0]";

TEST(DrawState, RestoreBringsBackAttributesAndMarksThemDirty) {
    // A monochrome pattern brush shows the text colour in the fill attributes.
    Body dib;
    dib.dibInfoHeader(8, 8, 1).bytes({0, 0, 0, 0, 255, 255, 255, 0}).zeros(32);
    EmfWriter w;
    w.createPatternBrush(93, 1, dib, 48).selectObject(1);
    drawBoth(w).saveDC().setTextColor(255, 0, 0).setBkColor(1, 2, 3).setU32Record(18, 1).setU32Record(20, 7);
    drawBoth(w).restoreDC();
    // Due again after the restore, with what was saved; the background mode too.
    drawBoth(w).selectObject(0x80000000u);  // WHITE_BRUSH
    drawBoth(w).restoreDC();                // nothing left to restore
    Outcome out = runClean(w.finish());
    EXPECT_EQ(out.failedCalls, 1u);
    EXPECT_EQ(out.trace.end()[-2], "null");
    EXPECT_EQ(linesOfType(out, "GO_LINE_ATTR"), (Lines{lineAttr(0), lineAttr(6), lineAttr(0)}));
    EXPECT_EQ(linesOfType(out, "GO_FILL_ATTR"),
              (Lines{fillAttr(3, kBlack, kWhite, 1, 0, 0), fillAttr(3, "[255, 0, 0]", "[1, 2, 3]", 1, 6, 0),
                     fillAttr(3, kBlack, kWhite, 1, 0, 0), fillAttr(1, kWhite, kWhite, 1, 0)}));
}

TEST(DrawState, RestorePopsTheLevelsItsRelativeFieldNames) {
    EmfWriter writer;
    writer.saveDC().saveDC().saveDC().restoreDC(-3).restoreDC().restoreDC().restoreDC();
    StandaloneHost host;
    Outcome out = runEmf(host, writer.finish());
    EXPECT_EQ(out.trace, (Lines{"null", "null", "null", "GO_END"}));  // -3 took all three levels
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(DrawState, Rop2AndOtherSimpleRecords) {
    struct Case {
        std::uint32_t rop2;
        int mix;
    };
    for (Case c : {Case{7, 6}, Case{0, 4}, Case{17, 4}, Case{10, 7}, Case{15, 2}}) {
        SCOPED_TRACE(c.rop2);
        // R2_MASKPEN first: mix 4. The second record makes both attributes due, whether or not
        // it changes the mix.
        EmfWriter w;
        drawBoth(w.setU32Record(20, 9)).setU32Record(20, c.rop2);
        drawBoth(w);
        Outcome out = runClean(w.finish());
        EXPECT_EQ(linesOfType(out, "GO_LINE_ATTR"), (Lines{lineAttr(4), lineAttr(c.mix)}));
        EXPECT_EQ(linesOfType(out, "GO_FILL_ATTR"),
                  (Lines{fillAttr(1, kWhite, kWhite, 1, 4), fillAttr(1, kWhite, kWhite, 1, c.mix)}));
    }
    EmfWriter w;
    w.setU32Record(22, 0x19).setBkColor(9, 8, 7).setU32Record(57, 2).boxRecord(43, 0, 0, 5, 5);
    Outcome out = runClean(w.finish());
    EXPECT_EQ(out.failedCalls, 0u);
    EXPECT_EQ(linesOfType(out, "GO_FILL_ATTR"), (Lines{fillAttr(1, kWhite, "[9, 8, 7]", 1, 0)}));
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
        {"two disjoint clips: nothing is left to draw",
         EmfWriter().intersectClip(0, 0, 10, 10).intersectClip(20, 20, 30, 30).finish(),
         {"GO_CLIP clipOn=1 rect={left=0 top=950 right=10 bottom=940}",
          "GO_CLIP clipOn=1 rect={left=1 top=1 right=1 bottom=1}", "GO_CLIP clipOn=0 rect=null"}},
        {"two overlapping clips: the second keeps what both let through",
         EmfWriter().intersectClip(0, 0, 10, 10).intersectClip(5, 5, 30, 30).finish(),
         {"GO_CLIP clipOn=1 rect={left=0 top=950 right=10 bottom=940}",
          "GO_CLIP clipOn=1 rect={left=5 top=945 right=10 bottom=940}", "GO_CLIP clipOn=0 rect=null"}},
        {"save before any clip, clip, restore: clip off, and again at the end",
         EmfWriter().saveDC().intersectClip(0, 0, 10, 10).restoreDC().finish(),
         {"GO_CLIP clipOn=1 rect={left=0 top=950 right=10 bottom=940}", "GO_CLIP clipOn=0 rect=null",
          "GO_CLIP clipOn=0 rect=null"}},
        {"save inside a clip, clip again, restore: the saved clip comes back",
         EmfWriter().intersectClip(0, 0, 10, 10).saveDC().intersectClip(5, 5, 30, 30).restoreDC().finish(),
         {"GO_CLIP clipOn=1 rect={left=0 top=950 right=10 bottom=940}",
          "GO_CLIP clipOn=1 rect={left=5 top=945 right=10 bottom=940}",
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
    Outcome out = runClean(EmfWriter().setBkColor(10, 20, 30).intersectClip(1, 2, 3, 4).boxRecord(43, 0, 0, 5, 5).finish());
    EXPECT_EQ(out.failedCalls, 0u);
    EXPECT_EQ(linesOfType(out, "GO_FILL_ATTR"), (Lines{fillAttr(1, kWhite, "[10, 20, 30]", 1, 0)}));
    EXPECT_EQ(linesOfType(out, "GO_CLIP").at(0), "GO_CLIP clipOn=1 rect={left=1 top=948 right=3 bottom=946}");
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
