// Small metafiles built to make the reader, the dump or the SVG writer spend far more than their size.
#include "tests/support/hostile_files.h"

#include "tests/support/emfplus_records.h"

#include "tests/support/emf_writer.h"

namespace emfsrc::test {

namespace {

constexpr std::uint32_t kFarRadius = 0x7fffffffu;
constexpr std::int32_t kFarBox = 1000000000;

EmfWriter& pens(EmfWriter& w, std::uint32_t count) {
    for (std::uint32_t ih = 1; ih <= count; ++ih) w.createPen(ih, 0, 1, 0, 0, 0);
    return w;
}

// count DIB pattern brushes of side x side pixels at 24 bits (headers only), each selected and
// drawn with once.
Bytes patternBrushesOfSide(std::uint32_t count, std::int32_t side) {
    EmfWriter w;
    Body dib;
    dib.dibInfoHeader(side, side, 24);
    for (std::uint32_t ih = 1; ih <= count; ++ih) {
        w.createPatternBrush(EMR_CREATEDIBPATTERNBRUSHPT, ih, dib, 40);
        w.selectObject(ih);
        w.boxRecord(EMR_RECTANGLE, 0, 0, 100, 100);
    }
    return w.finish();
}

}  // namespace

Bytes manyLargePatternBrushes(std::uint32_t count) {
    return patternBrushesOfSide(count, 2048);
}

Bytes manyPatternBrushesAtTheLimit(std::uint32_t count) {
    return patternBrushesOfSide(count, 52);
}

Bytes farAngleArcs(std::uint32_t count) {
    EmfWriter w;
    for (std::uint32_t k = 0; k < count; ++k) w.angleArc(0, 0, kFarRadius, float(k), 360.0f);
    return w.finish();
}

Bytes farArcTos(std::uint32_t count) {
    EmfWriter w;
    for (std::uint32_t k = 0; k < count; ++k) {
        w.arcRecord(EMR_ARCTO, -kFarBox, -kFarBox, kFarBox, kFarBox, kFarBox, 0, kFarBox, 1);
    }
    return w.finish();
}

Bytes recreateAfterManyPens(std::uint32_t count) {
    EmfWriter w;
    pens(w, count);
    for (std::uint32_t k = 0; k < count; ++k) {
        w.deleteObject(1);
        w.createPen(1, 0, 1, 0, 0, 0);
    }
    return w.finish();
}

Bytes selectOldestOfManyPens(std::uint32_t count) {
    EmfWriter w;
    pens(w, count);
    for (std::uint32_t k = 0; k < count; ++k) w.selectObject(1);
    return w.finish();
}

Bytes selectOldestOfManyPatternBrushes(std::uint32_t count) {
    EmfWriter w;
    Body dib;
    dib.dibInfoHeader(8, 8, 1).colour(0, 0, 0).colour(255, 255, 255).zeros(32);
    for (std::uint32_t ih = 1; ih <= count; ++ih) w.createPatternBrush(EMR_CREATEMONOBRUSH, ih, dib, 48).selectObject(ih);
    for (std::uint32_t k = 0; k < count; ++k) w.selectObject(1);
    return w.finish();
}

Bytes oneHandleCreatedOften(std::uint32_t count) {
    EmfWriter w;
    for (std::uint32_t k = 0; k < count; ++k) w.createPen(1, 0, 1, 0, 0, 0);
    return w.finish();
}

Bytes manyLivePens(std::uint32_t count) {
    EmfWriter w;
    return pens(w, count).finish();
}

Bytes nestedSaves(std::uint32_t count) {
    EmfWriter w;
    for (std::uint32_t k = 0; k < count; ++k) w.saveDC();
    return w.finish();
}

// One EMR_POLYPOLYLINE16 of nPolys empty figures: a figure without points makes nothing.
Bytes emptyPolyPolylineFigures(std::uint32_t nPolys) {
    Body body;
    body.rect(0, 0, 0, 0).u32(nPolys).u32(0).zeros(std::size_t{nPolys} * 4);
    EmfWriter w;
    w.record(EMR_POLYPOLYLINE16, body);
    return w.finish();
}

Bytes shapesUnderAHugeTransform(std::uint32_t count) {
    EmfWriter w;
    w.setWorldTransform(1e38f, 1e38f, -1e38f, 1e38f, 1e38f, -1e38f);
    for (std::uint32_t k = 0; k < count; ++k) {
        w.boxRecord(EMR_ELLIPSE, 0, 0, 100, 100);
        w.arcRecord(EMR_ARC, 0, 0, 100, 100, 0, 50, 100, 50);
        w.arcRecord(EMR_PIE, 0, 0, 100, 100, 0, 50, 100, 50);
        w.roundRect(0, 0, 100, 100, 30, 30);
    }
    return w.finish();
}

Bytes beziersInAScaledPath(std::uint32_t count) {
    EmfWriter w;
    w.setWorldTransform(65536.0f, 0, 0, 65536.0f, 0, 0);
    w.record(EMR_BEGINPATH);
    std::uint32_t seed = 1;
    auto coordinate = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(static_cast<int>((seed >> 8) % 601) - 300);
    };
    for (std::uint32_t k = 0; k < count; ++k) {
        Body body;
        body.rect(0, 0, 0, 0).u32(4);
        for (int p = 0; p < 4; ++p) body.point16(coordinate(), coordinate());
        w.record(EMR_POLYBEZIER16, body);
    }
    w.record(EMR_ENDPATH).record(EMR_STROKEPATH, Body().rect(0, 0, 0, 0));
    return w.finish();
}

Bytes angleArcsOfHugeSweep(std::uint32_t count) {
    EmfWriter w;
    for (std::uint32_t k = 0; k < count; ++k) w.angleArc(300, 400, 1000, float(k % 360), 1e30f);
    return w.finish();
}

Bytes clipChurn(std::uint32_t count) {
    EmfWriter w;
    for (std::uint32_t k = 0; k < count; ++k) {
        const auto x = static_cast<std::int32_t>(k % 500);
        w.intersectClip(x, x, x + 400, x + 400).record(EMR_EXCLUDECLIPRECT, Body().rect(x + 10, x + 10, x + 20, x + 20));
        Body region;
        region.u32(32 + 32).u32(3).u32(32).u32(1).u32(2).u32(32).rect(0, 0, 0, 0);
        region.rect(x, x, x + 50, x + 50).rect(x + 100, x, x + 150, x + 50);
        w.record(EMR_EXTSELECTCLIPRGN, region).record(EMR_OFFSETCLIPRGN, Body().point(1, -1));
        if (k % 64 == 63) w.record(EMR_SETMETARGN);
        if (k % 2) {
            w.restoreDC(-1);
        } else {
            w.saveDC();
        }
    }
    return w.finish();
}

// Small triangle gradients of three colours, each of which would be cut into thousands of
// pieces were each record given its own allowance.
Bytes manySmallGradients(std::uint32_t count) {
    EmfWriter w;
    for (std::uint32_t k = 0; k < count; ++k) {
        Body b;
        b.rect(0, 0, 0, 0).u32(3).u32(1).u32(2);
        b.i32(0).i32(0).u16(0xff00).u16(0).u16(0).u16(0);
        b.i32(600).i32(0).u16(0).u16(0xff00).u16(0).u16(0);
        b.i32(0).i32(600).u16(0).u16(0).u16(0xff00).u16(0);
        b.u32(0).u32(1).u32(2);
        w.record(EMR_GRADIENTFILL, b);
    }
    return w.finish();
}

// `draws` EMF+ records, record(k) for the k-th, in comments of a thousand, then EndOfFile.
template <typename Record>
void drawnOften(EmfWriter& w, std::uint32_t draws, Record record) {
    std::vector<PlusRecord> records;
    for (std::uint32_t k = 0; k < draws; ++k) {
        records.push_back(record(k));
        if (records.size() == 1000) {
            plusComment(w, records);
            records.clear();
        }
    }
    records.push_back(plusEndOfFile());
    plusComment(w, records);
}

// An EMF+ path of many Béziers, filled and stroked by many short records: each would cost the
// whole path's points.
Bytes emfPlusPathDrawnOften(std::uint32_t draws) {
    EmfWriter w;
    std::vector<std::pair<float, float>> points{{0, 0}};
    std::vector<std::uint8_t> types{0};
    for (int k = 0; k < 3000; ++k) {
        const float x = float(k % 100) * 10, y = float(k / 100) * 10;
        points.insert(points.end(), {{x + 3, y + 900}, {x + 6, y - 900}, {x + 9, y}});
        types.insert(types.end(), {3, 3, 3});
    }
    plusComment(w, {plusHeader(), plusObject(1, 3, plusPath(points, types)), plusObject(2, 2, plusPen(1, 0xFF000000))});
    drawnOften(w, draws, [](std::uint32_t k) { return k % 2 ? plusDrawPath(1, 2) : plusFillPath(1, 0xFFFF0000); });
    return w.finish();
}

// One compressed image of 64 KB drawn over and over: each draw hands on its bytes.
Bytes emfPlusImageDrawnOften(std::uint32_t draws) {
    EmfWriter w;
    plusComment(w, {plusHeader(), plusObject(1, 5, plusCompressedImage(pngHeaderOnly(100, 100, 65536)))});
    drawnOften(w, draws, [](std::uint32_t) { return plusDrawImage(1, {0, 0, 100, 100}, {0, 0, 100, 100}); });
    return w.finish();
}

// Pictures inside pictures, each drawn over and over: a picture of 300 rectangles drawn
// `draws` times by an EMF+ picture, which the file draws `draws` times; each level would
// multiply what the one inside makes.
Bytes emfPlusPicturesDrawnOften(std::uint32_t draws) {
    EmfWriter inner;
    for (std::int32_t k = 0; k < 300; ++k) inner.boxRecord(EMR_RECTANGLE, k, k, k + 50, k + 20);
    Bytes picture = inner.finish();
    for (int level = 0; level < 2; ++level) {
        EmfWriter w;
        plusComment(w, {plusHeader(), plusObject(1, 5, plusMetafileImage(picture))});
        drawnOften(w, draws, [](std::uint32_t k) {
            const float at = static_cast<float>(k % 500);
            return plusDrawImage(1, {0, 0, 300, 300}, {at, at, 100, 100});
        });
        picture = w.finish();
    }
    return picture;
}

// Bitmaps of pixels, which grow as RGBA rows: one of 1 bit a pixel that would grow 32 times,
// and one of 8 bits drawn over and over.
Bytes emfPlusPixelsDrawnOften(std::uint32_t draws) {
    const auto image = [](std::uint32_t width, std::uint32_t height, std::uint32_t format, std::uint32_t stride) {
        Body b = Body().u32(0xDBC01002).u32(1).u32(width).u32(height).u32(stride).u32(format).u32(0);
        b.u32(0).u32(2).u32(0xFF000000).u32(0xFFFFFFFF);
        b.zeros(std::size_t{stride} * height);
        return b;
    };
    EmfWriter w;
    plusComment(w, {plusHeader()});
    // Large objects come in pieces of at most 32 KB, as writers split them.
    for (const auto& [id, body] : {std::pair<std::uint8_t, Body>{1, image(8192, 2048, 0x00030101, 1024)},
                                   std::pair<std::uint8_t, Body>{2, image(1024, 1024, 0x00030803, 1024)}}) {
        const std::vector<std::uint8_t>& data = body.data();
        const auto total = static_cast<std::uint32_t>(data.size());
        for (std::size_t at = 0; at < data.size(); at += 32768) {
            const std::size_t end = std::min(data.size(), at + 32768);
            plusComment(w, {plusObject(id, 5, Body().bytes({data.begin() + static_cast<std::ptrdiff_t>(at),
                                                            data.begin() + static_cast<std::ptrdiff_t>(end)}),
                                       true, total)});
        }
    }
    drawnOften(w, draws, [](std::uint32_t k) {
        return plusDrawImage(static_cast<std::uint8_t>(k % 2 ? 2 : 1), {0, 0, 100, 100}, {0, 0, 100, 100});
    });
    return w.finish();
}

// A texture of 2 x 2 pixels filling the page over and over: each fill would be thousands of
// tiles.
Bytes emfPlusTextureFillsOften(std::uint32_t fills) {
    EmfWriter w;
    const Body texture = Body().u32(0xDBC01002).u32(2).u32(0).u32(0).bytes(plusCompressedImage(pngHeaderOnly(2, 2)).data());
    plusComment(w, {plusHeader(), plusObject(1, 1, texture)});
    drawnOften(w, fills, [](std::uint32_t) { return PlusRecord{0x400A, 0, Body().u32(1).u32(1).f32(0).f32(0).f32(120).f32(120)}; });
    return w.finish();
}

std::vector<HostileFile> hostileFiles() {
    return {
        {"pattern-brushes", manyLargePatternBrushes(700)},
        {"pattern-brushes-at-the-limit", manyPatternBrushesAtTheLimit(10000)},
        {"far-angle-arcs", farAngleArcs(360)},
        {"far-arc-tos", farArcTos(10000)},
        {"recreate-after-pens", recreateAfterManyPens(100000)},
        {"select-oldest-pen", selectOldestOfManyPens(100000)},
        {"select-oldest-pattern-brush", selectOldestOfManyPatternBrushes(50000)},
        {"one-handle-often", oneHandleCreatedOften(1000000)},
        {"many-live-pens", manyLivePens(1000000)},
        {"nested-saves", nestedSaves(1000000)},
        {"empty-poly-polyline-figures", emptyPolyPolylineFigures(1u << 20)},
        {"shapes-under-a-huge-transform", shapesUnderAHugeTransform(300)},
        {"beziers-in-a-scaled-path", beziersInAScaledPath(10000)},
        {"angle-arcs-of-huge-sweep", angleArcsOfHugeSweep(100000)},
        {"clip-churn", clipChurn(200000)},
        {"many-small-gradients", manySmallGradients(20000)},
        {"emfplus-path-drawn-often", emfPlusPathDrawnOften(100000)},
        {"emfplus-image-drawn-often", emfPlusImageDrawnOften(100000)},
        {"emfplus-pixels-drawn-often", emfPlusPixelsDrawnOften(20000)},
        {"emfplus-texture-fills-often", emfPlusTextureFillsOften(50000)},
        {"emfplus-pictures-drawn-often", emfPlusPicturesDrawnOften(20000)},
    };
}

}  // namespace emfsrc::test
