// EMF+ DrawImage and DrawImagePoints of a bitmap: one GO_ENCODED_IMAGE, for a host granted
// encoded images. A bitmap stored compressed (PNG, JPEG, GIF) hands on its bytes as stored; one
// of pixels (indexed of 1, 4 or 8 bits, 16-bit RGB, 24 and 32-bit RGB, ARGB and premultiplied
// ARGB) its pixels as RGBA rows. Metafiles, other formats and hosts without the bit are counted
// as not drawn.
//
// What a file may make of them: the bytes its encoded images hand on number at most
// kStartImageBytes plus kImageBytesPerByte for each byte the stream has given, so an image drawn
// over and over makes output in proportion to the file; each image counts 512 bytes more, for
// what is written around it (a texture's tiles are images each). The RGBA rows of one bitmap of pixels
// are at most 16 MB more than the bytes the stream has given.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "module/emfplus/plus_parts.h"
#include "module/record/host_owned.h"
#include "module/record/record.h"
#include "module/state/numeric.h"

namespace emfsrc {

namespace {

using namespace plus;

constexpr std::uint64_t kStartImageBytes = 1u << 20, kImageBytesPerByte = 8;
constexpr std::uint64_t kMaxRowBytesBeyondInput = 16u << 20;
constexpr u32 kImageBitmap = 1, kBitmapPixels = 0, kBitmapCompressed = 1;
// The pixel formats read from a bitmap of pixels.
constexpr u32 kIndexed1 = 0x00030101, kIndexed4 = 0x00030402, kIndexed8 = 0x00030803, kRgb555 = 0x00021005,
              kRgb565 = 0x00021006, kRgb24 = 0x00021808, kRgb32 = 0x00022009, kArgb32 = 0x0026200A,
              kPargb32 = 0x000E200B;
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

u32 bitsOf(u32 pixelFormat) {
    switch (pixelFormat) {
    case kIndexed1: return 1;
    case kIndexed4: return 4;
    case kIndexed8: return 8;
    case kRgb555:
    case kRgb565: return 16;
    case kRgb24: return 24;
    case kRgb32:
    case kArgb32:
    case kPargb32: return 32;
    default: return 0;
    }
}

// A bitmap of pixels: its size, stride and format, a palette for the indexed formats, then its
// rows, the top one first.
struct PixelBitmap {
    u32 width, height, stride, format;
    const u8* palette;  // ARGB entries
    u32 paletteCount;
    const u8* rows;
};

bool pixelBitmapOf(const u8* image, u32 size, PixelBitmap* b) {
    if (size < kBitmapDataAt) return false;
    b->width = readU32(image + 8);
    b->height = readU32(image + 12);
    b->stride = readU32(image + 16);
    b->format = readU32(image + 20);
    const u32 bits = bitsOf(b->format);
    if (bits == 0 || b->width == 0 || b->height == 0 || b->width > (1u << 24) || b->height > (1u << 24)) return false;
    if (b->stride < (std::uint64_t{b->width} * bits + 7) / 8) return false;
    u32 at = kBitmapDataAt;
    b->palette = nullptr;
    b->paletteCount = 0;
    if (bits <= 8) {
        // EmfPlusPalette: its flags and count, then the colours.
        if (size - at < 8) return false;
        b->paletteCount = readU32(image + at + 4);
        if (b->paletteCount == 0 || b->paletteCount > 256 || (size - at - 8) / 4 < b->paletteCount) return false;
        b->palette = image + at + 8;
        at += 8 + 4 * b->paletteCount;
    }
    b->rows = image + at;
    return std::uint64_t{b->stride} * b->height <= size - at;
}

// Pixel x of a row as red, green, blue, alpha.
void rgbaAt(const PixelBitmap& b, const u8* row, u32 x, u8* out) {
    u32 argb = 0;
    switch (b.format) {
    case kIndexed1:
    case kIndexed4:
    case kIndexed8: {
        const u32 bits = bitsOf(b.format), bit = x * bits;
        const u32 index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        argb = index < b.paletteCount ? readU32(b.palette + 4 * index) : 0xFF000000;
        break;
    }
    case kRgb555:
    case kRgb565: {
        const u32 v = readU16(row + 2 * x);
        const bool wide = b.format == kRgb565;
        const u32 r = wide ? (v >> 11) & 31 : (v >> 10) & 31, g = wide ? (v >> 5) & 63 : (v >> 5) & 31, bl = v & 31;
        argb = 0xFF000000 | (r * 255 / 31) << 16 | (wide ? g * 255 / 63 : g * 255 / 31) << 8 | bl * 255 / 31;
        break;
    }
    case kRgb24: argb = 0xFF000000 | u32{row[3 * x + 2]} << 16 | u32{row[3 * x + 1]} << 8 | row[3 * x]; break;
    case kRgb32: argb = 0xFF000000 | readU32(row + 4 * x); break;
    default: argb = readU32(row + 4 * x); break;
    }
    u32 a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, bl = argb & 0xFF;
    if (b.format == kPargb32 && a > 0 && a < 255) {
        r = r * 255 / a > 255 ? 255 : r * 255 / a;
        g = g * 255 / a > 255 ? 255 : g * 255 / a;
        bl = bl * 255 / a > 255 ? 255 : bl * 255 / a;
    }
    out[0] = static_cast<u8>(r), out[1] = static_cast<u8>(g), out[2] = static_cast<u8>(bl), out[3] = static_cast<u8>(a);
}

i32 clamped(double v) {
    if (!(v > -2147483520.0)) return INT32_MIN / 2;
    if (!(v < 2147483520.0)) return INT32_MAX / 2;
    return roundToWhole(v);
}

}  // namespace

bool plusImageDrawn(u32 extensions, const u8* image, u32 size) {
    if (!(extensions & EMFSRC_EXT_ENCODED_IMAGES) || size < kBitmapDataAt) return false;
    if (readU32(image + 4) != kImageBitmap) return false;
    const u32 kind = readU32(image + 24);
    return kind == kBitmapCompressed || (kind == kBitmapPixels && bitsOf(readU32(image + 20)) != 0);
}

u32 queuePlusImage(EmfSource* source, const u8* image, u32 size, const double (&part)[4], const PlusPoint (&corners)[3],
                   bool* drawn) {
    if (!plusImageDrawn(source->extensions, image, size)) {
        *drawn = false;
        return 1;
    }
    const bool pixels = readU32(image + 24) == kBitmapPixels;
    PixelBitmap bitmap{};
    if (pixels && !pixelBitmapOf(image, size, &bitmap)) {
        *drawn = false;
        return 1;
    }
    const u8* bytes = image + kBitmapDataAt;
    const std::uint64_t rgbaBytes = std::uint64_t{bitmap.width} * bitmap.height * 4;
    const std::uint64_t byteCount = pixels ? rgbaBytes : size - kBitmapDataAt;
    const u32 format = pixels ? ENCODED_RGBA_ROWS : formatOf(bytes, size - kBitmapDataAt);
    PlusState& s = source->plus;
    const double values[] = {part[0], part[1], part[2], part[3], corners[0].x, corners[0].y, corners[1].x, corners[1].y,
                             corners[2].x, corners[2].y};
    bool finite = true;
    for (double v : values) finite = finite && std::isfinite(v);
    // Pixels grow up to 32 times as RGBA rows: one image's rows are held within
    // kMaxRowBytesBeyondInput more than the stream has given.
    const bool held = byteCount <= kMaxRowBytesBeyondInput + source->streamBytesRead;
    if (format == 0 || !finite || !held || byteCount + kBytesPerImage > plusImageBytesLeft(source)) {
        *drawn = false;
        return 1;
    }

    HostServices* host = hostOf(source);
    OwnedObject object(source, GO_ENCODED_IMAGE);
    if (!object) return 0;
    auto* out = object.as<GoEncodedImage>();
    out->bytes = static_cast<u8*>(host->allocate(host, static_cast<u32>(byteCount)));
    if (!out->bytes) return 0;
    out->byteCount = static_cast<u32>(byteCount);
    out->format = format;
    if (!plusImageSize(image, size, &out->width, &out->height)) out->width = out->height = 0;
    if (pixels) {
        u8* to = out->bytes;
        for (u32 y = 0; y < bitmap.height; ++y) {
            const u8* row = bitmap.rows + std::size_t{y} * bitmap.stride;
            for (u32 x = 0; x < bitmap.width; ++x, to += 4) rgbaAt(bitmap, row, x, to);
        }
    } else {
        std::memcpy(out->bytes, bytes, out->byteCount);
    }
    for (int k = 0; k < 4; ++k) out->source[k] = clamped(part[k]);
    for (int k = 0; k < 3; ++k) out->corners[k] = plusToOutput(source, corners[k]);
    if (!appendToQueue(source, object)) return 0;
    s.imageBytes.made += byteCount + kBytesPerImage;
    return 1;
}

std::uint64_t plusImageBytesLeft(const EmfSource* source) {
    return budgetLeft(source->plus.imageBytes, kStartImageBytes + kImageBytesPerByte * source->streamBytesRead);
}

bool plusImageSize(const u8* image, u32 size, i32* width, i32* height) {
    if (size < kBitmapDataAt) return false;
    *width = static_cast<i32>(readU32(image + 8));
    *height = static_cast<i32>(readU32(image + 12));
    if (*width > 0 && *height > 0) return true;
    const u8* bytes = image + kBitmapDataAt;
    const u32 format = formatOf(bytes, size - kBitmapDataAt);
    return format && pixelSizeOf(format, bytes, size - kBitmapDataAt, width, height) && *width > 0 && *height > 0;
}

u32 drawPlusImage(EmfSource* source, u32 type, u32 flags, PlusData& d, bool* drawn) {
    d.u32le();  // image attributes
    const u32 sourceUnit = d.u32le();
    double part[4];
    for (double& v : part) v = d.f32();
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
    // The source rectangle is in pixels; some writers say so by the world unit.
    constexpr u32 kUnitWorld = 0, kUnitPixel = 2;
    const bool pixelUnits = sourceUnit == kUnitPixel || sourceUnit == kUnitWorld;
    if (!image || !pixelUnits) {
        *drawn = false;
        return 1;
    }
    if (plusMetafileDrawn(source, image->data, image->size)) {
        return drawPlusMetafile(source, image->data, image->size, part, corners, drawn);
    }
    return queuePlusImage(source, image->data, image->size, part, corners, drawn);
}

}  // namespace emfsrc
