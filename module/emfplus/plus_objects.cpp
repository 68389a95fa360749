// EMF+ objects: the record that stores one (whole, or in pieces), and the brushes and pens the
// drawing records use. Paths and fonts are read where they are drawn (plus_figures.cpp,
// plus_text.cpp).
#include <cmath>
#include <cstring>

#include "module/emfplus/plus_parts.h"
#include "module/record/record.h"

namespace emfsrc {

namespace {

constexpr u32 kContinued = 0x8000;
// The most an object's pieces may add up to. Pieces are held as they arrive, so a claimed size
// costs nothing until its bytes come.
constexpr u32 kMaxObjectBytes = 16u << 20;

constexpr u32 kSolid = 0, kHatch = 1, kTexture = 2, kPathGradient = 3, kLinearGradient = 4;

// Every change to a slot gives what it holds a new serial.
void clearSlot(EmfSource* source, PlusObject& o) {
    HostServices* host = hostOf(source);
    if (o.data) host->free(host, o.data);
    o = PlusObject{};
    o.serial = ++source->plus.objectSerials;
}

// Appends n bytes to the slot's block, growing it.
u32 appendBytes(EmfSource* source, PlusObject& o, const u8* bytes, u32 n) {
    HostServices* host = hostOf(source);
    if (n == 0) return 1;
    void* grown = o.data ? host->resize(host, o.data, o.size + n) : host->allocate(host, n);
    if (!grown) return 0;
    o.data = static_cast<u8*>(grown);
    std::memcpy(o.data + o.size, bytes, n);
    o.size += n;
    o.serial = ++source->plus.objectSerials;
    return 1;
}

}  // namespace

u32 storePlusObject(EmfSource* source, u32 flags, PlusData& d) {
    const u32 id = flags & 0xFF, type = (flags >> 8) & 0x7F;
    if (id >= kPlusObjectSlots) {
        d.fail();
        return 1;
    }
    PlusObject& o = source->plus.objects[id];
    // Only what the drawing records use is kept; an object of another type still replaces
    // what the slot held.
    const bool kept = type == plus::kBrush || type == plus::kPen || type == plus::kPath || type == plus::kFont ||
                      type == plus::kRegion || type == plus::kStringFormat || type == plus::kImage;
    if (flags & kContinued) {
        const u32 total = d.u32le();
        if (d.failed()) return 1;
        const bool goesOn = o.type == type && o.total == total && o.size < o.total;
        if (!goesOn) clearSlot(source, o);
        if (!kept || total > kMaxObjectBytes) return 1;
        o.type = type;
        o.total = total;
        const u32 n = d.left() < total - o.size ? d.left() : total - o.size;
        if (!appendBytes(source, o, d.here(), n)) {
            clearSlot(source, o);
            return 0;
        }
        d.skip(d.left());
        return 1;
    }
    clearSlot(source, o);
    if (!kept) return 1;
    o.type = type;
    o.total = d.left();
    if (!appendBytes(source, o, d.here(), d.left())) {
        clearSlot(source, o);
        return 0;
    }
    d.skip(d.left());
    return 1;
}

const PlusObject* plusObjectOf(const EmfSource* source, u32 id, u32 type) {
    if (id >= kPlusObjectSlots) return nullptr;
    const PlusObject& o = source->plus.objects[id];
    return o.type == type && o.data && o.size == o.total ? &o : nullptr;
}

Rgb plusRgb(u32 argb) {
    return Rgb{static_cast<u8>(argb >> 16), static_cast<u8>(argb >> 8), static_cast<u8>(argb)};
}

bool plusBrushColour(const EmfSource* source, const u8* brush, u32 size, Rgb* colour, u32* alpha) {
    PlusData d(source, brush, size);
    d.u32le();  // version
    const u32 type = d.u32le();
    u32 argb = 0;
    switch (type) {
    case kSolid: argb = d.u32le(); break;
    case kHatch: d.u32le(), argb = d.u32le(); break;
    case kTexture:
        // No colour of its own: a texture is drawn as its picture, for a host with clip shapes
        // and images.
        if (!((source->extensions & EMFSRC_EXT_CLIP_SHAPES) && (source->extensions & EMFSRC_EXT_ENCODED_IMAGES))) {
            return false;
        }
        argb = 0xFF808080;
        break;
    case kPathGradient: d.u32le(), d.u32le(), argb = d.u32le(); break;
    case kLinearGradient: {
        d.u32le(), d.u32le(), d.skip(16);
        const u32 start = d.u32le(), end = d.u32le();
        // The colour half way.
        argb = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const u32 mid = (((start >> shift) & 0xFF) + ((end >> shift) & 0xFF) + 1) / 2;
            argb |= mid << shift;
        }
        break;
    }
    default: return false;
    }
    if (d.failed() || (argb >> 24) == 0) return false;  // nothing, or nothing to see
    *colour = plusRgb(argb);
    if (alpha) *alpha = argb >> 24;
    return true;
}

bool plusFillColour(const EmfSource* source, bool isColour, u32 value, Rgb* colour, u32* alpha) {
    if (isColour) {
        if ((value >> 24) == 0) return false;
        *colour = plusRgb(value);
        if (alpha) *alpha = value >> 24;
        return true;
    }
    const PlusObject* brush = plusObjectOf(source, value, plus::kBrush);
    return brush && plusBrushColour(source, brush->data, brush->size, colour, alpha);
}

bool plusPenOf(const EmfSource* source, u32 id, PlusPen* pen) {
    *pen = PlusPen{};
    const PlusObject* o = plusObjectOf(source, id, plus::kPen);
    if (!o) return false;
    PlusData d(source, o->data, o->size);
    d.u32le();  // version
    d.u32le();  // type
    const u32 flags = d.u32le(), unit = d.u32le();
    const double width = d.f32();
    // The optional fields, in their order, up to the brush.
    constexpr u32 kStartCap = 0x0002, kEndCap = 0x0004, kJoin = 0x0008, kLineStyle = 0x0020, kCustomStart = 0x0800,
                  kCustomEnd = 0x1000;
    static constexpr struct {
        u32 flag;
        u32 bytes;  // 0: a count and that many 4-byte values; 1: a size and that many bytes
    } kOptional[] = {{0x0001, 24}, {kStartCap, 4}, {kEndCap, 4}, {kJoin, 4}, {0x0010, 4}, {kLineStyle, 4}, {0x0040, 4},
                     {0x0080, 4},  {0x0100, 0},    {0x0200, 4},  {0x0400, 0}, {kCustomStart, 1}, {kCustomEnd, 1}};
    // EMF+ pens end flat and join mitred unless they say otherwise.
    u32 cap = 0, join = 0, style = 0;
    for (const auto& field : kOptional) {
        if (!(flags & field.flag)) continue;
        if (field.flag == kStartCap || field.flag == kEndCap) {
            cap = d.u32le();  // the end cap, when both are given: one cap for the whole line
        } else if (field.flag == kJoin) {
            join = d.u32le();
        } else if (field.flag == kLineStyle) {
            style = d.u32le();
        } else if (field.bytes > 1) {
            d.skip(field.bytes);
        } else {
            const u32 n = d.u32le();
            if (field.bytes == 0 ? n > d.left() / 4 : n > d.left()) return false;
            if (field.flag == kCustomStart) pen->startCap = d.here(), pen->startCapSize = n;
            if (field.flag == kCustomEnd) pen->endCap = d.here(), pen->endCapSize = n;
            d.skip(field.bytes == 0 ? 4 * n : n);
        }
    }
    if (d.failed() || !plusBrushColour(source, d.here(), d.left(), &pen->colour, &pen->alpha)) return false;
    // A pen in world units grows with the world transform; one in a fixed unit does not.
    constexpr u32 kUnitWorld = 0;
    const double scale = unit == kUnitWorld ? plusLineScale(source) : plusUnitScale(source, unit);
    pen->width = std::isfinite(width) && width > 0 ? width * scale : 0;
    // LineStyle 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 custom (drawn dashed).
    static constexpr u32 kStyles[] = {kLineSolid, kLineDash, kLineDot, kLineDashDot, kLineDashDotDot, kLineDash};
    pen->style = style < 6 ? kStyles[style] : kLineSolid;
    // LineCap 0 flat, 1 square, 2 round, 3 triangle; anchors and custom caps end as flat.
    // LineJoin 0 miter, 1 bevel, 2 round, 3 clipped miter.
    const u32 capBits = cap == 1 ? kPenEndCapSquare : cap == 2 ? 0u : kPenEndCapFlat;
    const u32 joinBits = join == 1 ? kPenJoinBevel : join == 2 ? 0u : kPenJoinMiter;
    pen->shape = kPenGeometric | capBits | joinBits;
    return true;
}

}  // namespace emfsrc
