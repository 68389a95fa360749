// Creation, lookup, deletion and release of the EMF object handles.
#include <cstring>

#include "module/record/record.h"
#include "module/objects/objects.h"

namespace emfsrc {

namespace {

// The ihObject field every creation record starts with.
constexpr u32 kMinimumCreationBody = 4;

// The entry a creation record fills: a free one when the count says there is one, else a
// new entry linked in front. Null when neither can be had.
ObjectEntry* entryForCreation(EmfSource* source) {
    ObjectTable& table = source->objectTable;
    if (table.freeObjectCount > 0) {
        --table.freeObjectCount;
        for (ObjectEntry* entry = table.first; entry; entry = entry->next) {
            if (!entry->inUse) return entry;
        }
        return nullptr;
    }
    HostServices* host = hostOf(source);
    auto* entry = static_cast<ObjectEntry*>(host->allocate(host, sizeof(ObjectEntry)));
    if (!entry) return nullptr;
    *entry = ObjectEntry{0, 0, 0, nullptr, 0, table.first};
    table.first = entry;
    return entry;
}

}  // namespace

void initObjectTable(EmfSource* source) {
    source->objectTable.first = nullptr;
    source->objectTable.freeObjectCount = 0;
}

u32 handleCreateObject(EmfSource* source) {
    // A body without a whole ihObject names nothing that could be selected or deleted.
    if (source->cursor.recordRemaining < kMinimumCreationBody) return 0;
    ObjectEntry* entry = entryForCreation(source);
    if (!entry) return 0;
    const u32 bodySize = source->cursor.recordRemaining;
    u8* body = gatherRecordBody(source);
    if (!body) return 0;
    entry->ihObject = readU32(body);
    entry->createType = source->cursor.recordType;
    entry->bodySize = bodySize;
    entry->body = body;
    entry->inUse = 1;
    return 1;
}

u32 handleDeleteObject(EmfSource* source) {
    const u8* p = requireBody(source, 4);
    if (!p) return 0;
    const u32 ih = readU32(p);
    ObjectEntry* entry = source->objectTable.first;
    while (entry && entry->ihObject != ih) entry = entry->next;
    if (!entry || !entry->inUse) return 1;
    ++source->objectTable.freeObjectCount;
    HostServices* host = hostOf(source);
    if (entry->body) host->free(host, const_cast<u8*>(entry->body));
    entry->body = nullptr;
    entry->inUse = 0;
    return 1;
}

const ObjectEntry* lookupObject(EmfSource* source, u32 ihObject) {
    if (ihObject & kStockObjectBit) return stockObject(ihObject & ~kStockObjectBit);
    for (const ObjectEntry* entry = source->objectTable.first; entry; entry = entry->next) {
        if (entry->ihObject == ihObject) return entry;
    }
    return nullptr;
}

void releaseObjectBody(EmfSource* source, const ObjectEntry* stored) {
    HostServices* host = hostOf(source);
    for (ObjectEntry* entry = source->objectTable.first; entry; entry = entry->next) {
        if (entry != stored) continue;
        if (entry->body) host->free(host, const_cast<u8*>(entry->body));
        entry->body = nullptr;
        return;
    }
}

void releaseObjectTable(EmfSource* source) {
    HostServices* host = hostOf(source);
    while (ObjectEntry* entry = source->objectTable.first) {
        source->objectTable.first = entry->next;
        if (entry->body) host->free(host, const_cast<u8*>(entry->body));
        host->free(host, entry);
    }
}

}  // namespace emfsrc
