// Tests of object creation by type code and of destroy releasing exactly what an object owns.
#include <gtest/gtest.h>

#include <functional>

#include "standalone/host.h"
#include "standalone/host_state.h"
#include "standalone/object_types.h"

namespace emfsrc {
namespace {

// Checks creation by type code and the ownership rules of destroy, all through the HostServices
// table that a StandaloneHost gives out. Each call takes that table back as its first argument.
// Objects arrive as GraphicObject pointers, get their fields filled through the typed view of
// as(), and end in destroyObject. The host's accounting then shows whether a block stayed live or
// was released wrongly. The order of this array matters too: the catalogue rows are compared with
// it index by index.
constexpr u32 kAllTypes[] = {GO_END,       GO_POLYLINE,  GO_CIRCLE_ARC,         GO_ELLIPSE_ARC,
                             GO_BEZIER,    GO_POLYGON,   GO_RECT,               GO_ROUNDRECT,
                             GO_CIRCLE,    GO_ELLIPSE,   GO_CIRCLE_CLOSED_ARC,  GO_ELLIPSE_CLOSED_ARC,
                             GO_REGION,    GO_TEXT,      GO_BITMAP,             GO_PATTERN,
                             GO_CLIP,      GO_LINE_ATTR, GO_FILL_ATTR,          GO_TEXT_ATTR,
                             GO_TEXT_CLIP, GO_CLIP_SHAPE, GO_CLIP_SELECT, GO_LINEAR_GRADIENT,
                             GO_TRIANGLE_GRADIENT, GO_FONT_DETAIL, GO_TEXT_DETAIL,
                             GO_TURNED_BITMAP, GO_OUTLINE_SHAPE, GO_OPACITY,
                             GO_ENCODED_IMAGE};

// Types from GO_CLIP_SHAPE upwards get their size from extendedObjectSize, lower ones from
// graphicObjectSize. The choice is a plain comparison of codes, so it holds only while the
// extended types have the higher numbers.
u32 layoutSize(u32 type) {
    return type >= GO_CLIP_SHAPE ? extendedObjectSize(type) : graphicObjectSize(type);
}

TEST(HostObjects, EveryTypeIsCreatedZeroFilledWithItsCode) {
    // The catalogue's rows are the types of the layout header, each with its size.
    ASSERT_EQ(std::size(kObjectTypeRows), std::size(kAllTypes));
    // One index runs over both tables, which is why their lengths are asserted equal first.
    for (std::size_t i = 0; i < std::size(kAllTypes); ++i) {
        EXPECT_EQ(kObjectTypeRows[i].type, kAllTypes[i]);
        EXPECT_EQ(kObjectTypeRows[i].payloadSize, layoutSize(kAllTypes[i]));
        // Compares addresses: the lookup has to return the table's own row, not an equal copy.
        EXPECT_EQ(objectTypeRow(kAllTypes[i]), &kObjectTypeRows[i]);
    }
    StandaloneHost host;
    HostServices* h = host.services();
    for (u32 type : kAllTypes) {
        GraphicObject* object = h->createObject(h, type);
        ASSERT_NE(object, nullptr) << type;
        EXPECT_EQ(objectType(object), type);
        // The previous object is already destroyed, so the total must be this object's layout size
        // exactly. A leftover from an earlier type would show here too.
        EXPECT_EQ(host.liveBytes(), layoutSize(type));
        const u8* bytes = reinterpret_cast<const u8*>(object);
        // Starts after the common header, which holds the nonzero type code.
        for (u32 i = sizeof(GraphicObject); i < layoutSize(type); ++i)
            ASSERT_EQ(bytes[i], 0) << "type " << type << " byte " << i;
        // Destroying inside the loop brings the live bytes back to zero for the next type. The
        // object's pointers are still null here, and destroy must take that as owning nothing.
        h->destroyObject(h, object);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostObjects, UnknownCodesGiveNull) {
    StandaloneHost host;
    HostServices* h = host.services();
    for (u32 type : {0u, 2u, 3u, 9u, 16u, 38u, 0xFFFFFFFFu}) {
        EXPECT_EQ(objectTypeRow(type), nullptr) << type;
        EXPECT_EQ(h->createObject(h, type), nullptr) << type;
    }
    // Refused calls count as well: seven codes, one call each.
    EXPECT_EQ(host.calls(HostOp::CreateObject), 7u);
    EXPECT_TRUE(host.clean());
}

// Views an object through the layout struct of its type. Nothing checks the type code, so T has to
// match the code the object was created with.
template <typename T>
T* as(GraphicObject* object) {
    return reinterpret_cast<T*>(object);
}

// Each case hangs blocks on a new object by hand and then destroys the object alone. The
// accounting can balance only if destroy finds the blocks through the object's own fields.
TEST(HostObjects, DestroyReleasesWhatTheObjectOwns) {
    struct Case {
        u32 type;
        const char* what;
        // Runs between creation and destruction. The blocks must come from the host passed in,
        // because that host accounts for their release.
        std::function<void(HostServices*, GraphicObject*)> attach;
    };
    const Case cases[] = {
        {GO_POLYLINE, "point list", [](HostServices* h, GraphicObject* o) {
             as<GoPolyline>(o)->points = h->createPointList(h, 4);
         }},
        {GO_POLYLINE, "joined list from a plain block", [](HostServices* h, GraphicObject* o) {
             // 36 bytes: a 12-byte list header and 3 points of 8 bytes. The block does not come
             // from createPointList, so destroy must release a list whichever allocation call made
             // it.
             auto* list = static_cast<PointList*>(h->allocateZeroed(h, 1, 12 + 8 * 3));
             list->count = 3;
             as<GoPolyline>(o)->points = list;
         }},
        {GO_POLYLINE, "nothing", [](HostServices*, GraphicObject*) {}},
        {GO_POLYGON, "point list", [](HostServices* h, GraphicObject* o) {
             as<GoPolygon>(o)->points = h->createPointList(h, 3);
         }},
        {GO_BEZIER, "Bezier list", [](HostServices* h, GraphicObject* o) {
             as<GoBezier>(o)->segments = h->createBezierList(h, 2);
         }},
        {GO_CLIP, "rectangle object", [](HostServices* h, GraphicObject* o) {
             as<GoClip>(o)->clipOn = 1;
             as<GoClip>(o)->rect = as<GoRect>(h->createObject(h, GO_RECT));
         }},
        {GO_CLIP, "nothing (clip off)", [](HostServices*, GraphicObject*) {}},
        {GO_TEXT, "characters", [](HostServices* h, GraphicObject* o) {
             as<GoText>(o)->characters = static_cast<char*>(h->allocate(h, 5));
         }},
        {GO_TEXT_ATTR, "font description", [](HostServices* h, GraphicObject* o) {
             as<GoTextAttr>(o)->font = static_cast<FontDescription*>(
                 h->allocateZeroed(h, 1, sizeof(FontDescription)));
         }},
        {GO_TEXT_CLIP, "clip block", [](HostServices* h, GraphicObject* o) {
             // Room for four i32 values of 4 bytes each.
             as<GoTextClip>(o)->rightTopLeftBottom = static_cast<i32*>(h->allocate(h, 16));
         }},
        {GO_REGION, "region block with spans", [](HostServices* h, GraphicObject* o) {
             // The block has two scans and each gets one span, 1 to 5 and 2 to 6. The region
             // points only at the block, so whatever the spans take must be released along with
             // it.
             RegionBlock* block = h->createRegionBlock(h, 2);
             h->addRegionSpan(h, &scansOf(block)[0], 1, 5);
             h->addRegionSpan(h, &scansOf(block)[1], 2, 6);
             as<GoRegion>(o)->scans = block;
         }},
        {GO_BITMAP, "colour table and pixels", [](HostServices* h, GraphicObject* o) {
             GoBitmapFields& b = as<GoBitmap>(o)->bitmap;
             b.colours = h->createColourTable(h, 2);
             b.hostPixels = h->allocate(h, 64);
             // Filled in here but left at zero in the pattern case below, so releasing the pixels
             // must not depend on it.
             b.hostPixelBytes = 64;
             // Static because the lambda has returned by the time destroyObject runs, and the
             // address must still be valid then.
             static int descriptor;
             b.descriptor = &descriptor;  // the reader's: never released by the host
         }},
        {GO_PATTERN, "colour table and pixels", [](HostServices* h, GraphicObject* o) {
             GoBitmapFields& b = as<GoPattern>(o)->bitmap;
             b.colours = h->createColourTable(h, 2);
             b.hostPixels = h->allocate(h, 8);
         }},
    };
    for (const Case& c : cases) {
        // A host for each case keeps a leak in one from showing up in the report of the next.
        StandaloneHost host;
        HostServices* h = host.services();
        GraphicObject* object = h->createObject(h, c.type);
        c.attach(h, object);
        h->destroyObject(h, object);
        EXPECT_TRUE(host.clean()) << c.type << " with " << c.what << ": " << host.accountingReport();
    }
}

TEST(HostObjects, DerivedBitmapCopiedIntoAPatternKeepsItsPixels) {
    // The reader copies a derived bitmap's fields into a pattern and clears the colour table and
    // descriptor words before destroying it: the pattern then owns the pixels.
    StandaloneHost host;
    HostServices* h = host.services();
    static int descriptor;
    // Without the copy, the derived bitmap still owns its colour table and pixels and the pattern
    // is empty. With it, the pattern owns both, and destroying the derived bitmap first must leave
    // them alone.
    for (bool copied : {false, true}) {
        GraphicObject* derived = h->createObject(h, GO_BITMAP);
        // The mark goes on the derived object alone. The copy below takes only the bitmap fields,
        // so the pattern is not marked as derived.
        detail::prefixOf(derived)->flags |= detail::kObjectDerived;
        GoBitmapFields& fields = as<GoBitmap>(derived)->bitmap;
        fields.colours = h->createColourTable(h, 2);
        fields.hostPixels = h->allocate(h, 32);
        fields.descriptor = &descriptor;
        GraphicObject* pattern = h->createObject(h, GO_PATTERN);
        if (copied) {
            as<GoPattern>(pattern)->bitmap = fields;
            // hostPixels is left set in both objects. The two null words are what tells destroy
            // that the derived bitmap has given its pixels away; releasing them there would leave
            // the pattern with a dangling pointer.
            fields.colours = nullptr;
            fields.descriptor = nullptr;
        }
        h->destroyObject(h, derived);
        h->destroyObject(h, pattern);
        EXPECT_TRUE(host.clean()) << copied << ": " << host.accountingReport();
    }
}

TEST(HostObjects, AClipWithoutARectangleObjectIsABadRelease) {
    StandaloneHost host;
    HostServices* h = host.services();
    GraphicObject* clip = h->createObject(h, GO_CLIP);
    GraphicObject* rect = h->createObject(h, GO_RECT);
    // clipOn stays 0, yet the bad release is still expected: destroy goes by the pointer, not by
    // the flag.
    as<GoClip>(clip)->rect = as<GoRect>(rect);
    h->destroyObject(h, rect);
    // The clip now points at an object that is gone. That counts as one bad release, but the
    // clip's own block must still be released.
    h->destroyObject(h, clip);
    EXPECT_EQ(host.badReleases(), 1u);
    EXPECT_EQ(host.liveBlocks(), 0u) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc
