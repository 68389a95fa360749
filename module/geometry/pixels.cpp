// EMR_SETPIXELV: one reference-device pixel, a solid square in the record's colour.
#include <cstdint>

#include "module/geometry/geometry.h"
#include "module/geometry/solid_pieces.h"
#include "module/record/record.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

constexpr u32 kSetPixelBody = 12;  // ptlPixel, crColor

i32 stepFrom(i32 v, i32 step) {
    std::int64_t r = std::int64_t{v} + step;
    return static_cast<i32>(r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : r);
}

}  // namespace

// The pixel covers one output unit to the right of and below its mapped corner (output y
// points up). Runs of pixels of one colour share one fill attribute object.
u32 handleSetPixelV(EmfSource* source) {
    const u8* body = requireBody(source, kSetPixelBody);
    if (!body) return 0;
    Point corner;
    readPoint32(body, &corner);
    Rgb colour{body[8], body[9], body[10]};
    mapPoint(source, &corner);
    if (!emitSolidFill(source, colour)) return 0;
    i32 right = stepFrom(corner.x, 1), below = stepFrom(corner.y, -1);
    const Point square[4] = {corner, {right, corner.y}, {right, below}, {corner.x, below}};
    return queuePolygon(source, square, 4);
}

}  // namespace emfsrc
