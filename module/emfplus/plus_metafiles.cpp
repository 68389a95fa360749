// EMF+ images of metafiles: an EMF held in an image object is drawn by a reader of its own,
// over the image's bytes, placed where the image goes. Its objects come out one by one, as
// the host asks, before the next record of the outer picture is read; then the outer picture
// tells the host its clip, attributes and opacity again as it needs them.
//
// Pictures nest at most kMaxDepth deep. What one costs (its bytes, and kBytesPerImage more)
// comes out of a budget of kStartPictureBytes and kPictureBytesPerByte for each byte the
// stream has given; the readers inside share the outermost one's, and its image budget, so a
// picture drawn over and over makes output in proportion to the outermost file. A picture inside
// starts with the outer clip as its meta region: it draws within it, whatever its own clip.
#include <cmath>
#include <cstring>

#include "module/emfplus/emfplus.h"
#include "module/emfplus/plus_parts.h"
#include "module/emfsrc.h"
#include "module/record/host_owned.h"
#include "module/record/record.h"

namespace emfsrc {

namespace {

constexpr u32 kMaxDepth = 3;
constexpr std::uint64_t kStartPictureBytes = 128u << 10, kPictureBytesPerByte = 4;
constexpr u32 kImageMetafile = 2;
// EmfPlusMetafile types read as an EMF: EMF alone, EMF+ only, and dual.
constexpr u32 kMetafileEmf = 3, kMetafileEmfPlusDual = 5;
// Where the EMF starts in an image object: version, type, then the metafile's type and size.
constexpr u32 kMetafileDataAt = 16;

// A stream over bytes in memory, the bytes held by the outer picture's image object.
struct MemoryStream {
    SourceStream ops;
    const u8* data;
    u32 size;
    u32 at;
};

u32 readMemory(SourceStream* stream, void* destination, u32 count) {
    auto* m = reinterpret_cast<MemoryStream*>(stream);
    const u32 left = m->size - m->at;
    const u32 n = count < left ? count : left;
    std::memcpy(destination, m->data + m->at, n);
    m->at += n;
    return n;
}

u32 seekMemory(SourceStream* stream, i32 offset, u32 origin) {
    auto* m = reinterpret_cast<MemoryStream*>(stream);
    const std::int64_t to = (origin == kSeekFromStart ? 0 : std::int64_t{m->at}) + offset;
    if (to < 0 || to > m->size) return 0;
    m->at = static_cast<u32>(to);
    return 1;
}

}  // namespace

// What a picture drawn inside another needs besides its reader: the stream and the parameters
// the reader was started with.
struct NestedPicture {
    MemoryStream stream;
    SourceParams params;
    EmfSource* reader;
};

namespace {

// The EMF of an image object, when it holds one.
bool metafileBytes(const u8* image, u32 size, const u8** bytes, u32* count) {
    if (size < kMetafileDataAt || readU32(image + 4) != kImageMetafile) return false;
    const u32 type = readU32(image + 8);
    if (type < kMetafileEmf || type > kMetafileEmfPlusDual) return false;
    const u32 stated = readU32(image + 12), held = size - kMetafileDataAt;
    *bytes = image + kMetafileDataAt;
    *count = stated < held ? stated : held;
    return true;
}

// Whether the bytes start with an EMF header, as a reader's start checks it: a start that
// fails after this check is the host's failure.
bool startsWithEmfHeader(const u8* bytes, u32 count) {
    constexpr u32 kHeaderSize = 88;
    return count >= kHeaderSize && readU32(bytes) == EMR_HEADER && readU32(bytes + 4) >= kHeaderSize &&
           std::memcmp(bytes + 40, " EMF", 4) == 0;
}

// From the inner picture's output to the outer's: `part` (left, top, width, height, pixels
// from the top-left of the inner frame) lands on output corners top-left c[0], top-right c[1]
// and bottom-left c[2]. Inner output y is device y turned over within the inner frame.
bool placementOf(const Rect& frame, const double (&part)[4], const PlusPoint (&c)[3], double (&m)[6]) {
    const double sw = part[2], sh = part[3];
    if (!(std::fabs(sw) > 1e-9) || !(std::fabs(sh) > 1e-9)) return false;
    const double x0 = frame.left + part[0], y0 = frame.top + part[1];
    const double turn = double(frame.top) + double(frame.bottom);
    const double ax = c[1].x - c[0].x, ay = c[1].y - c[0].y, bx = c[2].x - c[0].x, by = c[2].y - c[0].y;
    // u = (x - x0) / sw, v = (turn - y - y0) / sh; out = c0 + u a + v b.
    m[0] = ax / sw;
    m[1] = ay / sw;
    m[2] = -bx / sh;
    m[3] = -by / sh;
    m[4] = c[0].x - ax * x0 / sw + bx * (turn - y0) / sh;
    m[5] = c[0].y - ay * x0 / sw + by * (turn - y0) / sh;
    for (double v : m) {
        if (!std::isfinite(v)) return false;
    }
    const double det = m[0] * m[3] - m[1] * m[2];
    return std::isfinite(1 / det) && std::fabs(det) > 1e-12;
}

// The inner picture is done with: what it left not drawn is counted here, its clips' numbers
// go on from its last, the outer picture's attributes go out again before they are next used,
// and the reader is released. The clip the inner picture left in force.
u32 leaveNested(EmfSource* source) {
    EmfSource* inner = source->nested->reader;
    for (u32 i = 0; i < kCountedRecordTypes; ++i) source->undrawn.byType[i] += inner->undrawn.byType[i];
    for (u32 i = 0; i < kCountedPlusRecordTypes; ++i) source->undrawn.plusByType[i] += inner->undrawn.plusByType[i];
    DrawState& s = source->state;
    s.clipShapesMade = inner->state.clipShapesMade;
    const u32 innerClip = inner->state.clipShape.clip;
    source->plus.imageBytes.made += inner->plus.imageBytes.made;
    source->plus.pictureBytes.made += inner->plus.pictureBytes.made;
    source->plus.fillAlpha = inner->plus.fillAlpha;
    source->plus.lineAlpha = inner->plus.lineAlpha;
    releaseNestedPicture(source);
    s.lineAttrDirty = s.fillAttrDirty = s.textAttrDirty = 1;
    s.solidFillInForce = 0;
    s.realisedHeight = s.realisedCharWidth = s.realisedEscapement = 0;
    return innerClip;
}

// The inner picture has ended: the outer picture's clip is in force again.
u32 endNested(EmfSource* source) {
    const u32 innerClip = leaveNested(source);
    const DrawState& s = source->state;
    if (innerClip == s.clipShape.clip) return 1;
    OwnedObject select(source, GO_CLIP_SELECT);
    if (!select) return 0;
    select.as<GoClipSelect>()->clip = s.clipShape.clip;
    return appendToQueue(source, select);
}

}  // namespace

bool plusMetafileDrawn(const EmfSource* source, const u8* image, u32 size) {
    const u8* bytes;
    u32 count;
    constexpr u32 kNeeded = EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_CLIP_SHAPES;
    return (source->extensions & kNeeded) == kNeeded && source->depth < kMaxDepth &&
           metafileBytes(image, size, &bytes, &count);
}

u32 drawPlusMetafile(EmfSource* source, const u8* image, u32 size, const double (&part)[4],
                     const PlusPoint (&corners)[3], bool* drawn) {
    *drawn = false;
    const u8* bytes;
    u32 count;
    if (!plusMetafileDrawn(source, image, size) || !metafileBytes(image, size, &bytes, &count)) return 1;
    if (!startsWithEmfHeader(bytes, count)) return 1;
    const std::uint64_t cost = std::uint64_t{count} + kBytesPerImage;
    const std::uint64_t left =
        budgetLeft(source->plus.pictureBytes, kStartPictureBytes + kPictureBytesPerByte * source->streamBytesRead);
    if (cost > left) return 1;

    HostServices* host = hostOf(source);
    auto* nested = static_cast<NestedPicture*>(host->allocateZeroed(host, 1, sizeof(NestedPicture)));
    if (!nested) return 0;
    source->nested = nested;
    nested->stream.ops.read = readMemory;
    nested->stream.ops.seek = seekMemory;
    nested->stream.data = bytes;
    nested->stream.size = count;
    nested->params.host = host;
    nested->params.system = source->head.system;
    EmfSource* inner = startSrcEMF(&nested->stream.ops, &nested->params);
    if (!inner) {
        releaseNestedPicture(source);
        return 0;
    }
    nested->reader = inner;
    extendEMFsrc(inner, source->extensions);
    inner->depth = source->depth + 1;
    const PlusPoint placed[3] = {plusToOutputExact(source, corners[0]), plusToOutputExact(source, corners[1]),
                                 plusToOutputExact(source, corners[2])};
    double m[6];
    if (!placementOf(nested->params.pageFrame, part, placed, m)) {
        releaseNestedPicture(source);
        return 1;
    }
    setPlacement(inner, m);
    const ClipShapeState& outer = source->state.clipShape;
    inner->state.clipShape = ClipShapeState{outer.clip, outer.clipDepth, outer.clip, outer.clipDepth, 0, Rect{}};
    inner->state.clipShapesMade = source->state.clipShapesMade;
    inner->plus.pictureBytes = PlusBudget{0, 1, left - cost};
    inner->plus.imageBytes = PlusBudget{0, 1, plusImageBytesLeft(source)};
    source->plus.pictureBytes.made += cost;
    *drawn = true;
    // The inner picture draws opaque until it says otherwise.
    return setPlusOpacity(source, 255, 255);
}

u32 takeNestedObject(EmfSource* source, GraphicObject** object) {
    *object = nullptr;
    if (!source->nested) return resumePlusComment(source);
    EmfSource* inner = source->nested->reader;
    *object = getEMFobject(inner);
    if (*object) return 1;
    // A failure inside the picture, or at its end, ends it and the records of the comment that
    // waited for it, as a record that fails ends the rest of its comment.
    if (inner->pictureEnded) {
        if (endNested(source)) return 1;
    } else {
        leaveNested(source);
    }
    dropPlusComment(source);
    return 0;
}

void releaseNestedPicture(EmfSource* source) {
    NestedPicture* nested = source->nested;
    if (!nested) return;
    source->nested = nullptr;
    if (nested->reader) shutDownEMFsrc(nested->reader);
    HostServices* host = hostOf(source);
    host->free(host, nested);
}

}  // namespace emfsrc
