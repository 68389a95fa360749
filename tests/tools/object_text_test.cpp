// The dump lines of objects the current records do not produce yet: built by hand on the host.
#include <cstring>

#include <gtest/gtest.h>

#include "standalone/host.h"
#include "dump/object_text.h"

namespace emfsrc::test {
namespace {

// Each case fills one object's payload on the host and expects its dump line; JSON gives
// every code as a number, a closed arc's closure too, and text names the closure.
TEST(ObjectText, HandBuiltObjectsDescribeThemselves) {
    struct Case {
        const char* name;
        u32 type;
        // Plain function pointers, so the lambdas capture nothing and reach the host and the
        // object through their arguments alone.
        void (*fill)(HostServices* h, GraphicObject* object);
        const char* json;
        const char* text = nullptr;  // not checked when null
    };
    const Case cases[] = {
        {"region scans and spans", GO_REGION,
         [](HostServices* h, GraphicObject* object) {
             auto* region = payloadAs<GoRegion>(object);
             region->left = 1;
             region->top = 2;
             region->right = 30;
             region->bottom = 40;
             region->mode = 1;
             // The expected rectangleCount is 2 although three spans are added below, so it is not
             // the number of spans.
             region->header[5] = 2;
             region->scans = h->createRegionBlock(h, 2);
             ASSERT_TRUE(region->scans);
             RegionScan* scans = scansOf(region->scans);
             scans[0].top = 2;
             scans[0].bottom = 10;
             scans[1].top = 10;
             scans[1].bottom = 40;
             // Two spans in the first scan and one in the second: a span printed under the wrong
             // scan would show.
             ASSERT_TRUE(h->addRegionSpan(h, &scans[0], 1, 5));
             ASSERT_TRUE(h->addRegionSpan(h, &scans[0], 8, 30));
             ASSERT_TRUE(h->addRegionSpan(h, &scans[1], 1, 30));
         },
         "{\"type\": \"GO_REGION\", \"left\": 1, \"top\": 2, \"right\": 30, \"bottom\": 40, \"mode\": 1, "
         "\"rectangleCount\": 2, \"scans\": [[2, 10, [[1, 5], [8, 30]]], [10, 40, [[1, 30]]]]}"},
        {"text runs decode to UTF-8 and escape", GO_TEXT,
         [](HostServices* h, GraphicObject* object) {
             auto* text = payloadAs<GoText>(object);
             // UTF-16, low byte first: AC 20 is 0x20AC, and the pair D83D DE00 gives 0x10000 +
             // (0x3D << 10) + 0x200 = 0x1F600. The ninth byte is a lone zero after the last unit.
             const unsigned char wide[] = {'"', 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 0};  // ", euro sign, U+1F600
             text->characters = static_cast<char*>(h->allocate(h, sizeof wide));
             ASSERT_TRUE(text->characters);
             std::memcpy(text->characters, wide, sizeof wide);
             // Four units of two bytes; the ninth byte is left out of the length and must not
             // reach the dumped text.
             text->byteLength = 8;
             text->charset = 51;
             text->position = {3, 4};
         },
         "{\"type\": \"GO_TEXT\", \"position\": [3, 4], \"byteLength\": 8, \"charset\": 51, "
         "\"text\": \"\\\"\xE2\x82\xAC\xF0\x9F\x98\x80\"}"},
        {"closure of a chord", GO_CIRCLE_CLOSED_ARC,
         [](HostServices*, GraphicObject* object) {
             auto* arc = payloadAs<GoCircleClosedArc>(object);
             // Centre, start and end stay unset here, so the expected [0, 0] relies on
             // createObject handing out a zeroed payload.
             arc->closure = kClosureChord;
             arc->radius = 5;
         },
         "{\"type\": \"GO_CIRCLE_CLOSED_ARC\", \"closure\": 1, \"centre\": [0, 0], \"start\": [0, 0], "
         "\"end\": [0, 0], \"radius\": 5}",
         "GO_CIRCLE_CLOSED_ARC closure=\"chord\" centre=[0, 0] start=[0, 0] end=[0, 0] radius=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneHost host;
        HostServices* h = host.services();
        GraphicObject* object = h->createObject(h, c.type);
        ASSERT_TRUE(object);
        // An ASSERT inside a fill returns from the lambda alone; this wrapper ends the test too,
        // before a half-filled object is described.
        ASSERT_NO_FATAL_FAILURE(c.fill(h, object));
        EXPECT_EQ(describeObject(object, true), c.json);
        if (c.text) {
            EXPECT_EQ(describeObject(object, false), c.text);
        }
        // This must also release what the fill allocated, such as the region block or the
        // characters, because the host's accounts are checked next.
        h->destroyObject(h, object);
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

}  // namespace
}  // namespace emfsrc::test
