// The reader instance: the host-visible head, the record cursor and every subsystem's data.
#pragma once

#include "module/bitmaps/dib_scratch.h"
#include "module/emfplus/plus_state.h"
#include "module/geometry/path_store.h"
#include "module/host/instance_head.h"
#include "module/objects/object_table.h"
#include "module/objects/pattern_table.h"
#include "module/record/record_cursor.h"
#include "module/record/undrawn_records.h"
#include "module/state/draw_state.h"
#include "module/state/placement.h"

namespace emfsrc {

struct EmfSource {
    EmfSourceHead head;

    u8* readBuffer;
    RecordCursor cursor;
    u32 firstStart;      // 1 until the first successful rewind
    u32 floatByteOrder;  // 0: floats stored least significant byte first; 1: reversed

    // The reference device of the header (szlDevice / szlMillimeters), pixels per millimetre
    // along x and y: the fixed-unit map modes scale by them.
    double devicePixelsPerMmX;
    double devicePixelsPerMmY;
    // What the record stream has read since the last rewind: the headers it read, and whether
    // the data ended (or broke off at a header it could not read) before the EMR_EOF record.
    u32 recordsRead;
    u32 endedBeforeEof;
    // Bytes the stream has given since the last rewind (what was passed over by seeking is
    // not counted): what the file has shown to be, for work bounded by its size.
    std::uint64_t streamBytesRead;
    // Where the stream stands, bytes from its start, as the reads and seeks since the last
    // rewind moved it.
    std::uint64_t streamPosition;

    GraphicObject* outputQueue;

    // The EMFSRC_EXT_ bits granted to the host (extendEMFsrc), kept across rewinds, and whether
    // an object was asked for since the start or the last rewind (after which no bit changes).
    u32 extensions;
    u32 objectsAsked;

    DrawState state;
    ObjectTable objectTable;
    PatternTable patterns;
    PathStore path;
    DibScratch dib;
    PlusState plus;  // EMF+ drawing, for hosts granted EMFSRC_EXT_EMFPLUS

    // Records passed over without drawing, by type; zeroed at every start and rewind.
    UndrawnRecords undrawn;

    // A picture drawn inside this one (an EMF+ image of a metafile) while its objects come out;
    // null when none. A reader of such a picture sits `depth` deep, is placed in its outer
    // picture's output, and says at its EMR_EOF that its picture has ended in place of GO_END.
    struct NestedPicture* nested;
    u32 depth;
    u32 pictureEnded;
    Placement placement;
};

inline HostServices* hostOf(const EmfSource* source) {
    return source->head.host;
}

}  // namespace emfsrc
