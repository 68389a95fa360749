// The EMF+ drawing state of a reader: the header's facts, transforms, saved states and objects.
#pragma once

#include <cstdint>

#include "module/state/draw_state.h"

namespace emfsrc {

// An affine transform of EMF+ world coordinates: x' = m[0] x + m[2] y + m[4],
// y' = m[1] x + m[3] y + m[5].
struct PlusMatrix {
    double m[6];
};

// Bytes spent of an allowance in proportion to the stream's. A picture drawn inside another
// spends what the outer one left it: `cap` in all.
struct PlusBudget {
    std::uint64_t made;
    u32 capped;
    std::uint64_t cap;
};

// What is left of `budget`, whose allowance is `allowed` unless it is capped.
inline std::uint64_t budgetLeft(const PlusBudget& budget, std::uint64_t allowed) {
    const std::uint64_t whole = budget.capped ? budget.cap : allowed;
    return whole > budget.made ? whole - budget.made : 0;
}

// The states EMF+ Save and BeginContainer keep, at most kMaxPlusStates deep.
struct PlusSavedState {
    u32 id;  // the stack index the record named, or a container's
    PlusMatrix world;
    u32 pageUnit;
    double pageScale;
    ClipShapeState clip;  // the clip in force, as clip shapes number it
};
constexpr u32 kMaxPlusStates = 64;

// An EMF+ object as it arrived: its type and data (a host block), kept until replaced.
struct PlusObject {
    u32 type;   // 0: none
    u8* data;   // host block
    u32 size;   // bytes held
    u32 total;  // for an object that arrives in pieces: its whole size; else size
    std::uint64_t serial;  // what the slot holds: every store into it makes a new one
};

// The figures of the path last filled or outlined, as they were flattened, with what they were
// flattened under: a path is often filled and then outlined, and the second record takes them
// again instead of flattening the path once more. Host blocks; serial 0 when none are kept.
struct PlusKeptPath {
    std::uint64_t serial;  // of the path object
    u32 pathPoints;        // the points its data holds
    PlusMatrix world;
    u32 pageUnit;
    double pageScale, dpiX, dpiY;
    u32 placed;
    double placement[6];
    Point* points;
    u32* starts;
    u32* closed;
    u32 pointCount, pointCapacity, figureCount, figureCapacity;
};
// The blocks of a record's figures, given back once it is drawn, for the next record's figures to
// fill instead of allocating their own; null when none.
struct PlusSpareFigures {
    Point* points;
    u32* starts;
    u32* closed;
    u32 pointCapacity, figureCapacity;
};
constexpr u32 kPlusObjectSlots = 64;

struct PlusState {
    u32 seenHeader;   // an EMF+ header came
    u32 drawing;      // EMF+ records are drawn (an EMF+-only file, for a granted host)
    u32 ended;        // EMF+ EndOfFile came
    u32 getDC;        // the last EMF+ record was GetDC: the GDI records that follow are drawn
    double dpiX, dpiY;
    PlusMatrix world;
    u32 pageUnit;
    double pageScale;
    std::uint64_t pointsMade;  // by the drawing records since the start or the last rewind
    std::uint64_t pointsShortAt;   // 1 + the stream's bytes read when a record lacked points; 0 none
    // What images, and pictures drawn inside this one, have made since the start or the last
    // rewind, of what they may.
    PlusBudget imageBytes;
    PlusBudget pictureBytes;
    u32 fillAlpha, lineAlpha;  // the opacity the last GO_OPACITY gave; 255 before any
    // The rest of a comment whose records wait for a picture drawn inside this one to end: a
    // host block of waitingSize bytes, its next record at waitingAt; null when none.
    u8* waitingComment;
    u32 waitingSize, waitingAt;
    PlusSavedState* saved;  // kMaxPlusStates entries, a host block; null until first used
    u32 savedCount;
    PlusObject objects[kPlusObjectSlots];
    std::uint64_t objectSerials;  // the last serial given to an object
    PlusKeptPath keptPath;
    PlusSpareFigures spareFigures;
};

}  // namespace emfsrc
