// What the text tests share: a metafile's text runs and realised fonts as the objects show them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/objects/object_walk.h"
#include "tests/support/text_records.h"

namespace emfsrc::test {

struct RunSeen {
    Point at;               // output coordinates
    std::string text;       // the bytes of the block, its closing zero included
    u32 byteLength;
    u32 charset;
};

struct FontSeen {
    GoTextAttr attr;        // font pointer cleared
    FontDescription font;
};

struct TextSeen {
    Lines types;            // every object's type name, in order
    std::vector<RunSeen> runs;
    std::vector<FontSeen> fonts;
    Lines fills;            // GO_FILL_ATTR and GO_RECT lines as dumped
    Lines clips;            // GO_TEXT_CLIP lines as dumped
    std::size_t failedCalls = 0;
};

inline TextSeen textOf(const std::vector<std::uint8_t>& bytes, const std::function<void(StandaloneHost&)>& before = {}) {
    TextSeen seen;
    walkThen(
        bytes,
        [&](const Walk& walk) {
            seen.failedCalls = walk.failedCalls;
            seen.types = walk.types();
            for (const ObjectPtr& o : walk.objects) {
                const u32 type = objectType(o.get());
                if (type == GO_TEXT) {
                    const GoText* t = payloadAs<GoText>(o.get());
                    const std::size_t n = t->characters ? t->byteLength + 1 : 0;
                    seen.runs.push_back({t->position, std::string(t->characters, n), t->byteLength, t->charset});
                    EXPECT_EQ(t->one, 1u);
                    EXPECT_EQ(t->position.x, t->positionAgain.x);
                    EXPECT_EQ(t->position.y, t->positionAgain.y);
                } else if (type == GO_TEXT_ATTR) {
                    FontSeen f;
                    f.attr = *payloadAs<GoTextAttr>(o.get());
                    EXPECT_NE(f.attr.font, nullptr);
                    if (f.attr.font) f.font = *f.attr.font;
                    f.attr.font = nullptr;
                    seen.fonts.push_back(f);
                } else if (type == GO_FILL_ATTR || type == GO_RECT) {
                    seen.fills.push_back(describeObject(o.get(), false));
                } else if (type == GO_TEXT_CLIP) {
                    seen.clips.push_back(describeObject(o.get(), false));
                }
            }
        },
        before);
    return seen;
}

inline TextSeen textOf(const Records& records, const std::function<void(StandaloneHost&)>& before = {}) {
    EmfWriter w;
    records(w);
    return textOf(w.finish(), before);
}

// The default header maps a logical point (x, y) to (x, 950 - y).
inline Point out(int x, int y) {
    return Point{x, 950 - y};
}

inline std::string str(Point p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// A font of the given height and width.
inline FontFields sizedFont(int height, int width) {
    FontFields f;
    f.height = height;
    f.width = width;
    f.faceName = u"Arial";
    return f;
}

}  // namespace emfsrc::test
