// Storage of the pattern brushes selected so far: the entries that GO_PATTERN indices refer to.
#pragma once

#include "module/host/types.h"

namespace emfsrc {

// One pattern brush, by the index of its GO_PATTERN.
struct PatternEntry {
    u32 ihBrush;      // the object index of the brush it came from
    u32 patternKind;  // 3 monochrome brush (drawn in the text and background colours), 5 DIB
    Rgb foreColor;    // colour-table entry 0 of the brush's bitmap, zero without a table
    Rgb backColor;    // colour-table entry 1, likewise
};

constexpr u32 kPatternKindMonochrome = 3;
constexpr u32 kPatternKindDib = 5;
// The table grows by this many entries at a time and never shrinks.
constexpr i32 kPatternTableGrowth = 32;

// A host block of patternCapacity entries, the first patternCount in use; null until the first
// pattern brush is selected.
struct PatternTable {
    i32 patternCount;
    i32 patternCapacity;
    PatternEntry* table;
};

}  // namespace emfsrc
