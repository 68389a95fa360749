// The derive-bitmap operation: every row of a bitmap pulled into pixels a new object owns.
#include <cstring>

#include "standalone/host_state.h"

namespace emfsrc::detail {

namespace {

// Delivers the rows of a derived object (or of a pattern copied from one) from its pixel
// block; hostReserved counts the rows handed out so far.
i32 rowFromPixels(GoBitmapFields* bitmap, u8* row) {
    if (!bitmap->hostPixels || bitmap->bytesPerRow == 0) return -1;
    const u32 rows = bitmap->hostPixelBytes / bitmap->bytesPerRow;
    const u32 next = bitmap->hostReserved;
    if (next >= rows) return -1;
    std::memcpy(row, static_cast<const u8*>(bitmap->hostPixels) + std::size_t{next} * bitmap->bytesPerRow,
                bitmap->bytesPerRow);
    bitmap->hostReserved = next + 1;
    return static_cast<i32>(rows - next - 1);
}

ColourTable* copyColourTable(HostState& state, const ColourTable* from) {
    const LiveBlocks::Entry* entry = liveEntry(state, from, kindBit(BlockKind::Colours));
    if (!entry) return nullptr;
    // Taken before acquiring: a new block may move the live-block table the entry lies in.
    const std::size_t size = entry->size;
    auto* copy = static_cast<ColourTable*>(acquire(state, BlockKind::Colours, size, Fill::Any));
    if (copy) std::memcpy(copy, from, size);
    return copy;
}

}  // namespace

GraphicObject* deriveBitmap(HostServices* host, GraphicObject* bitmap) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::DeriveBitmap)) return nullptr;
    if (!isLiveObject(state, bitmap) || objectType(bitmap) != GO_BITMAP) return nullptr;
    GoBitmapFields& from = payloadAs<GoBitmap>(bitmap)->bitmap;
    // Only a bitmap the reader made (a row function working from its descriptor) is taken.
    if (!from.rowFunction || !from.descriptor || from.height < 0) return nullptr;
    const std::size_t rows = static_cast<std::size_t>(from.height);
    const std::size_t rowBytes = from.bytesPerRow;
    if (rowBytes != 0 && rows > kMaxDerivedPixelBytes / rowBytes) return nullptr;
    const std::size_t pixelBytes = rows * rowBytes;

    HeldBlock colours(state, from.colours ? copyColourTable(state, from.colours) : nullptr,
                      kindBit(BlockKind::Colours));
    if (from.colours && !colours.get()) return nullptr;
    HeldBlock pixels(state, pixelBytes > 0 ? acquire(state, BlockKind::Block, pixelBytes, Fill::Zero) : nullptr,
                     kindBit(BlockKind::Block));
    if (pixelBytes > 0 && !pixels.get()) return nullptr;
    auto* derived = static_cast<GraphicObject*>(
        acquire(state, BlockKind::Object, graphicObjectSize(GO_BITMAP), Fill::Zero));
    if (!derived) return nullptr;
    const u32 type = GO_BITMAP;
    std::memcpy(derived->hostBytes, &type, sizeof type);
    prefixOf(derived)->flags = kObjectDerived;

    // Rows the bitmap does not deliver stay zero.
    u8* rowsTo = static_cast<u8*>(pixels.get());
    for (std::size_t r = 0; rowsTo && r < rows; ++r) {
        if (from.rowFunction(&from, rowsTo + r * rowBytes) < 0) break;
    }

    GoBitmapFields& to = payloadAs<GoBitmap>(derived)->bitmap;
    to = from;
    to.colours = static_cast<ColourTable*>(colours.giveUp());
    to.rowFunction = rowFromPixels;
    to.hostPixels = pixels.giveUp();
    to.hostPixelBytes = static_cast<u32>(pixelBytes);
    to.hostReserved = 0;
    return derived;
}

}  // namespace emfsrc::detail
