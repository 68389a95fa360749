// Pattern brushes: conversion at the first selection into a GO_PATTERN and a pattern-table entry.
#include <gtest/gtest.h>

#include "tests/bitmaps/dib_harness.h"
#include "tests/objects/object_walk.h"
#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

using Bytes = std::vector<u8>;
constexpr u32 kMonoBrush = 93;
constexpr u32 kDibBrush = 94;

// An 8 x 8 one-bit bitmap (black, white) whose row r is the byte 0x11 * r.
Body monoDib(Rgb first = {0, 0, 0}, Rgb second = {255, 255, 255}) {
    Body b;
    b.dibInfoHeader(8, 8, 1);
    b.u8(first.blue).u8(first.green).u8(first.red).u8(0).u8(second.blue).u8(second.green).u8(second.red).u8(0);
    for (u8 r = 0; r < 8; ++r) b.u8(static_cast<u8>(0x11 * r)).u8(0).u8(0).u8(0);
    return b;
}
constexpr u32 kMonoBmi = 40 + 8;

EmfWriter& rect(EmfWriter& w) {
    return w.boxRecord(43, 0, 0, 5, 5);  // EMR_RECTANGLE
}

// The fill attributes of pattern `index` drawn in `fill` on `background`.
std::string patternFill(int index, Rgb fill = {0, 0, 0}, Rgb background = {255, 255, 255}) {
    FillFields f;
    f.fillCode = 3;
    f.patternIndex = index;
    f.fill = fill;
    f.background = background;
    return fillAttr(f);
}

Bytes pixelsOf(const GoPattern* p) {
    const u8* pixels = static_cast<const u8*>(p->bitmap.hostPixels);
    return pixels ? Bytes(pixels, pixels + p->bitmap.hostPixelBytes) : Bytes();
}

TEST(PatternBrush, AMonochromeBrushSelectedTwiceMakesOnePattern) {
    EmfWriter writer;
    writer.createPatternBrush(kMonoBrush, 1, monoDib({10, 20, 30}, {40, 50, 60}), kMonoBmi);
    rect(writer.selectObject(1).selectObject(1));
    walkThen(writer.finish(), [](const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 0u);
        // The second selection finds the pattern the first made; a monochrome pattern is drawn
        // in the text and background colours.
        EXPECT_EQ(walk.types(), (Lines{"GO_PATTERN", "GO_FILL_ATTR", "GO_RECT", "GO_END"}));
        EXPECT_EQ(walk.dump(GO_FILL_ATTR), (Lines{patternFill(0)}));
        const GoPattern* p = walk.patterns().at(0);
        EXPECT_EQ(p->one, 1u);
        EXPECT_EQ(p->patternIndex, 0u);
        EXPECT_EQ(p->bitmap.width, 8);
        EXPECT_EQ(p->bitmap.height, 8);
        EXPECT_EQ(p->bitmap.bitsPerPixel, 1u);
        EXPECT_EQ(p->bitmap.bytesPerRow, 1u);
        EXPECT_EQ(p->bitmap.rowOrder, 0u);
        EXPECT_EQ(p->bitmap.pixelKind, 3u);
        EXPECT_EQ(pixelsOf(p), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
        // The pattern's row function delivers the same rows from its own pixels.
        GoBitmapFields rows = p->bitmap;
        u8 row = 0;
        for (i32 r = 0; r < 8; ++r) {
            EXPECT_EQ(rows.rowFunction(&rows, &row), 7 - r);
            EXPECT_EQ(row, 0x11 * r);
        }
        EXPECT_EQ(rows.rowFunction(&rows, &row), -1);
        ASSERT_NE(p->bitmap.colours, nullptr);
        EXPECT_EQ(entriesOf(p->bitmap.colours)[1].green, 50);
    });
}

TEST(PatternBrush, EverySelectionMakesThePatternCurrentAndOnlyTheFillDue) {
    struct Case {
        const char* name;
        Records records;
    };
    const Case cases[] = {
        {"first selection", [](EmfWriter& w) { w.selectObject(1); }},
        {"again after another brush",
         [](EmfWriter& w) { w.selectObject(1).createBrush(2, 2, 9, 9, 9, 4).selectObject(2).selectObject(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn = drawnAfter([&](EmfWriter& w) {
            w.createPatternBrush(kMonoBrush, 1, monoDib(), kMonoBmi);
            c.records(w);
        });
        EXPECT_EQ(drawn.failedCalls, 0u);
        EXPECT_EQ(drawn.objects, drawnWith(kDefaultLine, patternFill(0), false, true, {"GO_PATTERN"}));
    }
}

TEST(PatternBrush, DibBrushesOfSeveralKinds) {
    struct Case {
        const char* name;
        Body dib;
        u32 bmiBytes;
        u32 bitsGap;
        u32 bitsPerPixel;
        Bytes pixels;
        bool colours;
        Rgb fore{0, 0, 0}, back{0, 0, 0};  // colour-table entries 0 and 1, zero without a table
    };
    Body rgb;
    rgb.dibInfoHeader(2, 2, 24).bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    Body indexed;
    indexed.dibInfoHeader(2, 1, 8, 0, 2).bytes({3, 2, 1, 0, 6, 5, 4, 0}).bytes({1, 0, 0, 0});
    Body plain16;
    plain16.dibInfoHeader(1, 1, 16).u16(0x7C00).u16(0);
    Body rle8;
    rle8.dibInfoHeader(4, 2, 8, 1, 2).zeros(8).bytes({2, 1, 0, 0, 4, 1, 0, 1});
    const Case cases[] = {
        {"24 bits", rgb, 40, 0, 24, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}, false},
        {"24 bits after a gap", rgb, 40, 12, 24, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}, false},
        {"8 bits", indexed, 48, 0, 8, {1, 0}, true, {1, 2, 3}, {4, 5, 6}},
        {"16-bit BI_RGB", plain16, 40, 0, 24, {255, 0, 0}, false},
        {"RLE8", rle8, 48, 0, 8, {1, 1, 0, 0, 1, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter writer;
        rect(writer.createPatternBrush(kDibBrush, 7, c.dib, c.bmiBytes, c.bitsGap).selectObject(7));
        walkThen(writer.finish(), [&](const Walk& walk) {
            EXPECT_EQ(walk.failedCalls, 0u);
            ASSERT_EQ(walk.patterns().size(), 1u);
            const GoPattern* p = walk.patterns()[0];
            EXPECT_EQ(p->bitmap.bitsPerPixel, c.bitsPerPixel);
            EXPECT_EQ(pixelsOf(p), c.pixels);
            EXPECT_EQ(p->bitmap.colours != nullptr, c.colours);
            // A DIB pattern is drawn in its own first two colours.
            EXPECT_EQ(walk.dump(GO_FILL_ATTR), (Lines{patternFill(0, c.fore, c.back)}));
        });
    }
}

TEST(PatternBrush, TheTableGrowsByThirtyTwo) {
    struct Case {
        u32 brushes;
        u64 growths;
    };
    for (Case c : {Case{1, 1}, Case{32, 1}, Case{33, 2}}) {
        SCOPED_TRACE(c.brushes);
        EmfWriter writer;
        for (u32 i = 1; i <= c.brushes; ++i) {
            writer.createPatternBrush(kMonoBrush, i, monoDib(), kMonoBmi).selectObject(i);
        }
        rect(writer);
        const Bytes bytes = writer.finish();
        // The object table's block of entries grows as the brushes are created.
        EmfWriter creations;
        for (u32 i = 1; i <= c.brushes; ++i) creations.createPatternBrush(kMonoBrush, i, monoDib(), kMonoBmi);
        rect(creations);
        EXPECT_EQ(callsDuringWalk(bytes, HostOp::Resize) - callsDuringWalk(creations.finish(), HostOp::Resize),
                  c.growths);
        walkThen(bytes, [&](const Walk& walk) {
            EXPECT_EQ(walk.failedCalls, 0u);
            ASSERT_EQ(walk.patterns().size(), c.brushes);
            for (u32 i = 0; i < c.brushes; ++i) EXPECT_EQ(walk.patterns()[i]->patternIndex, i);
            EXPECT_EQ(walk.dump(GO_FILL_ATTR), (Lines{patternFill(static_cast<int>(c.brushes) - 1)}));
        });
    }
    // A failed growth leaves the table as it was: pattern 63 is still there, and a later
    // selection of the brush that failed converts it.
    Body coloured;
    coloured.dibInfoHeader(8, 8, 1).bytes({3, 2, 1, 0, 6, 5, 4, 0}).zeros(32);
    EmfWriter writer;
    for (u32 i = 1; i <= 64; ++i) {
        writer.createPatternBrush(i == 64 ? kDibBrush : kMonoBrush, i, coloured, kMonoBmi).selectObject(i);
    }
    writer.createPatternBrush(kMonoBrush, 65, monoDib(), kMonoBmi);
    // The resize that fails: the first after the creation of brush 65.
    const u64 failing = callsDuringWalk(EmfWriter(writer).finish(), HostOp::Resize) + 1;
    writer.selectObject(65).selectObject(64);
    rect(writer).selectObject(65);
    rect(writer);
    walkThen(
        writer.finish(),
        [](const Walk& walk) {
            EXPECT_EQ(walk.failedCalls, 1u);
            ASSERT_EQ(walk.patterns().size(), 65u);
            EXPECT_EQ(walk.patterns()[64]->patternIndex, 64u);
            EXPECT_EQ(walk.dump(GO_FILL_ATTR), (Lines{patternFill(63, {1, 2, 3}, {4, 5, 6}), patternFill(64)}));
        },
        [&](StandaloneHost& host) { host.failNthCall(HostOp::Resize, static_cast<u32>(failing)); });
}

TEST(PatternBrush, ARecreatedIndexSelectsTheNewestPattern) {
    // The text and background colours tell a monochrome pattern from a DIB one.
    EmfWriter writer;
    writer.setTextColor(7, 8, 9).setBkColor(1, 1, 1);
    writer.createPatternBrush(kMonoBrush, 1, monoDib(), kMonoBmi).selectObject(1).deleteObject(1);
    writer.createPatternBrush(kMonoBrush, 2, monoDib(), kMonoBmi).selectObject(2);
    writer.createPatternBrush(kDibBrush, 1, monoDib(), kMonoBmi).selectObject(1);
    rect(writer);
    walkThen(writer.finish(), [](const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 0u);
        ASSERT_EQ(walk.patterns().size(), 3u);
        EXPECT_EQ(walk.dump(GO_FILL_ATTR), (Lines{patternFill(2)}));
    });
    // Deleting a converted brush leaves its pattern; selecting the deleted index does nothing.
    EmfWriter deleted;
    deleted.createPatternBrush(kMonoBrush, 1, monoDib(), kMonoBmi).selectObject(1).selectObject(0x80000000u);
    rect(deleted.deleteObject(1).selectObject(1));
    walkThen(deleted.finish(), [](const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 0u);
        EXPECT_EQ(walk.patterns().size(), 1u);
        EXPECT_EQ(walk.dump(GO_FILL_ATTR), (Lines{kDefaultFill}));  // WHITE_BRUSH stays selected
    });
}

TEST(PatternBrush, BadBrushRecordsFail) {
    struct Case {
        const char* name;
        Body body;
    };
    const Body dib = monoDib();
    auto brush = [&](u32 offBmi, std::size_t dibBytes) {
        Body b;
        b.u32(1).u32(0).u32(offBmi).u32(kMonoBmi).u32(offBmi + kMonoBmi).u32(32);
        return b.bytes(Bytes(dib.data().begin(), dib.data().begin() + static_cast<std::ptrdiff_t>(dibBytes)));
    };
    const Case cases[] = {
        {"fixed fields cut short", Body().u32(1).u32(0).u32(32)},
        {"BITMAPINFO overlapping the fixed fields", brush(24, dib.size())},
        {"BITMAPINFO beyond the body", brush(32 + 200, dib.size())},
        {"BITMAPINFO the body does not hold", brush(32, 30)},
        {"a bit count not taken", Body().u32(1).u32(0).u32(32).u32(40).u32(72).u32(4).dibInfoHeader(1, 1, 7).zeros(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The body stays for a later attempt, which fails again, unless the brush was deleted.
        for (bool deleteAfter : {false, true}) {
            EmfWriter writer;
            writer.record(kMonoBrush, c.body).selectObject(1);
            if (deleteAfter) writer.deleteObject(1);
            rect(writer.selectObject(1));
            walkThen(writer.finish(), [&](const Walk& walk) {
                EXPECT_EQ(walk.failedCalls, deleteAfter ? 1u : 2u);
                EXPECT_TRUE(walk.patterns().empty());
                EXPECT_EQ(walk.dump(GO_FILL_ATTR), (Lines{kDefaultFill}));
            });
        }
    }
}

TEST(PatternBrush, ALongBrushBodyIsConverted) {
    // 24 bits, 128 x 128: a body of more than 49000 bytes, gathered across refills.
    Body dib;
    dib.dibInfoHeader(128, 128, 24);
    Bytes expected;
    for (u32 r = 0; r < 128; ++r) {
        for (u32 x = 0; x < 128; ++x) {
            dib.u8(static_cast<u8>(x)).u8(static_cast<u8>(r)).u8(9);
            expected.insert(expected.end(), {9, static_cast<u8>(r), static_cast<u8>(x)});
        }
    }
    EmfWriter writer;
    writer.createPatternBrush(kDibBrush, 3, dib, 40).selectObject(3);
    walkThen(writer.finish(), [&](const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 0u);
        ASSERT_EQ(walk.patterns().size(), 1u);
        EXPECT_EQ(pixelsOf(walk.patterns()[0]), expected);
    });
}

TEST(PatternBrush, AHostThatRefusesTheDerivationFailsTheSelection) {
    // Rows without end: the derived pixels would pass the host's limit.
    Body dib;
    dib.dibInfoHeader(8, 0x7FFFFFFF, 1).bytes({0, 0, 0, 0, 255, 255, 255, 0}).zeros(16);
    EmfWriter writer;
    writer.createPatternBrush(kMonoBrush, 1, dib, kMonoBmi).selectObject(1);
    // The refused brush took no entry: the next pattern is number 0.
    writer.createPatternBrush(kMonoBrush, 2, monoDib(), kMonoBmi).selectObject(2);
    walkThen(writer.finish(), [](const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 1u);
        ASSERT_EQ(walk.patterns().size(), 1u);
        EXPECT_EQ(walk.patterns()[0]->patternIndex, 0u);
    });
}

TEST(PatternBrush, EveryFailurePointOfAConversion) {
    // A brush, a selection that converts it, a second selection that retries after a failure,
    // a third that finds the pattern made, and a rectangle filled from it.
    EmfWriter writer;
    writer.createPatternBrush(kMonoBrush, 1, monoDib(), kMonoBmi).selectObject(1).selectObject(1).selectObject(1);
    rect(writer);
    const Bytes bytes = writer.finish();
    const HostOp ops[] = {HostOp::Allocate, HostOp::CreateObject, HostOp::Resize, HostOp::CreateColourTable,
                          HostOp::DeriveBitmap, HostOp::AppendObject};
    for (HostOp op : ops) {
        // Calls of op made by the record that creates the brush: when one of them fails, the
        // brush is never stored.
        const u64 creationCalls = callsDuringWalk(EmfWriter().createPatternBrush(kMonoBrush, 1, monoDib(), kMonoBmi).finish(), op) -
                                  callsDuringWalk(EmfWriter().finish(), op);
        // The calls of op made by the record that creates the brush and the first selection.
        u64 points = 0;
        {
            StandaloneHost host;
            auto reader = Reader::openBuffer(host, bytes, nullptr);
            const u64 before = host.calls(op);
            ASSERT_TRUE(reader->next());
            points = host.calls(op) - before;
        }
        ASSERT_GT(points, 0u);
        for (u64 n = 1; n <= points; ++n) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " call " << n);
            walkThen(
                bytes,
                [&](const Walk& walk) {
                    EXPECT_EQ(walk.failedCalls, 1u);
                    EXPECT_EQ(walk.types().back(), "GO_END");
                    if (n <= creationCalls) {
                        // The brush was never stored: no selection finds it.
                        EXPECT_TRUE(walk.patterns().empty());
                        EXPECT_EQ(walk.dump(GO_FILL_ATTR), (Lines{kDefaultFill}));
                        return;
                    }
                    // The second selection converted the brush the first could not.
                    ASSERT_EQ(walk.patterns().size(), 1u);
                    EXPECT_EQ(walk.dump(GO_FILL_ATTR),
                              (Lines{patternFill(static_cast<int>(walk.patterns()[0]->patternIndex))}));
                },
                [&](StandaloneHost& host) { host.failNthCall(op, static_cast<u32>(n)); });
        }
    }
}

TEST(PatternBrush, EveryMemoryLimitLeavesNothingBehind) {
    // Limits from what the open reader holds up to what the whole conversion needs reach every
    // allocation of the conversion, those inside the host's derivation included.
    EmfWriter writer;
    Body dib;
    dib.dibInfoHeader(16, 16, 8, 0, 4).zeros(16).zeros(16 * 16);
    writer.createPatternBrush(kDibBrush, 1, dib, 56).selectObject(1);
    const Bytes bytes = writer.finish();
    std::size_t patterns = 0;
    for (std::size_t extra = 0; extra <= 6000; extra += 16) {
        SCOPED_TRACE(extra);
        walkThen(
            bytes,
            [&](const Walk& walk) {
                // Under the tightest limits not even GO_END can be made.
                if (!walk.objects.empty()) {
                    EXPECT_EQ(walk.types().back(), "GO_END");
                }
                patterns += walk.patterns().size();
            },
            [&](StandaloneHost& host) { host.setMemoryLimit(host.liveBytes() + extra); });
    }
    EXPECT_GT(patterns, 0u);
}

TEST(PatternBrush, RandomBitmapsAsBrushesLeaveNothingBehind) {
    constexpr u32 kCases = 600;
    u32 converted = 0;
    for (u32 seed = 1; seed <= kCases; ++seed) {
        SCOPED_TRACE(seed);
        DibOptions options;
        Body dib;
        dib.bytes(randomDib(seed, &options));
        EmfWriter writer;
        writer.createPatternBrush(seed % 2 ? kMonoBrush : kDibBrush, 1, dib, 0, options.bitsOffset % 64);
        writer.selectObject(1).selectObject(1);
        // A known brush after it: its pattern's number says how many entries the first took.
        writer.createPatternBrush(kMonoBrush, 2, monoDib(), kMonoBmi).selectObject(2);
        walkThen(writer.finish(), [&](const Walk& walk) {
            ASSERT_FALSE(walk.patterns().empty());
            EXPECT_LE(walk.patterns().size(), 2u);
            converted += static_cast<u32>(walk.patterns().size() - 1);
            EXPECT_EQ(walk.patterns().back()->patternIndex, walk.patterns().size() - 1);
            for (const GoPattern* p : walk.patterns()) {
                EXPECT_EQ(p->bitmap.hostPixelBytes, static_cast<u32>(p->bitmap.height) * p->bitmap.bytesPerRow);
            }
        });
    }
    EXPECT_GT(converted, kCases / 4);
}

}  // namespace
}  // namespace emfsrc::test
