// Fields at a byte pointer, assembled byte by byte, least significant first.
#pragma once

#include "module/host/types.h"

namespace emfsrc {

// These check nothing: the caller makes sure the bytes are part of the current record
// (requireBody) and consumes them itself.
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
inline i32 readS16(const u8* p) {
    i32 v = static_cast<i32>(readU16(p));
    return v > 32767 ? v - 65536 : v;
}

inline const u8* readPoint16(const u8* p, Point* point) {
    point->x = readS16(p);
    point->y = readS16(p + 2);
    return p + 4;
}
inline const u8* readPoint32(const u8* p, Point* point) {
    point->x = readI32(p);
    point->y = readI32(p + 4);
    return p + 8;
}
inline const u8* readRect32(const u8* p, Rect* rect) {
    rect->left = readI32(p);
    rect->top = readI32(p + 4);
    rect->right = readI32(p + 8);
    rect->bottom = readI32(p + 12);
    return p + 16;
}

}  // namespace emfsrc
