// The one walk over a reader's object stream: to GO_END within a bound on calls.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "standalone/reader.h"

namespace emfsrc {

// (record type, count) pairs in type order.
using RecordTypeCounts = std::vector<std::pair<u32, std::size_t>>;

struct WalkCounts {
    std::size_t calls = 0;        // reader calls made
    std::size_t failedCalls = 0;  // calls that returned no object
    // The failed calls by the type of the record each was reading. A record of a type without a
    // handler fails only where the data ends, so the list stays short.
    RecordTypeCounts failedRecordTypes;
    bool reachedEnd = false;      // a GO_END came out
    bool endedBeforeEof = false;  // the data ended before the EMR_EOF record
    std::size_t recordsRead = 0;  // records the reader read

    // Counts n failed calls of a record of this type.
    void countFailure(u32 type, std::size_t n = 1) {
        failedCalls += n;
        auto at = std::lower_bound(failedRecordTypes.begin(), failedRecordTypes.end(), type,
                                   [](const std::pair<u32, std::size_t>& entry, u32 t) { return entry.first < t; });
        if (at == failedRecordTypes.end() || at->first != type) at = failedRecordTypes.insert(at, {type, 0});
        at->second += n;
    }
};

// A call bound for a metafile of `bytes` bytes. Every call either hands out an object or
// consumes at least one record header, and a record hands out at most a few objects for each of
// its bytes beyond the first gradient pieces of a file (up to about 2048 objects from one small
// record), so the size bounds a walk; the bound only guards against a reader fault. It
// saturates rather than wrapping on a 32-bit size.
constexpr std::size_t walkCallBound(std::size_t bytes) {
    constexpr std::size_t kSlack = 4096;
    if (bytes > (SIZE_MAX - kSlack) / 4) return SIZE_MAX;
    return bytes * 4 + kSlack;
}

// Asks reader for objects, from where it stands, until a GO_END has come out or maxCalls calls
// were made. Each object goes to the visitor the moment it comes out, GO_END included: as
// visit(Handout) when the visitor takes one (it wants the unit lengths), else as
// visit(ObjectPtr). The visitor keeps it or lets it go. Each call that returned null is counted,
// under the type of the record it was reading, and reported to failed().
template <typename Visit, typename Failed>
WalkCounts walkObjects(Reader& reader, std::size_t maxCalls, Visit&& visit, Failed&& failed) {
    WalkCounts counts;
    while (counts.calls < maxCalls) {
        ++counts.calls;
        Handout handout = reader.next();
        if (!handout) {
            counts.countFailure(reader.recordType());
            failed();
            continue;
        }
        const bool end = objectType(handout.get()) == GO_END;
        if constexpr (std::is_invocable_v<Visit&, Handout>) {
            visit(std::move(handout));
        } else {
            visit(std::move(handout.object));
        }
        if (end) {
            counts.reachedEnd = true;
            break;
        }
    }
    counts.endedBeforeEof = reader.endedBeforeEof(&counts.recordsRead);
    return counts;
}

template <typename Visit>
WalkCounts walkObjects(Reader& reader, std::size_t maxCalls, Visit&& visit) {
    return walkObjects(reader, maxCalls, std::forward<Visit>(visit), [] {});
}

}  // namespace emfsrc
