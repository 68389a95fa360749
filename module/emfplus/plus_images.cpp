// EMF+ DrawImage and DrawImagePoints of a bitmap stored compressed (PNG, JPEG, GIF): one
// GO_ENCODED_IMAGE, its bytes handed on as stored, for a host granted encoded images. Bitmaps of
// pixels, metafiles, other formats and hosts without the bit are counted as not drawn.
//
// What a file may make of them: the bytes its encoded images hand on number at most
// kStartImageBytes plus kImageBytesPerByte for each byte the stream has given, so an image drawn
// over and over makes output in proportion to the file.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "module/emfplus/plus_parts.h"
#include "module/record/host_owned.h"
#include "module/record/record.h"
#include "module/state/numeric.h"

namespace emfsrc {

namespace {

constexpr std::uint64_t kStartImageBytes = 1u << 20, kImageBytesPerByte = 8;
constexpr u32 kImageBitmap = 1, kBitmapCompressed = 1;
constexpr u32 kCompressedFlag = 0x4000;
// Where an image object's compressed data starts: version, type, then the bitmap's width,
// height, stride, pixel format and type.
constexpr u32 kBitmapDataAt = 28;

u32 formatOf(const u8* data, u32 size) {
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1A\n", 8) == 0) return ENCODED_PNG;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ENCODED_JPEG;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) return ENCODED_GIF;
    return 0;
}

u32 bigEndian16(const u8* p) {
    return u32{p[0]} << 8 | p[1];
}

// The picture's size as its own header gives it (writers of compressed bitmaps may leave the
// record's at 0); false when the header does not say.
bool pixelSizeOf(u32 format, const u8* data, u32 size, i32* width, i32* height) {
    if (format == ENCODED_PNG && size >= 24) {
        // The IHDR chunk comes first: its width and height, big-endian.
        const u32 w = bigEndian16(data + 16) << 16 | bigEndian16(data + 18);
        const u32 h = bigEndian16(data + 20) << 16 | bigEndian16(data + 22);
        *width = static_cast<i32>(w & 0x7FFFFFFF);
        *height = static_cast<i32>(h & 0x7FFFFFFF);
        return true;
    }
    if (format == ENCODED_GIF && size >= 10) {
        *width = static_cast<i32>(readU16(data + 6));
        *height = static_cast<i32>(readU16(data + 8));
        return true;
    }
    if (format == ENCODED_JPEG) {
        // Markers from the start of image on, each with its length, up to a start of frame.
        for (u32 at = 2; at + 9 <= size;) {
            if (data[at] != 0xFF) return false;
            const u32 marker = data[at + 1];
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                *height = static_cast<i32>(bigEndian16(data + at + 5));
                *width = static_cast<i32>(bigEndian16(data + at + 7));
                return true;
            }
            at += 2 + bigEndian16(data + at + 2);
        }
    }
    return false;
}

i32 clamped(double v) {
    if (!(v > -2147483520.0)) return INT32_MIN / 2;
    if (!(v < 2147483520.0)) return INT32_MAX / 2;
    return roundToWhole(v);
}

}  // namespace

bool plusImageDrawn(u32 extensions, const u8* image, u32 size) {
    if (!(extensions & EMFSRC_EXT_ENCODED_IMAGES) || size < kBitmapDataAt) return false;
    return readU32(image + 4) == kImageBitmap && readU32(image + 24) == kBitmapCompressed;
}

u32 drawPlusImage(EmfSource* source, u32 type, u32 flags, PlusData& d, bool* drawn) {
    d.u32le();  // image attributes
    const u32 sourceUnit = d.u32le();
    const double sx = d.f32(), sy = d.f32(), sw = d.f32(), sh = d.f32();
    PlusPoint corners[3];
    if (type == plus::kDrawImage) {
        const bool compressed = flags & kCompressedFlag;
        double r[4];
        for (double& v : r) v = compressed ? double(d.i16le()) : d.f32();
        corners[0] = {r[0], r[1]};
        corners[1] = {r[0] + r[2], r[1]};
        corners[2] = {r[0], r[1] + r[3]};
    } else {
        const u32 count = d.u32le();
        if (count != 3) d.fail();
        PlusPoint last{0, 0};
        for (PlusPoint& c : corners) last = c = readPlusPoint(d, flags, last);
    }
    if (d.failed()) return 1;
    const PlusObject* image = plusObjectOf(source, flags & 0xFF, plus::kImage);
    constexpr u32 kUnitPixel = 2;
    if (!image || !plusImageDrawn(source->extensions, image->data, image->size) || sourceUnit != kUnitPixel) {
        *drawn = false;
        return 1;
    }
    const u8* bytes = image->data + kBitmapDataAt;
    const u32 byteCount = image->size - kBitmapDataAt;
    const u32 format = formatOf(bytes, byteCount);
    PlusState& s = source->plus;
    const std::uint64_t allowed = kStartImageBytes + kImageBytesPerByte * source->streamBytesRead;
    const double values[] = {sx, sy, sw, sh, corners[0].x, corners[0].y, corners[1].x, corners[1].y,
                             corners[2].x, corners[2].y};
    bool finite = true;
    for (double v : values) finite = finite && std::isfinite(v);
    if (format == 0 || !finite || s.imageBytesMade + byteCount > allowed) {
        *drawn = false;
        return 1;
    }

    HostServices* host = hostOf(source);
    OwnedObject object(source, GO_ENCODED_IMAGE);
    if (!object) return 0;
    auto* out = object.as<GoEncodedImage>();
    out->bytes = static_cast<u8*>(host->allocate(host, byteCount));
    if (!out->bytes) return 0;
    std::memcpy(out->bytes, bytes, byteCount);
    out->byteCount = byteCount;
    out->format = format;
    out->width = static_cast<i32>(readU32(image->data + 8));
    out->height = static_cast<i32>(readU32(image->data + 12));
    if (out->width <= 0 || out->height <= 0) pixelSizeOf(format, bytes, byteCount, &out->width, &out->height);
    out->source[0] = clamped(sx);
    out->source[1] = clamped(sy);
    out->source[2] = clamped(sw);
    out->source[3] = clamped(sh);
    for (int k = 0; k < 3; ++k) out->corners[k] = plusToOutput(source, corners[k]);
    if (!appendToQueue(source, object)) return 0;
    s.imageBytesMade += byteCount;
    return 1;
}

}  // namespace emfsrc
