// One row per graphic object type: its name, its payload, the blocks it owns and its weight.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "module/host/extensions.h"
#include "module/host/objects.h"
#include "standalone/host.h"

namespace emfsrc {

// The blocks an object's payload owns besides the object's own block, as the host releases them
// when the object is destroyed. The owning field lies at the row's ownedOffset.
enum class OwnedBlocks : std::uint8_t {
    None,
    Points,        // a PointList
    Beziers,       // a BezierList
    Block,         // one plain block: characters, a font description, a text clip's numbers
    RegionScans,   // a RegionBlock and its spans
    BitmapFields,  // a GoBitmapFields: its colour table, and its pixels unless a pattern took them
    PatternFields, // a pattern's GoBitmapFields: its colour table and its pixels
    ClipRect,      // another object, a GO_RECT, destroyed after this one
};

struct ObjectTypeRow {
    u32 type;
    const char* name;
    u32 payloadSize;  // the whole layout, host bytes included
    OwnedBlocks owns;
    u32 ownedOffset;
    // About how many bytes of lists, characters and pixels the object keeps alive beyond its
    // own block; null for none.
    std::size_t (*ownedWeight)(const GraphicObject* object);
};

namespace object_weights {

inline std::size_t points(const PointList* list) {
    return list ? std::size_t{list->count} * sizeof(Point) : 0;
}
inline std::size_t polyline(const GraphicObject* o) {
    return points(payloadAs<GoPolyline>(o)->points);
}
inline std::size_t polygon(const GraphicObject* o) {
    return points(payloadAs<GoPolygon>(o)->points);
}
inline std::size_t bezier(const GraphicObject* o) {
    const BezierList* segments = payloadAs<GoBezier>(o)->segments;
    return segments ? std::size_t{segmentCount(segments)} * sizeof(BezierSegment) : 0;
}
inline std::size_t text(const GraphicObject* o) {
    return payloadAs<GoText>(o)->byteLength;
}
inline std::size_t bitmap(const GraphicObject* o) {
    return payloadAs<GoBitmap>(o)->bitmap.hostPixelBytes;
}
inline std::size_t encodedImage(const GraphicObject* o) {
    return payloadAs<GoEncodedImage>(o)->byteCount;
}
inline std::size_t turnedBitmap(const GraphicObject* o) {
    return payloadAs<GoTurnedBitmap>(o)->bitmap.hostPixelBytes;
}
inline std::size_t clipShape(const GraphicObject* o) {
    const ClipFigures* f = payloadAs<GoClipShape>(o)->figures;
    return f ? 4 * std::size_t{f->figureCount} + sizeof(Point) * std::size_t{f->pointCount} : 0;
}
inline std::size_t textDetail(const GraphicObject* o) {
    const GoTextDetail* d = payloadAs<GoTextDetail>(o);
    return d->offsets ? 4 * std::size_t{d->count} : 0;
}
inline std::size_t region(const GraphicObject* o) {
    const RegionBlock* scans = payloadAs<GoRegion>(o)->scans;
    return scans ? std::size_t{scanCount(scans)} * 64 : 0;
}

}  // namespace object_weights

// The catalogue, in type order. A new type is a row here, a printer in dump/object_text.cpp and
// a painter in svg/svg_writer.cpp (both tables are checked against this one when they build).
inline constexpr ObjectTypeRow kObjectTypeRows[] = {
    {GO_END, "GO_END", sizeof(GraphicObject), OwnedBlocks::None, 0, nullptr},
    {GO_POLYLINE, "GO_POLYLINE", sizeof(GoPolyline), OwnedBlocks::Points, offsetof(GoPolyline, points),
     object_weights::polyline},
    {GO_CIRCLE_ARC, "GO_CIRCLE_ARC", sizeof(GoCircleArc), OwnedBlocks::None, 0, nullptr},
    {GO_ELLIPSE_ARC, "GO_ELLIPSE_ARC", sizeof(GoEllipseArc), OwnedBlocks::None, 0, nullptr},
    {GO_BEZIER, "GO_BEZIER", sizeof(GoBezier), OwnedBlocks::Beziers, offsetof(GoBezier, segments),
     object_weights::bezier},
    {GO_POLYGON, "GO_POLYGON", sizeof(GoPolygon), OwnedBlocks::Points, offsetof(GoPolygon, points),
     object_weights::polygon},
    {GO_RECT, "GO_RECT", sizeof(GoRect), OwnedBlocks::None, 0, nullptr},
    {GO_ROUNDRECT, "GO_ROUNDRECT", sizeof(GoRoundRect), OwnedBlocks::None, 0, nullptr},
    {GO_CIRCLE, "GO_CIRCLE", sizeof(GoCircle), OwnedBlocks::None, 0, nullptr},
    {GO_ELLIPSE, "GO_ELLIPSE", sizeof(GoEllipse), OwnedBlocks::None, 0, nullptr},
    {GO_CIRCLE_CLOSED_ARC, "GO_CIRCLE_CLOSED_ARC", sizeof(GoCircleClosedArc), OwnedBlocks::None, 0, nullptr},
    {GO_ELLIPSE_CLOSED_ARC, "GO_ELLIPSE_CLOSED_ARC", sizeof(GoEllipseClosedArc), OwnedBlocks::None, 0, nullptr},
    {GO_REGION, "GO_REGION", sizeof(GoRegion), OwnedBlocks::RegionScans, offsetof(GoRegion, scans),
     object_weights::region},
    {GO_TEXT, "GO_TEXT", sizeof(GoText), OwnedBlocks::Block, offsetof(GoText, characters), object_weights::text},
    {GO_BITMAP, "GO_BITMAP", sizeof(GoBitmap), OwnedBlocks::BitmapFields, offsetof(GoBitmap, bitmap),
     object_weights::bitmap},
    {GO_PATTERN, "GO_PATTERN", sizeof(GoPattern), OwnedBlocks::PatternFields, offsetof(GoPattern, bitmap), nullptr},
    {GO_CLIP, "GO_CLIP", sizeof(GoClip), OwnedBlocks::ClipRect, offsetof(GoClip, rect), nullptr},
    {GO_LINE_ATTR, "GO_LINE_ATTR", sizeof(GoLineAttr), OwnedBlocks::None, 0, nullptr},
    {GO_FILL_ATTR, "GO_FILL_ATTR", sizeof(GoFillAttr), OwnedBlocks::None, 0, nullptr},
    {GO_TEXT_ATTR, "GO_TEXT_ATTR", sizeof(GoTextAttr), OwnedBlocks::Block, offsetof(GoTextAttr, font), nullptr},
    {GO_TEXT_CLIP, "GO_TEXT_CLIP", sizeof(GoTextClip), OwnedBlocks::Block, offsetof(GoTextClip, rightTopLeftBottom),
     nullptr},
    // The extended types, for hosts that asked for them.
    {GO_CLIP_SHAPE, "GO_CLIP_SHAPE", sizeof(GoClipShape), OwnedBlocks::Block, offsetof(GoClipShape, figures),
     object_weights::clipShape},
    {GO_CLIP_SELECT, "GO_CLIP_SELECT", sizeof(GoClipSelect), OwnedBlocks::None, 0, nullptr},
    {GO_LINEAR_GRADIENT, "GO_LINEAR_GRADIENT", sizeof(GoLinearGradient), OwnedBlocks::None, 0, nullptr},
    {GO_TRIANGLE_GRADIENT, "GO_TRIANGLE_GRADIENT", sizeof(GoTriangleGradient), OwnedBlocks::None, 0, nullptr},
    {GO_FONT_DETAIL, "GO_FONT_DETAIL", sizeof(GoFontDetail), OwnedBlocks::None, 0, nullptr},
    {GO_TEXT_DETAIL, "GO_TEXT_DETAIL", sizeof(GoTextDetail), OwnedBlocks::Block, offsetof(GoTextDetail, offsets),
     object_weights::textDetail},
    {GO_TURNED_BITMAP, "GO_TURNED_BITMAP", sizeof(GoTurnedBitmap), OwnedBlocks::BitmapFields,
     offsetof(GoTurnedBitmap, bitmap), object_weights::turnedBitmap},
    {GO_OUTLINE_SHAPE, "GO_OUTLINE_SHAPE", sizeof(GoOutlineShape), OwnedBlocks::None, 0, nullptr},
    {GO_OPACITY, "GO_OPACITY", sizeof(GoOpacity), OwnedBlocks::None, 0, nullptr},
    {GO_ENCODED_IMAGE, "GO_ENCODED_IMAGE", sizeof(GoEncodedImage), OwnedBlocks::Block, offsetof(GoEncodedImage, bytes),
     object_weights::encodedImage},
};

constexpr bool objectTypeRowsInOrder() {
    for (std::size_t i = 1; i < std::size(kObjectTypeRows); ++i) {
        if (kObjectTypeRows[i - 1].type >= kObjectTypeRows[i].type) return false;
    }
    return true;
}
static_assert(objectTypeRowsInOrder(), "the object type rows run in type order, each type once");

// The row number of each type code below kIndexedTypes, 0xFF for none: a lookup costs one load.
constexpr u32 kIndexedTypes = 64;
inline constexpr std::array<std::uint8_t, kIndexedTypes> kObjectTypeRowIndex = [] {
    std::array<std::uint8_t, kIndexedTypes> index{};
    index.fill(0xFF);
    for (std::size_t i = 0; i < std::size(kObjectTypeRows); ++i) {
        if (kObjectTypeRows[i].type < kIndexedTypes) index[kObjectTypeRows[i].type] = static_cast<std::uint8_t>(i);
    }
    return index;
}();

// The row of a type code, or null for a code outside the catalogue.
constexpr const ObjectTypeRow* objectTypeRow(u32 type) {
    if (type < kIndexedTypes) {
        const std::uint8_t i = kObjectTypeRowIndex[type];
        return i == 0xFF ? nullptr : &kObjectTypeRows[i];
    }
    for (const ObjectTypeRow& row : kObjectTypeRows) {
        if (row.type == type) return &row;
    }
    return nullptr;
}

// Whether a table of per-type entries (anything with a `type` field) lists exactly the
// catalogue's types in its order: the dump's printers and the SVG writer's painters use this.
template <typename Entry, std::size_t N>
constexpr bool coversObjectTypes(const Entry (&entries)[N]) {
    if (N != std::size(kObjectTypeRows)) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (entries[i].type != kObjectTypeRows[i].type) return false;
    }
    return true;
}

}  // namespace emfsrc
