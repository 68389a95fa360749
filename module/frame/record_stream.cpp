// Buffered access to the record bytes: headers, buffering, skipping and refilling.
#include <cstring>

#include "module/frame/frame.h"

namespace {

u32 streamRead(EmfSource* source, u8* destination, u32 count) {
    SourceStream* stream = source->head.stream;
    // A count larger than asked for is cut to the request, so readEnd, which is set from it,
    // cannot pass the space the read was given.
    u32 got = stream->read(stream, destination, count);
    return got > count ? count : got;
}

// Seeks forward from the current position; the stream takes 32-bit signed offsets, so a
// longer distance goes in several steps.
u32 seekForward(EmfSource* source, u32 distance) {
    SourceStream* stream = source->head.stream;
    do {
        u32 step = distance > static_cast<u32>(INT32_MAX) ? static_cast<u32>(INT32_MAX) : distance;
        if (!stream->seek(stream, static_cast<i32>(step), kSeekFromCurrent)) return 0;
        distance -= step;
    } while (distance > 0);
    return 1;
}

u32 failHeader(EmfSource* source) {
    // With no body left, the next header read does not try to skip the rest of a record that was
    // never read.
    source->recordRemaining = 0;
    source->recordType = EMR_EOF;
    return 0;
}

}  // namespace

// Moves the unread tail to the front of the buffer and tops it up with one read: 100 unread bytes
// leave room for 32667 more. Pointers into the buffer taken earlier no longer match their bytes.
// Returns the bytes now buffered, which may be fewer than a caller needs.
u32 refillBuffer(EmfSource* source) {
    if (source->readPtr > source->readEnd) source->readPtr = source->readEnd;
    u32 tail = static_cast<u32>(source->readEnd - source->readPtr);
    if (tail > 0) std::memmove(source->readBuffer, source->readPtr, tail);
    u32 got = tail < kReadChunk ? streamRead(source, source->readBuffer + tail, kReadChunk - tail) : 0;
    source->readPtr = source->readBuffer;
    source->readEnd = source->readBuffer + tail + got;
    return tail + got;
}

u32 skipRecordRest(EmfSource* source) {
    u32 buffered = static_cast<u32>(source->readEnd - source->readPtr);
    if (source->readPtr <= source->readEnd && buffered > source->recordRemaining) {
        source->readPtr += source->recordRemaining;
    } else {
        if (source->readPtr > source->readEnd) buffered = 0;
        // The stream already stands at readEnd, so only the unbuffered part is sought: 300 bytes
        // remaining with 100 buffered seeks 200.
        if (!seekForward(source, source->recordRemaining - buffered)) return 0;
        source->readPtr = source->readEnd;
        refillBuffer(source);
    }
    source->recordRemaining = 0;
    return 1;
}

u32 readRecordHeader(EmfSource* source) {
    if (source->recordRemaining > 0 && !skipRecordRest(source)) return failHeader(source);
    if (source->readEnd - source->readPtr < 8 && refillBuffer(source) < 8) return failHeader(source);
    source->recordType = readU32(source->readPtr);
    u32 nSize = readU32(source->readPtr + 4);
    source->readPtr += 8;
    if (nSize < 8) return failHeader(source);
    // nSize counts the 8 header bytes, so a size of 20 leaves a body of 12.
    source->recordRemaining = nSize - 8;
    return 1;
}

u32 ensureRecordBuffered(EmfSource* source) {
    if (static_cast<u32>(source->readEnd - source->readPtr) >= source->recordRemaining) return 1;
    // A body above kReadChunk fails here, since a refill never holds more.
    return refillBuffer(source) >= source->recordRemaining ? 1 : 0;
}

// Consumes nothing; the returned pointer holds until the next refill.
const u8* requireBody(EmfSource* source, u32 n) {
    if (source->recordRemaining < n || n > kReadChunk) return nullptr;
    if (source->readEnd - source->readPtr < static_cast<long>(n) && refillBuffer(source) < n) {
        return nullptr;
    }
    return source->readPtr;
}
