// Creation, lookup, deletion and release of the EMF object handles.
#include <cstring>

#include "module/record/record.h"
#include "module/objects/objects.h"

namespace emfsrc {

namespace {

// The ihObject field every creation record starts with.
constexpr u32 kMinimumCreationBody = 4;
constexpr u32 kFirstSlotCount = 16;
constexpr u32 kFirstArenaBytes = 256;
// Dead bytes below this are left alone: compacting a small arena saves nothing.
constexpr u32 kCompactionBytes = 4096;
// Past these the blocks' byte sizes would not fit in 32 bits.
constexpr u32 kMaxSlotCount = 1u << 29;
constexpr u32 kMaxArenaBytes = 0x80000000u;
constexpr u32 kHeaderBytes = (sizeof(ObjectEntry) + kEntryAlignment - 1) / kEntryAlignment * kEntryAlignment;

// Arena bytes of an entry with a body of n bytes; 0 when that does not fit in the arena.
u32 strideOf(u32 n) {
    if (n > kMaxArenaBytes - kHeaderBytes - kEntryAlignment) return 0;
    return (kHeaderBytes + n + kEntryAlignment - 1) / kEntryAlignment * kEntryAlignment;
}

ObjectEntry* entryAt(const ObjectTable& table, u32 offset) {
    return reinterpret_cast<ObjectEntry*>(table.arena + offset);
}

// Spreads handles that differ only in their high bits over the low bits the slots use.
u32 mixHandle(u32 h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

u32 homeSlot(const ObjectTable& table, u32 ih) {
    return mixHandle(ih) & (table.slotCount - 1);
}

ObjectEntry* slotEntry(const ObjectTable& table, u32 i) {
    return table.slots[i] ? entryAt(table, table.slots[i] - 1) : nullptr;
}

// The slot holding ih, or the empty slot where it would go. Needs a table with slots.
u32 slotOf(const ObjectTable& table, u32 ih) {
    const u32 mask = table.slotCount - 1;
    u32 i = homeSlot(table, ih);
    while (table.slots[i] && slotEntry(table, i)->ihObject != ih) i = (i + 1) & mask;
    return i;
}

// Empties slot i, moving later entries of its probe run back so that every entry stays
// reachable from its home slot.
void clearSlot(ObjectTable& table, u32 i) {
    const u32 mask = table.slotCount - 1;
    table.slots[i] = 0;
    for (u32 j = (i + 1) & mask; table.slots[j]; j = (j + 1) & mask) {
        const u32 home = homeSlot(table, slotEntry(table, j)->ihObject);
        if (((j - home) & mask) >= ((j - i) & mask)) {
            table.slots[i] = table.slots[j];
            table.slots[j] = 0;
            i = j;
        }
    }
}

// Takes ih's entry, if it has one, out of the index; its bytes become dead.
void dropHandle(ObjectTable& table, u32 ih) {
    if (!table.slots) return;
    const u32 i = slotOf(table, ih);
    ObjectEntry* entry = slotEntry(table, i);
    if (!entry) return;
    clearSlot(table, i);
    --table.liveCount;
    entry->select = nullptr;
    table.deadBytes += strideOf(entry->bodySize);
}

// Makes sure one more entry keeps the slots at most three quarters full: 1, or 0 when the
// host cannot give the larger block (the table is unchanged then).
u32 reserveSlot(EmfSource* source) {
    ObjectTable& table = source->objectTable;
    if (table.slots && table.liveCount < table.slotCount - table.slotCount / 4) return 1;
    const u32 count = table.slots ? 2 * table.slotCount : kFirstSlotCount;
    if (count > kMaxSlotCount) return 0;
    HostServices* host = hostOf(source);
    auto* slots = static_cast<u32*>(host->allocate(host, count * u32{sizeof(u32)}));
    if (!slots) return 0;
    std::memset(slots, 0, std::size_t{count} * sizeof(u32));
    ObjectTable grown = table;
    grown.slots = slots;
    grown.slotCount = count;
    for (u32 i = 0; i < table.slotCount; ++i) {
        if (table.slots[i]) grown.slots[slotOf(grown, slotEntry(table, i)->ihObject)] = table.slots[i];
    }
    if (table.slots) host->free(host, table.slots);
    table = grown;
    return 1;
}

// Points every live entry's body at its bytes again after the arena moved.
void rebaseBodies(ObjectTable& table) {
    for (u32 at = 0; at < table.arenaUsed; at += strideOf(entryAt(table, at)->bodySize)) {
        ObjectEntry* entry = entryAt(table, at);
        if (entry->body) entry->body = table.arena + at + kHeaderBytes;
    }
}

// Slides the live entries down over the dead ones, in order, and points their slots at them.
// An entry's slot is found before the entry moves: the probe reads the handles of the entries
// its run passes, and a move may overwrite the very header it would read (an entry sliding down
// by less than its own length), which would leave the slot stale and give the handle a second.
void compactArena(ObjectTable& table) {
    u32 to = 0;
    for (u32 at = 0; at < table.arenaUsed;) {
        ObjectEntry* entry = entryAt(table, at);
        const u32 stride = strideOf(entry->bodySize);
        if (entry->select) {
            if (to != at) {
                const u32 slot = slotOf(table, entry->ihObject);
                std::memmove(table.arena + to, table.arena + at, stride);
                ObjectEntry* moved = entryAt(table, to);
                if (moved->body) moved->body = table.arena + to + kHeaderBytes;
                table.slots[slot] = to + 1;
            }
            to += stride;
        }
        at += stride;
    }
    table.arenaUsed = to;
    table.deadBytes = 0;
}

// Makes room for `need` bytes after arenaUsed. 1, or 0 when the host cannot give the room
// (the entries stay as they were).
u32 reserveArena(EmfSource* source, u32 need) {
    ObjectTable& table = source->objectTable;
    if (need <= table.arenaCapacity - table.arenaUsed) return 1;
    if (need > kMaxArenaBytes - table.arenaUsed) return 0;
    const u32 least = table.arenaUsed + need;
    u32 capacity = table.arenaCapacity ? table.arenaCapacity : kFirstArenaBytes;
    while (capacity < least) capacity = capacity > kMaxArenaBytes / 2 ? kMaxArenaBytes : 2 * capacity;
    HostServices* host = hostOf(source);
    void* grown = host->resize(host, table.arena, capacity);
    if (!grown) return 0;
    const bool moved = grown != table.arena;
    table.arena = static_cast<u8*>(grown);
    table.arenaCapacity = capacity;
    if (moved) rebaseBodies(table);
    return 1;
}

// Copies the rest of the current body into the arena behind a header. The arena grows with
// the bytes that actually arrive, so a record claiming more than the stream holds costs no more
// than the stream delivers. 1, or 0 when the host has no room or the stream ends first (the
// arena's entries are unchanged then).
u32 gatherEntry(EmfSource* source, u32 ih, ObjectSelector select) {
    ObjectTable& table = source->objectTable;
    const u32 bodySize = source->cursor.recordRemaining;
    // Each compaction walks the arena once and frees at least half of it, so the walks cost no
    // more than the creations and deletions that left the dead bytes.
    if (table.deadBytes >= kCompactionBytes && table.deadBytes >= table.arenaUsed / 2) compactArena(table);
    const u32 copied = copyRestOfBody(source, [&](u32 have, u32 n) -> u8* {
        if (!reserveArena(source, kHeaderBytes + have + n)) return nullptr;
        return table.arena + table.arenaUsed + kHeaderBytes + have;
    });
    if (!copied) return 0;
    const u32 stride = strideOf(bodySize);
    if (stride == 0 || !reserveArena(source, stride)) return 0;
    const u32 at = table.arenaUsed;
    *entryAt(table, at) = ObjectEntry{ih, source->cursor.recordType, bodySize, 0, table.arena + at + kHeaderBytes, select};
    std::memset(table.arena + at + kHeaderBytes + bodySize, 0, stride - kHeaderBytes - bodySize);
    table.arenaUsed += stride;
    table.slots[slotOf(table, ih)] = at + 1;
    ++table.liveCount;
    return 1;
}

}  // namespace

void initObjectTable(EmfSource* source) {
    source->objectTable = ObjectTable{};
}

u32 createObjectEntry(EmfSource* source, ObjectSelector select) {
    // A body without a whole ihObject names nothing that could be selected or deleted.
    const u8* p = requireBody(source, kMinimumCreationBody);
    if (!p) return 0;
    const u32 ih = readU32(p);
    // Whatever the handle named before is released first, as when the picture was drawn: a
    // creation that then fails leaves the handle naming nothing.
    dropHandle(source->objectTable, ih);
    if (!reserveSlot(source)) return 0;
    return gatherEntry(source, ih, select);
}

u32 handleDeleteObject(EmfSource* source) {
    const u8* p = requireBody(source, 4);
    if (!p) return 0;
    // A stock index or a handle that names nothing finds no entry and changes nothing.
    dropHandle(source->objectTable, readU32(p));
    return 1;
}

const ObjectEntry* lookupObject(EmfSource* source, u32 ihObject) {
    if (ihObject & kStockObjectBit) return stockObject(ihObject & ~kStockObjectBit);
    const ObjectTable& table = source->objectTable;
    return table.slots ? slotEntry(table, slotOf(table, ihObject)) : nullptr;
}

void releaseObjectBody(EmfSource* source, const ObjectEntry* stored, u32 patternIndex) {
    // The body's bytes stay in the arena until the handle is deleted or created again: they
    // cost no more than the record did.
    const ObjectTable& table = source->objectTable;
    if (!table.slots) return;
    ObjectEntry* entry = slotEntry(table, slotOf(table, stored->ihObject));
    if (entry != stored) return;
    entry->body = nullptr;
    entry->patternIndex = patternIndex;
}

void releaseObjectTable(EmfSource* source) {
    ObjectTable& table = source->objectTable;
    HostServices* host = hostOf(source);
    if (table.slots) host->free(host, table.slots);
    if (table.arena) host->free(host, table.arena);
    table = ObjectTable{};
}

}  // namespace emfsrc
