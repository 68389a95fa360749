// The stream of records: headers, skipping, refilling, and the body bytes at hand.
#include <cstring>

#include "module/record/record.h"

namespace emfsrc {

namespace {

// Keeps a window of the stream in the read buffer and moves a cursor over it record by record.
// Reading a header first skips what is left of the current body, by moving the cursor when the
// bytes are buffered and by seeking and refilling otherwise. Reads go through one helper that also
// advances the byte counters, so the position stays in step with the stream. Rewinding comes
// before the first header, and a failed header leaves an empty end record for the loops to stop
// on.
u32 streamRead(EmfSource* source, u8* destination, u32 count) {
    SourceStream* stream = source->head.stream;
    u32 got = stream->read(stream, destination, count);
    if (got > count) got = count;
    source->streamBytesRead += got;
    source->streamPosition += got;
    return got;
}

// Seeks forward from the current position; the stream takes 32-bit signed offsets, so a
// longer distance goes in several steps.
u32 seekForward(EmfSource* source, u32 distance) {
    SourceStream* stream = source->head.stream;
    // Runs at least once, so a distance of 0 still makes one seek. A distance of 3000000000 takes
    // two: 2147483647, then 852516353.
    do {
        u32 step = distance > static_cast<u32>(INT32_MAX) ? static_cast<u32>(INT32_MAX) : distance;
        if (!stream->seek(stream, static_cast<i32>(step), kSeekFromCurrent)) return 0;
        // Added per step, so a failure midway leaves the position counting only the steps that
        // succeeded.
        source->streamPosition += step;
        distance -= step;
    } while (distance > 0);
    return 1;
}

// Returns 0 so that callers can fail in one statement. With no body bytes remaining, requireBody
// gives null for any nonzero length.
u32 failHeader(EmfSource* source) {
    source->endedBeforeEof = 1;
    source->cursor.recordRemaining = 0;
    source->cursor.recordType = EMR_EOF;
    return 0;
}

}  // namespace

u32 refillBuffer(EmfSource* source) {
    RecordCursor& c = source->cursor;
    // Keeps the subtraction below from wrapping when the cursor has run past the bytes at hand.
    if (c.readPtr > c.readEnd) c.readPtr = c.readEnd;
    u32 tail = static_cast<u32>(c.readEnd - c.readPtr);
    // The tail can overlap its destination, hence memmove. With 100 bytes left over, the read then
    // asks for at most 32667 more.
    if (tail > 0) std::memmove(source->readBuffer, c.readPtr, tail);
    u32 got = tail < kReadChunk ? streamRead(source, source->readBuffer + tail, kReadChunk - tail) : 0;
    c.readPtr = source->readBuffer;
    c.readEnd = source->readBuffer + tail + got;
    return tail + got;
}

u32 skipRecordRest(EmfSource* source) {
    RecordCursor& c = source->cursor;
    u32 buffered = static_cast<u32>(c.readEnd - c.readPtr);
    // Only a body that ends before the buffered bytes do is skipped in place; one that ends
    // exactly with them takes the other branch and refills.
    if (c.readPtr <= c.readEnd && buffered > c.recordRemaining) {
        c.readPtr += c.recordRemaining;
    } else {
        if (c.readPtr > c.readEnd) buffered = 0;
        // The stream already stands past the buffered bytes, so only the rest is sought: 300
        // remaining with 100 buffered seeks 200.
        if (!seekForward(source, c.recordRemaining - buffered)) return 0;
        // Drops the buffered bytes, which belong to the skipped body, so that the refill keeps no
        // tail.
        c.readPtr = c.readEnd;
        refillBuffer(source);
    }
    c.recordRemaining = 0;
    return 1;
}

u32 readRecordHeaderFully(EmfSource* source) {
    RecordCursor& c = source->cursor;
    if (c.recordRemaining > 0 && !skipRecordRest(source)) return failHeader(source);
    if (c.readEnd - c.readPtr < 8 && refillBuffer(source) < 8) return failHeader(source);
    c.recordType = readU32(c.readPtr);
    u32 nSize = readU32(c.readPtr + 4);
    c.readPtr += 8;
    // nSize counts the 8 header bytes too; a smaller value would wrap the subtraction below to a
    // huge body.
    if (nSize < 8) return failHeader(source);
    c.recordRemaining = nSize - 8;
    ++source->recordsRead;
    return 1;
}

u32 rewindRecordStream(EmfSource* source) {
    SourceStream* stream = source->head.stream;
    if (!stream->seek(stream, 0, kSeekFromStart)) return 0;
    // With nothing remaining, the first header is read right at readPtr, without a skip.
    source->cursor.recordRemaining = 0;
    source->cursor.recordType = 0;
    source->recordsRead = 0;
    source->endedBeforeEof = 0;
    // Zeroed before the read below, which adds its own bytes to both counters.
    source->streamBytesRead = 0;
    source->streamPosition = 0;
    u32 got = streamRead(source, source->readBuffer, kReadChunk);
    source->cursor.readPtr = source->readBuffer;
    source->cursor.readEnd = source->readBuffer + got;
    return got;
}

void releaseReadBuffer(EmfSource* source) {
    HostServices* host = hostOf(source);
    if (source->readBuffer) host->free(host, source->readBuffer);
    // Cleared so that a second call frees nothing and the cursor does not point into freed memory.
    source->readBuffer = nullptr;
    source->cursor.readPtr = nullptr;
    source->cursor.readEnd = nullptr;
}

// n is clamped by bodyBytesAtHand, which found fewer than n bytes at hand.
u32 refillBodyBytes(EmfSource* source, u32 n) {
    // Only a streamed record can lack bytes here: a stored body is wholly at hand.
    refillBuffer(source);
    // Counted again because the stream may have delivered too little; the count stops at the end
    // of the record.
    u32 have = bufferedBodyBytes(source);
    return have < n ? have : n;
}

}  // namespace emfsrc
