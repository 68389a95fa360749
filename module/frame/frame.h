// What the rest of the module may call of the reader frame: record access, lifecycle, dispatch.
#pragma once

#include "module/frame/source.h"
#include "module/record/record_types.h"

using RecordHandler = u32 (*)(EmfSource* source);

// The dispatch table's size: types 1 ... 104 are dispatched.
constexpr u32 kRecordTypeCount = 105;

// Record stream.
u32 readRecordHeader(EmfSource* source);
u32 ensureRecordBuffered(EmfSource* source);
u32 skipRecordRest(EmfSource* source);
u32 refillBuffer(EmfSource* source);

// Bytes of the current record's body that lie in the buffer from readPtr on.
inline u32 bufferedBodyBytes(const EmfSource* source) {
    u32 buffered = source->readPtr < source->readEnd
                       ? static_cast<u32>(source->readEnd - source->readPtr)
                       : 0;
    return buffered < source->recordRemaining ? buffered : source->recordRemaining;
}

// The next n bytes of the current record, contiguous at readPtr, or null when the record's
// body does not hold them. Refills the buffer when a long record has them only partly
// buffered; never yields a byte past the current record. n must not exceed the read chunk.
const u8* requireBody(EmfSource* source, u32 n);

// Marks n bytes at readPtr as consumed; n must be at most bufferedBodyBytes().
inline void consumeBody(EmfSource* source, u32 n) {
    source->readPtr += n;
    source->recordRemaining -= n;
}

// Little-endian fields assembled byte by byte.
inline u32 readU32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}
inline i32 readI32(const u8* p) {
    return static_cast<i32>(readU32(p));
}
inline u32 readU16(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8;
}

// Lifecycle.
u32 restartSource(EmfSource* source, u32 mode);
u32 openMetafile(EmfSource* source);
void releaseState(EmfSource* source);
void releaseBuffer(EmfSource* source);

// Dispatch.
// Calls the handler of the current record's type; a type the table has no entry for is passed
// over (1), its body left to the next header read.
u32 dispatchRecord(EmfSource* source);
u32 handleEof(EmfSource* source);
u32 acceptRecord(EmfSource* source);
