// What the rest of the module may call of the record layer: the stream of records, the
// require/consume protocol over the current record's body, and the readers of its fields.
#pragma once

#include <cstring>

#include "module/instance/emf_source.h"
#include "module/record/byte_readers.h"
#include "module/record/record_types.h"

namespace emfsrc {

// The stream of records. readRecordHeader skips what is left of the current record and makes
// the next one current (on failure the current record becomes an EMR_EOF without a body);
// skipRecordRest consumes the rest of the current body (a RecordHandler); refillBuffer moves
// the unconsumed bytes to the start of the read buffer, fills the rest from the stream and
// returns how many bytes are at hand. rewindRecordStream reads the stream's first block and
// puts the cursor before the first record; it returns the bytes read, 0 when the stream cannot
// seek to its start. releaseReadBuffer gives the read buffer back.
u32 readRecordHeaderFully(EmfSource* source);
u32 skipRecordRest(EmfSource* source);
u32 refillBuffer(EmfSource* source);
u32 rewindRecordStream(EmfSource* source);
void releaseReadBuffer(EmfSource* source);

// Nearly always the rest of the current record and the next header lie in the read buffer:
// that case is taken here, inline in the loops that walk the stream, and every other (seeking,
// refilling, failing) by readRecordHeaderFully.
inline u32 readRecordHeader(EmfSource* source) {
    RecordCursor& c = source->cursor;
    if (c.readPtr <= c.readEnd && std::uint64_t(c.readEnd - c.readPtr) >= std::uint64_t(c.recordRemaining) + 8) {
        const u8* at = c.readPtr + c.recordRemaining;
        const u32 nSize = readU32(at + 4);
        if (nSize >= 8) {
            c.recordType = readU32(at);
            c.readPtr = at + 8;
            c.recordRemaining = nSize - 8;
            ++source->recordsRead;
            return 1;
        }
    }
    return readRecordHeaderFully(source);
}

// Bytes of the current record's body that lie at hand from readPtr on.
inline u32 bufferedBodyBytes(const EmfSource* source) {
    const RecordCursor& c = source->cursor;
    u32 buffered = c.readPtr < c.readEnd ? static_cast<u32>(c.readEnd - c.readPtr) : 0;
    return buffered < c.recordRemaining ? buffered : c.recordRemaining;
}

// The one way to make body bytes available: how many of the next n bytes of the current
// record (n clamped to what the record holds and to one read chunk) lie contiguous at readPtr,
// after refilling the buffer once when fewer were at hand. Never counts a byte past the record.
// Inline, as the record handlers ask for bytes that are nearly always at hand already;
// refillBodyBytes does the rest.
u32 refillBodyBytes(EmfSource* source, u32 n);
inline u32 bodyBytesAtHand(EmfSource* source, u32 n) {
    if (n > source->cursor.recordRemaining) n = source->cursor.recordRemaining;
    if (n > kReadChunk) n = kReadChunk;
    return bufferedBodyBytes(source) >= n ? n : refillBodyBytes(source, n);
}

// The next n bytes of the current record, contiguous at readPtr, or null when the record's
// body does not hold them (or n exceeds a read chunk).
inline const u8* requireBody(EmfSource* source, u32 n) {
    if (source->cursor.recordRemaining < n || n > kReadChunk) return nullptr;
    return bodyBytesAtHand(source, n) == n ? source->cursor.readPtr : nullptr;
}

// 1 when the whole rest of the current record's body is at hand.
inline u32 ensureRecordBuffered(EmfSource* source) {
    const u32 remaining = source->cursor.recordRemaining;
    return bodyBytesAtHand(source, remaining) == remaining ? 1 : 0;
}

// Marks n bytes at readPtr as consumed; n must be at most bufferedBodyBytes().
inline void consumeBody(EmfSource* source, u32 n) {
    source->cursor.readPtr += n;
    source->cursor.recordRemaining -= n;
}

// Copies the rest of the current body as the stream delivers it, one buffered run at a time:
// roomFor(have, n) gives where the n bytes after the first `have` go, growing its block as
// needed, or null when it cannot. A record's size is only a claim until the stream delivers it,
// so what the copy costs grows with the bytes that actually arrive. 1 once every byte came; 0
// when the stream ends first or roomFor fails (what came so far stays consumed).
template <typename RoomFor>
u32 copyRestOfBody(EmfSource* source, RoomFor roomFor) {
    const u32 size = source->cursor.recordRemaining;
    u32 have = 0;
    while (have < size) {
        if (bodyBytesAtHand(source, 1) == 0) return 0;
        u32 n = bufferedBodyBytes(source);
        if (n > size - have) n = size - have;
        u8* to = roomFor(have, n);
        if (!to) return 0;
        std::memcpy(to, source->cursor.readPtr, n);
        consumeBody(source, n);
        have += n;
    }
    return 1;
}

// Presents a stored record body as the current record while the scope lives: the cursor is
// swapped for one over the body and put back when the scope ends. Handlers read the body
// through the same protocol as a streamed record; it is never written.
class StoredBodyScope {
public:
    StoredBodyScope(EmfSource* source, u32 type, const u8* body, u32 size)
        : source_(source), saved_(source->cursor) {
        source->cursor = RecordCursor{body, body + size, size, type};
    }
    StoredBodyScope(const StoredBodyScope&) = delete;
    StoredBodyScope& operator=(const StoredBodyScope&) = delete;
    ~StoredBodyScope() { source_->cursor = saved_; }

private:
    EmfSource* source_;
    RecordCursor saved_;
};

// Counts the current record among those read but not drawn, by its type: records no handler
// draws, and records refused because drawing them would cost more than their bytes allow.
inline void countUndrawnRecord(EmfSource* source) {
    const u32 type = source->cursor.recordType;
    u32& count = source->undrawn.byType[type < kCountedRecordTypes ? type : 0];
    if (count < UINT32_MAX) ++count;
}

// Counts an EMF+ record among those read but not drawn, by its EMF+ type.
inline void countUndrawnPlusRecord(EmfSource* source, u32 plusType) {
    const u32 index = plusType - kFirstPlusRecordType;
    u32& count = source->undrawn.plusByType[index < kCountedPlusRecordTypes ? index : 0];
    if (count < UINT32_MAX) ++count;
}

// Byte size of one record point: the point width the line builders and readers take.
constexpr u32 kPointWidth16 = 4;  // POINTS, two i16
constexpr u32 kPointWidth32 = 8;  // POINTL, two i32

// Readers of the current record's body: they consume what they read and return a host block
// the caller owns, or null when the record does not hold n items (after consuming the ones it
// held) or the host has no memory. An n whose byte size does not fit in 32 bits fails at once.
// Points come as stored (readPointList16/32 in state/ map them).
u32* readU32Array(EmfSource* source, u32 n);
PointList* readStoredPointList(EmfSource* source, u32 n, u32 pointWidth);
// The rest of the current body in a new host block, consumed; null (with nothing left
// allocated) when the host has no memory or the stream ends first.
u8* gatherRecordBody(EmfSource* source);
// The same with `prefix` bytes left unwritten in front of the body, for a header the caller
// keeps in the same block.
u8* gatherRecordBodyAfter(EmfSource* source, u32 prefix);

// An IEEE single at p, in the byte order found at start.
double readFloat(const EmfSource* source, const u8* p);

}  // namespace emfsrc
