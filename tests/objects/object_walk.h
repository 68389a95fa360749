// Walks a metafile on a fresh standalone host and lets a test look at the objects that came out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standalone/reader.h"
#include "tests/support/emf_writer.h"
#include "dump/object_text.h"

namespace emfsrc::test {

using Lines = std::vector<std::string>;
using Records = std::function<void(EmfWriter&)>;

struct Walk {
    std::vector<ObjectPtr> objects;  // up to and including GO_END
    std::size_t failedCalls = 0;
    std::vector<std::pair<u32, u32>> notDrawn;  // (record type, count) of the records not drawn
    // Plain host blocks the reader holds after the walk beyond those it held once started,
    // the pixels of the patterns it handed out left aside.
    std::size_t heldBlocks = 0;

    Lines types() const {
        Lines out;
        for (const ObjectPtr& o : objects) out.push_back(objectTypeName(objectType(o.get())));
        return out;
    }
    // What `emfsrc dump` prints for each object (no GO_BITMAP comes out of these tests).
    Lines dump() const {
        Lines out;
        for (const ObjectPtr& o : objects) out.push_back(describeObject(o.get(), false));
        return out;
    }
    Lines dump(u32 type) const {
        Lines out;
        for (const ObjectPtr& o : objects) {
            if (objectType(o.get()) == type) out.push_back(describeObject(o.get(), false));
        }
        return out;
    }
    std::vector<const GoPattern*> patterns() const {
        std::vector<const GoPattern*> out;
        for (const ObjectPtr& o : objects) {
            if (objectType(o.get()) == GO_PATTERN) out.push_back(payloadAs<GoPattern>(o.get()));
        }
        return out;
    }
};

// Opens the metafile, lets `before` change the host, reads everything, hands what came out to
// `check`, then shuts down and checks the host's accounting.
inline void walkThen(const std::vector<std::uint8_t>& bytes, const std::function<void(const Walk&)>& check,
                     const std::function<void(StandaloneHost&)>& before = {}) {
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        ASSERT_TRUE(reader);
        if (before) before(host);
        const std::size_t atStart = host.liveBlocks(BlockKind::Block);
        Walk walk;
        walk.objects = reader->readAll(10000, &walk.failedCalls);
        walk.notDrawn = reader->undrawnRecords();
        std::size_t pixelBlocks = 0;
        for (const GoPattern* p : walk.patterns()) pixelBlocks += p->bitmap.hostPixels ? 1 : 0;
        walk.heldBlocks = host.liveBlocks(BlockKind::Block) - atStart - pixelBlocks;
        check(walk);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// A stroked figure (EMR_POLYLINE16) and a closed one (EMR_RECTANGLE): the line attributes
// that are due come out before the first, the fill attributes before the second.
inline EmfWriter& drawBoth(EmfWriter& w) {
    return w.poly16(87, {{1, 1}, {2, 2}}).boxRecord(43, 0, 0, 5, 5);
}

inline std::string rgb(Rgb c) {
    return "[" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + "]";
}

// penShape: a geometric pen's shape word as dumped ("" for none).
inline std::string lineAttr(int style, int width, Rgb c, int mix = 0, const std::string& penShape = "") {
    return "GO_LINE_ATTR style=" + std::to_string(style) + " width=" + std::to_string(width) +
           " colour=" + rgb(c) + " mixCode=" + std::to_string(mix) +
           (penShape.empty() ? std::string() : " penShape=0x" + penShape);
}

struct FillFields {
    int style = 1, width = 1;
    Rgb outline{0, 0, 0};
    int outlined = 1, fillCode = 1;
    Rgb fill{255, 255, 255}, background{255, 255, 255};
    int backgroundFlag = 1;
    int patternIndex = -1;  // written only with fill code 3
    int mix = 0;
};

inline std::string fillAttr(const FillFields& f) {
    std::string out = "GO_FILL_ATTR outlineStyle=" + std::to_string(f.style) +
                      " outlineWidth=" + std::to_string(f.width) + " outlineColour=" + rgb(f.outline) +
                      " outlined=" + std::to_string(f.outlined) + " fillCode=" + std::to_string(f.fillCode) +
                      " fillColour=" + rgb(f.fill) + " backgroundColour=" + rgb(f.background) +
                      " backgroundFlag=" + std::to_string(f.backgroundFlag);
    if (f.patternIndex >= 0) out += " patternIndex=" + std::to_string(f.patternIndex);
    return out + " mixCode=" + std::to_string(f.mix);
}

inline const std::string kDefaultLine = lineAttr(1, 1, {0, 0, 0});
inline const std::string kDefaultFill = fillAttr(FillFields{});

// What the figures after `records` show. The picture draws both figures first (every attribute
// object due at the start comes out there), then the records, then both figures; then
// EMR_SAVEDC and EMR_RESTOREDC, which make every attribute due again without changing it, and
// both figures once more. Gives the objects after the first two figures, figures and patterns
// by their type name only, and the calls that failed.
struct Drawn {
    Lines objects;
    std::size_t failedCalls = 0;
};

inline Drawn drawnAfter(const Records& records, const std::function<void(StandaloneHost&)>& before = {}) {
    EmfWriter w;
    drawBoth(w);
    records(w);
    drawBoth(w).saveDC().restoreDC();
    drawBoth(w);
    Drawn drawn;
    walkThen(
        w.finish(),
        [&](const Walk& walk) {
            drawn.failedCalls = walk.failedCalls;
            bool afterFirst = false;
            for (const ObjectPtr& o : walk.objects) {
                const u32 type = objectType(o.get());
                const bool byName = type == GO_POLYLINE || type == GO_RECT || type == GO_PATTERN;
                if (afterFirst) drawn.objects.push_back(byName ? objectTypeName(type) : describeObject(o.get(), false));
                if (type == GO_RECT) afterFirst = true;
            }
        },
        before);
    return drawn;
}

// What drawnAfter gives when the records leave `line` and `fill` in force, emit `emitted`
// themselves, and make the line and fill attributes due as lineDue and fillDue say.
inline Lines drawnWith(const std::string& line, const std::string& fill, bool lineDue, bool fillDue,
                       const Lines& emitted = {}) {
    Lines out = emitted;
    if (lineDue) out.push_back(line);
    out.push_back("GO_POLYLINE");
    if (fillDue) out.push_back(fill);
    out.insert(out.end(), {"GO_RECT", line, "GO_POLYLINE", fill, "GO_RECT", "GO_END"});
    return out;
}

}  // namespace emfsrc::test
