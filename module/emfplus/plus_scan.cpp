// Whether a file's EMF+ records are its drawing. The stream is looked through once, from where
// the walk stands, record header by record header, and put back where it was. Inside each EMF+
// comment the EMF+ record headers are read too, and the first bytes of each object.
//
// The EMF+ records are drawn when the GDI records after the EMF+ header draw nothing outside
// the sections GetDC opens (an EMF+-only file), or when every EMF+ record of the file is one
// that is drawn (plusRecordKindDrawn). Otherwise the GDI records are the fallback that shows
// the picture, and they are drawn in place of the EMF+ records.
#include <cstdint>
#include <cstring>

#include "module/emfplus/plus_parts.h"
#include "module/emfplus/plus_types.h"
#include "module/host/extensions.h"
#include "module/record/record.h"

namespace emfsrc {

namespace {

constexpr u32 kEmfPlusIdentifier = 0x2B464D45;  // "EMF+"

// The GDI records that draw: figures, shapes, paths drawn, regions, bitmaps, text, pixels.
bool drawsSomething(u32 type) {
    switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_SETPIXELV: case EMR_ANGLEARC: case EMR_ELLIPSE:
    case EMR_RECTANGLE: case EMR_ROUNDRECT: case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_EXTFLOODFILL:
    case EMR_LINETO: case EMR_ARCTO: case EMR_POLYDRAW: case EMR_FILLPATH: case EMR_STROKEANDFILLPATH:
    case EMR_STROKEPATH: case EMR_FILLRGN: case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN:
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_MASKBLT: case EMR_PLGBLT: case EMR_SETDIBITSTODEVICE:
    case EMR_STRETCHDIBITS: case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: case EMR_POLYBEZIER16:
    case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
    case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: case EMR_POLYDRAW16: case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: case EMR_SMALLTEXTOUT: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT:
    case EMR_GRADIENTFILL: return true;
    default: return false;
    }
}

// The stream read a few kilobytes ahead at a time. The look-ahead visits every record header of
// the file, and a read and a seek through the host for each of them cost more than the small
// records' bytes do.
class ScanStream {
public:
    explicit ScanStream(SourceStream* stream) : stream_(stream) {}

    // Copies n bytes; false when the data ends first.
    bool read(void* destination, u32 n) {
        u8* to = static_cast<u8*>(destination);
        while (n > 0) {
            if (at_ == length_ && !refill()) return false;
            const u32 take = n < length_ - at_ ? n : length_ - at_;
            std::memcpy(to, bytes_ + at_, take);
            at_ += take;
            to += take;
            n -= take;
        }
        return true;
    }

    // Passes over n bytes: within what was read ahead, or by a seek of a signed 32-bit distance
    // forward from the end of it. False for a longer distance, a failed seek, or a distance
    // beyond the end of the data.
    bool skip(u32 n) {
        const u32 buffered = length_ - at_;
        if (n <= buffered) {
            at_ += n;
            return true;
        }
        n -= buffered;
        at_ = length_ = 0;
        return !ended_ && n <= INT32_MAX && stream_->seek(stream_, static_cast<i32>(n), kSeekFromCurrent);
    }

private:
    static constexpr u32 kAhead = 4096;

    bool refill() {
        if (ended_) return false;
        at_ = 0;
        length_ = stream_->read(stream_, bytes_, kAhead);
        if (length_ > kAhead) length_ = kAhead;
        ended_ = length_ < kAhead;  // a short count: the data ends there
        return length_ > 0;
    }

    SourceStream* stream_;
    u8 bytes_[kAhead];
    u32 at_ = 0, length_ = 0;
    bool ended_ = false;
};

struct ScanFindings {
    bool fallbackDraws = false;  // a GDI record outside a GetDC section draws
    bool allDrawn = true;        // every EMF+ record is of a kind that is drawn
    bool inGetDC = false;        // the last EMF+ record was GetDC
    std::uint64_t drawnImages = 0;  // the object slots that hold an image that is drawn
    // For each slot, an object arriving in pieces: its total size, and the bytes come so far.
    u32 pieceTotal[kPlusObjectSlots] = {};
    u32 piecesGot[kPlusObjectSlots] = {};
};

// How much of an object record's data the scan reads: a continued object's total size, the
// object's version, then a brush's type (and a texture's flags, wrap mode, transform and image
// head), or an image's type and, for a bitmap, its size, pixel format and type.
constexpr u32 kObjectLead = 72;

// Whether an object is drawn as its fallback draws it: gradients are not for a host without
// smooth gradients and clip shapes, nor textures and images but of the bitmaps drawn for a host
// granted encoded images and clip shapes (plusImageDrawn) and the metafiles a reader of their
// own draws (plusMetafileDrawn), so a file with one shows its fallback.
bool objectDrawn(const EmfSource* source, u32 flags, const u8* lead, u32 available) {
    const u32 at = flags & 0x8000 ? 4 : 0;
    const u32 objectType = (flags >> 8) & 0x7F;
    if (objectType == plus::kBrush && available >= at + 8) {
        const u32 brushType = readU32(lead + at + 4);
        constexpr u32 kTexture = 2, kTransformed = 0x02;
        if (brushType == kTexture) {
            // Its image follows its flags, wrap mode and any transform.
            if (available < at + 16) return false;
            const u32 imageAt = at + 16 + (readU32(lead + at + 8) & kTransformed ? 24 : 0);
            return available >= imageAt && plusBrushKindDrawn(brushType, source->extensions) &&
                   plusImageDrawn(source->extensions, lead + imageAt, available - imageAt);
        }
        return plusBrushKindDrawn(brushType, source->extensions);
    }
    if (objectType == plus::kImage) {
        return available >= at && (plusImageDrawn(source->extensions, lead + at, available - at) ||
                                    plusMetafileDrawn(source, lead + at, available - at));
    }
    return true;
}

// An object record: its slot's first piece, or a whole object, is looked at; later pieces of
// an object in pieces are not.
void noteObject(const EmfSource* source, u32 flags, const u8* lead, u32 available, u32 dataSize, ScanFindings& found) {
    const u32 id = flags & 0xFF;
    if (id >= kPlusObjectSlots) return;  // the reader refuses it too
    const std::uint64_t bit = std::uint64_t{1} << id;
    if (flags & 0x8000) {
        const u32 total = available >= 4 ? readU32(lead) : 0;
        const u32 piece = dataSize >= 4 ? dataSize - 4 : 0;
        if (found.pieceTotal[id] == total && found.piecesGot[id] < total) {
            found.piecesGot[id] += piece < total - found.piecesGot[id] ? piece : total - found.piecesGot[id];
            return;
        }
        found.pieceTotal[id] = total;
        found.piecesGot[id] = piece;
    } else {
        found.pieceTotal[id] = found.piecesGot[id] = 0;
    }
    const bool drawn = objectDrawn(source, flags, lead, available);
    if (!drawn) found.allDrawn = false;
    found.drawnImages &= ~bit;
    if (drawn && ((flags >> 8) & 0x7F) == plus::kImage) found.drawnImages |= bit;
}

// One EMF+ record, with the first bytes of its data. An image is drawn from a slot that holds
// one that is drawn.
void noteRecord(const EmfSource* source, u32 type, u32 flags, const u8* lead, u32 available, u32 dataSize,
                ScanFindings& found) {
    found.inGetDC = type == plus::kGetDC;
    if (!plusRecordKindDrawn(type, source->extensions & EMFSRC_EXT_CLIP_SHAPES)) found.allDrawn = false;
    if (type == plus::kObject) noteObject(source, flags, lead, available, dataSize, found);
    if (type == plus::kDrawImage || type == plus::kDrawImagePoints) {
        const u32 id = flags & 0xFF;
        if (id >= kPlusObjectSlots || !(found.drawnImages & (std::uint64_t{1} << id))) found.allDrawn = false;
    }
}

// The EMF+ records of one comment, `size` bytes from the stream's position. False when the
// stream fails; the stream then stands anywhere.
bool scanComment(const EmfSource* source, ScanStream& stream, u32 size, ScanFindings& found) {
    u32 at = 0;
    while (size - at >= 12) {
        u8 header[12];
        if (!stream.read(header, 12)) return false;
        at += 12;
        const u32 type = readU16(header), flags = readU16(header + 2);
        const u32 recordSize = readU32(header + 4);
        if (recordSize < 12 || recordSize - 12 > size - at) {
            found.allDrawn = false;
            return stream.skip(size - at);
        }
        u32 data = recordSize - 12;
        u8 lead[kObjectLead];
        u32 available = 0;
        if (type == plus::kObject) {
            available = data < kObjectLead ? data : kObjectLead;
            if (!stream.read(lead, available)) return false;
            data -= available;
        }
        noteRecord(source, type, flags, lead, available, recordSize - 12, found);
        if (!stream.skip(data)) return false;
        at += recordSize - 12;
    }
    return stream.skip(size - at);
}

// The records of a comment already in memory.
void scanBytes(const EmfSource* source, const u8* bytes, u32 size, ScanFindings& found) {
    for (u32 at = 0; size - at >= 12;) {
        const u32 type = readU16(bytes + at), flags = readU16(bytes + at + 2);
        const u32 recordSize = readU32(bytes + at + 4);
        if (recordSize < 12 || recordSize > size - at) {
            found.allDrawn = false;
            return;
        }
        const u32 data = recordSize - 12;
        noteRecord(source, type, flags, bytes + at + 12, data < kObjectLead ? data : kObjectLead, data, found);
        at += recordSize;
    }
}

}  // namespace

bool plusRecordKindDrawn(u32 type, bool clipShapes) {
    using namespace plus;
    switch (type) {
    case kHeader: case kEndOfFile: case kComment: case kGetDC: case kObject: case kClear: case kFillRects:
    case kDrawRects: case kFillPolygon: case kDrawLines: case kFillEllipse: case kDrawEllipse: case kFillPie:
    case kDrawPie: case kDrawArc: case kFillPath: case kDrawPath: case kDrawBeziers: case kDrawString:
    case kSave: case kRestore: case kBeginContainer: case kBeginContainerNoParams: case kEndContainer:
    case kSetWorld: case kResetWorld: case kMultiplyWorld: case kTranslateWorld: case kScaleWorld:
    case kRotateWorld: case kSetPage: case kDrawImage: case kDrawImagePoints: case kFillClosedCurve:
    case kDrawClosedCurve: case kDrawCurve: case kDrawDriverString: return true;
    case kResetClip: case kSetClipRect: case kSetClipPath: case kSetClipRegion: case kOffsetClip:
    case kFillRegion: return clipShapes;
    default: return type >= kFirstHint && type <= kLastHint;
    }
}

bool plusBrushKindDrawn(u32 brushType, u32 extensions) {
    constexpr u32 kSolid = 0, kHatch = 1, kTexture = 2, kPathGradient = 3, kLinearGradient = 4;
    constexpr u32 kSmooth = EMFSRC_EXT_GRADIENTS | EMFSRC_EXT_CLIP_SHAPES;
    constexpr u32 kPictures = EMFSRC_EXT_ENCODED_IMAGES | EMFSRC_EXT_CLIP_SHAPES;
    const bool smooth = (extensions & kSmooth) == kSmooth, pictures = (extensions & kPictures) == kPictures;
    return brushType == kSolid || brushType == kHatch || (pictures && brushType == kTexture) ||
           (smooth && (brushType == kPathGradient || brushType == kLinearGradient));
}



bool plusRecordsDraw(EmfSource* source, const u8* rest, u32 restSize) {
    SourceStream* stream = source->head.stream;
    const RecordCursor& c = source->cursor;
    if (c.readPtr > c.readEnd || c.recordRemaining != 0) return false;
    const std::uint64_t back = source->streamPosition;
    const std::uint64_t next = back - static_cast<std::uint64_t>(c.readEnd - c.readPtr);
    if (back > INT32_MAX || !stream->seek(stream, static_cast<i32>(next), kSeekFromStart)) return false;
    ScanFindings found;
    scanBytes(source, rest, restSize, found);
    ScanStream ahead(stream);
    for (;;) {
        u8 header[8];
        if (!ahead.read(header, 8)) break;
        const u32 type = readU32(header), size = readU32(header + 4);
        if (type == EMR_EOF || size < 8) break;
        if (type == EMR_GDICOMMENT && size >= 16) {
            u8 lead[8];
            if (!ahead.read(lead, 8)) break;
            if (readU32(lead + 4) == kEmfPlusIdentifier) {
                if (!scanComment(source, ahead, size - 16, found)) break;
            } else if (!ahead.skip(size - 16)) {
                break;
            }
            continue;
        }
        if (drawsSomething(type) && !found.inGetDC) found.fallbackDraws = true;
        if (!ahead.skip(size - 8)) break;
    }
    // The walk goes on from where it stood; a stream that cannot go back draws nothing more.
    if (!stream->seek(stream, static_cast<i32>(back), kSeekFromStart)) return false;
    return !found.fallbackDraws || found.allDrawn;
}

}  // namespace emfsrc
