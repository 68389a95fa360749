// Fixed-width scalar types and the point and rectangle shapes shared by the host blocks.
#pragma once

#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

struct Point {
    i32 x;
    i32 y;
};

struct Rect {
    i32 left;
    i32 top;
    i32 right;
    i32 bottom;
};

struct Rgb {
    u8 red;
    u8 green;
    u8 blue;
};

// Byte offset of an operation slot in a host table: the documents count slots of four
// bytes, and a slot is one function pointer wide on every build.
constexpr std::size_t slotOffset(std::size_t documentedOffset) {
    return documentedOffset / 4 * sizeof(void (*)());
}

// On a 32-bit build every documented byte offset holds exactly.
constexpr bool kDocumentedLayout = sizeof(void*) == 4;
