// The clip as a shape, for a host that asked for it: what each clip record makes of the clip in
// force, saved states, the meta region, the bound on chains, and failed host calls.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module/host/extensions.h"
#include "tests/support/emf_writer.h"
#include "tests/support/failure_sweep.h"
#include "standalone/host.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

using Lines = std::vector<std::string>;

constexpr std::uint32_t RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;

struct R {
    int l, t, r, b;
};

// EMR_EXTSELECTCLIPRGN with an RGNDATA of the rectangles (device units), or no data at all.
EmfWriter& selectClipRegion(EmfWriter& w, std::uint32_t mode, const std::vector<R>& rects, bool noData = false) {
    Body body;
    if (noData) return w.record(EMR_EXTSELECTCLIPRGN, body.u32(0).u32(mode));
    // Here the count always agrees with the rectangles written; a region of two has 32 + 32 = 64
    // bytes.
    auto n = static_cast<std::uint32_t>(rects.size());
    body.u32(32 + 16 * n).u32(mode).u32(32).u32(1).u32(n).u32(16 * n).rect(0, 0, 0, 0);
    for (const R& r : rects) body.rect(r.l, r.t, r.r, r.b);
    return w.record(EMR_EXTSELECTCLIPRGN, body);
}

// A closed triangle in a path, selected as the clip by mode.
EmfWriter& clipToTriangle(EmfWriter& w, std::uint32_t mode) {
    // The figure has to be drawn between the begin and end records, and the path ended before it
    // can be selected as the clip.
    w.record(EMR_BEGINPATH).moveTo(0, 0).lineTo(100, 0).lineTo(50, 80).record(EMR_CLOSEFIGURE);
    return w.record(EMR_ENDPATH).setU32Record(EMR_SELECTCLIPPATH, mode);
}

// The dump line of a clip shape of rectangles (output coordinates: y lands at 950 - y).
std::string shape(int clip, int parent, const char* combine, const std::vector<R>& rects, int fillMode = 1) {
    std::string figures = "[";
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const R& r = rects[i];
        auto p = [](int x, int y) { return "[" + std::to_string(x) + ", " + std::to_string(y) + "]"; };
        figures += (i ? ", [" : "[") + p(r.l, r.t) + ", " + p(r.r, r.t) + ", " + p(r.r, r.b) + ", " + p(r.l, r.b) + "]";
    }
    figures += "]";
    return "GO_CLIP_SHAPE clip=" + std::to_string(clip) + " parent=" + std::to_string(parent) + " combine=\"" +
           combine + "\" fillMode=" + std::to_string(fillMode) + " figures=" + figures;
}
// Selecting clip 0 means no clip at all; another number brings back a shape that was emitted
// earlier.
std::string selectLine(int clip) {
    return "GO_CLIP_SELECT clip=" + std::to_string(clip);
}

// The clip objects of a walk with clip shapes, checked clean; no GO_CLIP may come out.
Lines clipShapesOf(const std::vector<std::uint8_t>& bytes, std::size_t* failed = nullptr) {
    Outcome out = runClean(bytes, EMFSRC_EXT_CLIP_SHAPES);
    // With the extension on, shapes replace the plain rectangle objects, so seeing both kinds
    // would be an error.
    EXPECT_TRUE(linesOfType(out, "GO_CLIP").empty());
    EXPECT_EQ(out.objects.back(), "GO_END");
    if (failed) *failed = out.failedCalls;
    Lines lines;
    for (const std::string& line : out.objects) {
        // Searching backwards from position 0 is a prefix test. The trailing underscore lets
        // shapes and selections through together, in the order they came out, which the cases
        // depend on.
        if (line.rfind("GO_CLIP_", 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST(ClipShapes, EachRecordCombinesWithTheClipInForce) {
    struct Case {
        const char* name;
        // A function instead of finished bytes, so each case writes its records into a fresh
        // writer inside the loop.
        std::function<void(EmfWriter&)> write;
        Lines clips;
    };
    // Clips are numbered from 1 in order of emission, and a new shape is in force without a select
    // line. In the first case the second shape has parent 0, because the overlap (10, 10, 50, 50)
    // is again a plain rectangle and needs no reference to clip 1.
    const Case cases[] = {
        {"a rectangle cut from a rectangle folds into one",
         [](EmfWriter& w) { w.intersectClip(0, 0, 50, 50).intersectClip(10, 10, 100, 100); },
         {shape(1, 0, "and", {{0, 950, 50, 900}}), shape(2, 0, "and", {{10, 940, 50, 900}}), selectLine(0)}},
        {"an exclusion is a hole in the clip",
         [](EmfWriter& w) { w.intersectClip(0, 0, 50, 50).record(EMR_EXCLUDECLIPRECT, Body().rect(10, 10, 20, 20)); },
         {shape(1, 0, "and", {{0, 950, 50, 900}}), shape(2, 1, "diff", {{10, 940, 20, 930}}), selectLine(0)}},
        {"a region keeps every rectangle, gaps between them clipped",
         [](EmfWriter& w) { selectClipRegion(w, RGN_COPY, {{0, 0, 10, 10}, {100, 100, 110, 110}}); },
         {shape(1, 0, "and", {{0, 950, 10, 940}, {100, 850, 110, 840}}), selectLine(0)}},
        {"OR before any clip leaves the whole surface",
         [](EmfWriter& w) { selectClipRegion(w, RGN_OR, {{0, 0, 10, 10}}); }, {}},
        {"XOR and DIFF before any clip cut the region out of the whole surface",
         [](EmfWriter& w) {
             // Without a clip the whole surface is the starting point, and combining it with a
             // region by XOR removes the region just as DIFF does. Both therefore appear as a diff
             // with parent 0.
             selectClipRegion(w, RGN_XOR, {{0, 0, 10, 10}});
             // Lifts the clip so the DIFF below also starts from the whole surface. Numbering does
             // not start over: the next shape is clip 2.
             selectClipRegion(w, RGN_COPY, {}, true);
             selectClipRegion(w, RGN_DIFF, {{0, 0, 10, 10}});
         },
         {shape(1, 0, "diff", {{0, 950, 10, 940}}), selectLine(0), shape(2, 0, "diff", {{0, 950, 10, 940}}), selectLine(0)}},
        {"OR and XOR combine with a clip in force",
         [](EmfWriter& w) {
             w.intersectClip(0, 0, 50, 50);
             // A union with a clip in force may not be a rectangle, so the new shape names clip 1
             // as its parent, and the XOR after it names clip 2.
             selectClipRegion(w, RGN_OR, {{40, 40, 60, 60}});
             selectClipRegion(w, RGN_XOR, {{0, 0, 10, 10}});
         },
         {shape(1, 0, "and", {{0, 950, 50, 900}}), shape(2, 1, "or", {{40, 910, 60, 890}}),
          shape(3, 2, "xor", {{0, 950, 10, 940}}), selectLine(0)}},
        {"a path clip keeps its figures and the fill mode in force",
         [](EmfWriter& w) { clipToTriangle(w.setU32Record(EMR_SETPOLYFILLMODE, 2), RGN_COPY); },
         {"GO_CLIP_SHAPE clip=1 parent=0 combine=\"and\" fillMode=2 figures=[[[0, 950], [100, 950], [50, 870], "
          "[0, 950]]]",
          selectLine(0)}},
        {"a restore selects the saved clip again",
         [](EmfWriter& w) {
             w.intersectClip(0, 0, 50, 50).saveDC().record(EMR_EXCLUDECLIPRECT, Body().rect(10, 10, 20, 20));
             // The first restore changes the clip in force, so clip 1 is selected by number
             // instead of being emitted again. The second save and restore change nothing and give
             // no line.
             w.restoreDC(-1).saveDC().restoreDC(-1);
         },
         {shape(1, 0, "and", {{0, 950, 50, 900}}), shape(2, 1, "diff", {{10, 940, 20, 930}}), selectLine(1), selectLine(0)}},
        {"an offset moves the clip in force",
         [](EmfWriter& w) {
             w.record(EMR_OFFSETCLIPRGN, Body().point(5, 5));  // no clip: nothing to move
             // The hole makes the clip in force depend on a parent. Moving it gives an offset of
             // clip 2 as a whole, with dy = -5 because output y runs the other way.
             w.intersectClip(0, 0, 10, 10).record(EMR_EXCLUDECLIPRECT, Body().rect(2, 2, 4, 4));
             w.record(EMR_OFFSETCLIPRGN, Body().point(5, 5));
         },
         {shape(1, 0, "and", {{0, 950, 10, 940}}), shape(2, 1, "diff", {{2, 948, 4, 946}}),
          "GO_CLIP_SHAPE clip=3 parent=2 combine=\"offset\" dx=5 dy=-5", selectLine(0)}},
        {"the meta region limits every later clip, and lifting the clip goes back to it",
         [](EmfWriter& w) {
             // Clip 1 becomes the meta region here. The later RGN_COPY replaces only the clip on
             // top of it, so its shape has parent 1 and not 0, and lifting that clip selects 1
             // again.
             w.intersectClip(0, 0, 50, 50).record(EMR_SETMETARGN);
             selectClipRegion(w, RGN_COPY, {{40, 40, 60, 60}});
             selectClipRegion(w, RGN_COPY, {}, true);
             selectClipRegion(w, RGN_OR, {{0, 0, 10, 10}});  // no clip of its own: the meta region stays
         },
         {shape(1, 0, "and", {{0, 950, 50, 900}}), shape(2, 1, "and", {{40, 910, 60, 890}}), selectLine(1), selectLine(0)}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        c.write(w);
        std::size_t failed = 0;
        EXPECT_EQ(clipShapesOf(w.finish(), &failed), c.clips) << c.name;
        EXPECT_EQ(failed, 0u) << c.name;
    }
}

// Parses "clip=N parent=P" from a clip shape's line.
std::pair<int, int> numbers(const std::string& line) {
    // Zeros are left in place if the line does not parse, and the caller then fails on them
    // because clip numbers start at 1.
    int clip = 0, parent = 0;
    std::sscanf(line.c_str(), "GO_CLIP_SHAPE clip=%d parent=%d", &clip, &parent);
    return {clip, parent};
}

TEST(ClipShapes, ChainsOfCombinationsStayShallow) {
    // A thousand holes, each cut from the clip before: a host resolving the last clip through
    // its parents must not recurse a thousand deep.
    EmfWriter w;
    // Wide enough to contain every hole, the last of which spans x from 4995 to 4997.
    w.intersectClip(0, 0, 5000, 100);
    // Each hole is 2 wide with a gap of 3 before the next, so they neither touch nor overlap.
    for (int i = 0; i < 1000; ++i) w.record(EMR_EXCLUDECLIPRECT, Body().rect(5 * i, 10, 5 * i + 2, 20));
    // Indexed by clip number. Entry 0 stands for no parent at depth 0, so the first real clip gets
    // depth 1.
    std::vector<int> depth(1, 0);
    int deepest = 0;
    for (const std::string& line : clipShapesOf(w.finish())) {
        if (line.rfind("GO_CLIP_SHAPE", 0) != 0) continue;
        auto [clip, parent] = numbers(line);
        // Holds only if clips are numbered without gaps, which is what lets the vector index serve
        // as the clip number.
        ASSERT_EQ(clip, static_cast<int>(depth.size()));
        // A parent has to be emitted before its child; otherwise its depth would not be known yet
        // and the lookup below would run past the end.
        ASSERT_LT(parent, clip);
        depth.push_back(depth[static_cast<std::size_t>(parent)] + 1);
        deepest = std::max(deepest, depth.back());
    }
    // Guards against passing for want of shapes: the bound below would mean little if the holes
    // had not come out as clips.
    EXPECT_GT(depth.size(), 1000u);
    // If every hole simply named the clip before it, the last would lie at depth 1001.
    EXPECT_LE(deepest, 34);
}

TEST(ClipShapes, TheBaseCatalogueIsUntouched) {
    EmfWriter w;
    w.intersectClip(0, 0, 50, 50).record(EMR_EXCLUDECLIPRECT, Body().rect(10, 10, 20, 20)).record(EMR_SETMETARGN);
    clipToTriangle(w, RGN_AND);
    const std::vector<std::uint8_t> bytes = w.finish();
    // Walked without the extension flag, the same kinds of clip record may only give plain
    // rectangle objects.
    Outcome base = runClean(bytes);
    for (const std::string& line : base.objects) EXPECT_EQ(line.rfind("GO_CLIP_", 0), std::string::npos) << line;
    EXPECT_EQ(linesOfType(base, "GO_CLIP").size(), 3u);
}

TEST(ClipShapes, FailedHostCallsLeaveNothingAllocated) {
    EmfWriter w;
    w.saveDC().intersectClip(0, 0, 50, 50).intersectClip(5, 5, 40, 40);
    selectClipRegion(w, RGN_AND, {{10, 20, 110, 220}, {0, 0, 5, 5}});
    w.record(EMR_EXCLUDECLIPRECT, Body().rect(1, 1, 2, 2)).record(EMR_OFFSETCLIPRGN, Body().point(5, 5));
    w.record(EMR_SETMETARGN);
    clipToTriangle(w, RGN_XOR);
    selectClipRegion(w, RGN_COPY, {}, true);
    w.boxRecord(EMR_RECTANGLE, 0, 0, 5, 5).restoreDC(1);
    const std::vector<std::uint8_t> bytes = w.finish();
    StandaloneHost reference;
    Outcome full = runEmf(reference, bytes, 100000, EMFSRC_EXT_CLIP_SHAPES);
    ASSERT_EQ(full.failedCalls, 0u);
    // Makes sure the sweep really covers the making of shapes and not just a walk that skips them.
    ASSERT_GE(linesOfType(full, "GO_CLIP_SHAPE").size(), 6u);
    for (HostOp op : everyOpButTake()) {
        for (u64 n = 1; n <= reference.calls(op); ++n) {
            StandaloneHost host;
            host.failNthCall(op, static_cast<u32>(n));
            Outcome out = runEmf(host, bytes, 100000, EMFSRC_EXT_CLIP_SHAPES);
            EXPECT_TRUE(host.clean()) << "call " << n << "\n" << host.accountingReport();
            if (!out.started) continue;  // the failed call was one of the start's
            // Once the reader has started, a failing host call has to surface as at least one
            // failed call and may not be swallowed.
            EXPECT_GE(out.failedCalls, 1u) << "call " << n;
            EXPECT_EQ(out.objects.back(), "GO_END") << "call " << n;
        }
    }
}

}  // namespace
}  // namespace emfsrc::test
