// Blits of a bitmap stored as a JPEG or PNG file (BI_JPEG, BI_PNG): one GO_ENCODED_IMAGE with
// the file's bytes as stored, for a host granted encoded images.
#include <cstring>

#include "module/bitmaps/bitmaps.h"
#include "module/host/extensions.h"
#include "module/record/host_owned.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

constexpr u32 BI_JPEG = 4, BI_PNG = 5;
constexpr u32 kInfoHeaderBytes = 40;

// Copies n bytes of the body into *block, growing it as the bytes arrive (a record's sizes are
// claims until the stream delivers them); false when the body ends first or memory runs out.
bool copyBodyBytes(EmfSource* source, u32 n, OwnedBlock* block) {
    HostServices* host = hostOf(source);
    u32 have = 0, capacity = 0;
    while (have < n) {
        const u32 at = bodyBytesAtHand(source, n - have);
        if (at == 0) return false;
        if (have + at > capacity) {
            capacity = have + at > capacity * 2 ? have + at : capacity * 2;
            if (capacity > n) capacity = n;
            void* grown = host->resize(host, block->get(), capacity);
            if (!grown) return false;
            block->resized(grown);
        }
        std::memcpy(static_cast<u8*>(block->get()) + have, source->cursor.readPtr, at);
        consumeBody(source, at);
        have += at;
    }
    return true;
}

}  // namespace

bool isEncodedDib(const u8* header) {
    const u32 compression = readU32(header + 16);
    return compression == BI_JPEG || compression == BI_PNG;
}

u32 placeEncodedBitmap(EmfSource* source, const EncodedBlit& b) {
    const u8* header = requireBody(source, kInfoHeaderBytes);
    if (!header || readU32(header) < kInfoHeaderBytes) return 0;
    const i32 width = readI32(header + 4), height = readI32(header + 8);
    const u32 compression = readU32(header + 16), byteCount = readU32(header + 20);
    if (width <= 0 || height == 0 || height == INT32_MIN || byteCount == 0) return 0;
    if (b.bitsAt < kInfoHeaderBytes || b.bitsAt - kInfoHeaderBytes > source->cursor.recordRemaining) return 0;
    consumeBody(source, kInfoHeaderBytes);
    if (!passBytes(source, b.bitsAt - kInfoHeaderBytes)) return 0;
    if (byteCount > source->cursor.recordRemaining) return 0;

    HostServices* host = hostOf(source);
    OwnedObject object(source, GO_ENCODED_IMAGE);
    if (!object) return 0;
    OwnedBlock bytes(host, nullptr);
    if (!copyBodyBytes(source, byteCount, &bytes)) return 0;
    auto* out = object.as<GoEncodedImage>();
    out->bytes = static_cast<u8*>(bytes.release());
    out->byteCount = byteCount;
    out->format = compression == BI_PNG ? u32{ENCODED_PNG} : u32{ENCODED_JPEG};
    out->width = width;
    out->height = height < 0 ? -height : height;
    // The source's rows counted from the top: a bottom-up bitmap counts a DIB record's from its
    // bottom row.
    const i32 topY = b.dibOrigin && height > 0 ? out->height - b.srcY - b.srcCy : b.srcY;
    out->source[0] = b.srcX, out->source[1] = topY, out->source[2] = b.srcCx, out->source[3] = b.srcCy;
    for (int k = 0; k < 3; ++k) {
        out->corners[k] = b.corners[k];
        mapPoint(source, &out->corners[k]);
    }
    return appendToQueue(source, object);
}

}  // namespace emfsrc
