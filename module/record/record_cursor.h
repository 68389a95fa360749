// Where the current record's bytes are and how many of its body remain.
#pragma once

#include "module/host/types.h"

namespace emfsrc {

// Reads never fill more than this many bytes of the read buffer.
constexpr u32 kReadChunk = 32767;
// The read buffer is larger than a read ever fills; nothing relies on the extra bytes.
constexpr u32 kReadBufferSize = kReadChunk + 512;

// The record being read. While the stream's record is current, readPtr and readEnd lie in the
// read buffer, which may hold only part of a long record's body. A stored body presented as
// the current record (StoredBodyScope) lies wholly between readPtr and readEnd, so nothing
// ever asks to refill it.
struct RecordCursor {
    const u8* readPtr;    // next unconsumed byte
    const u8* readEnd;    // one past the last byte at hand
    u32 recordRemaining;  // unconsumed body bytes of the current record
    u32 recordType;       // the record's iType
};

}  // namespace emfsrc
