// The reader instance: the host-visible head, the reader fields and every subsystem's state.
#pragma once

#include "module/bitmaps/dib_scratch.h"
#include "module/geometry/path_store.h"
#include "module/host/instance_head.h"
#include "module/objects/object_table.h"
#include "module/objects/pattern_table.h"
#include "module/state/draw_state.h"

// Reads never fill more than this many bytes of the read buffer.
constexpr u32 kReadChunk = 32767;
// The read buffer is larger than a read ever fills; nothing relies on the extra bytes.
constexpr u32 kReadBufferSize = kReadChunk + 512;

struct EmfSource {
    EmfSourceHead head;

    u8* readBuffer;
    u8* readPtr;        // next unread byte
    u8* readEnd;        // one past the last valid byte
    u32 recordType;
    u32 recordRemaining;  // unconsumed body bytes of the current record
    u32 firstStart;       // 1 until the first successful rewind
    u32 floatByteOrder;   // 0: floats stored least significant byte first; 1: reversed

    GraphicObject* outputQueue;

    DrawState state;
    ObjectTable objectTable;
    PatternTable patterns;
    PathStore path;
    DibScratch dib;
};

inline HostServices* hostOf(const EmfSource* source) {
    return source->head.host;
}
