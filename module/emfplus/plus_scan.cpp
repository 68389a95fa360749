// Whether a file's EMF+ records are its drawing: they are when no GDI record after the EMF+
// header draws. Writers set the header's dual flag on files of both kinds, so the records
// themselves decide: the stream is looked through once, record header by record header, from
// where the walk stands, and put back where it was.
#include <cstdint>

#include "module/emfplus/plus_parts.h"
#include "module/record/record.h"

namespace emfsrc {

namespace {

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

}  // namespace

bool plusRecordsDraw(EmfSource* source) {
    SourceStream* stream = source->head.stream;
    const RecordCursor& c = source->cursor;
    if (c.readPtr > c.readEnd || c.recordRemaining != 0) return false;
    const std::uint64_t back = source->streamPosition;
    const std::uint64_t next = back - static_cast<std::uint64_t>(c.readEnd - c.readPtr);
    if (back > INT32_MAX || !stream->seek(stream, static_cast<i32>(next), kSeekFromStart)) return false;
    bool draws = true;
    for (;;) {
        u8 header[8];
        if (stream->read(stream, header, 8) != 8) break;
        const u32 type = readU32(header), size = readU32(header + 4);
        if (type == EMR_EOF || size < 8) break;
        if (drawsSomething(type)) {
            draws = false;
            break;
        }
        // Seeks of a signed 32-bit distance; a longer record ends the look.
        if (size - 8 > INT32_MAX || !stream->seek(stream, static_cast<i32>(size - 8), kSeekFromCurrent)) break;
    }
    // The walk goes on from where it stood; a stream that cannot go back draws nothing more.
    if (!stream->seek(stream, static_cast<i32>(back), kSeekFromStart)) return false;
    return draws;
}

}  // namespace emfsrc
