// Fixed-width scalar types and the point and rectangle shapes shared by the host blocks.
// The host headers compile as C and as C++.
#pragma once

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#else
#include <stddef.h>
#include <stdint.h>
#endif

// An enumeration stored as 32 bits: C++ fixes its underlying type, C leaves it to the compiler
// (every value here fits an int).
#ifdef __cplusplus
#define EMFSRC_U32_ENUM(name) enum name : uint32_t
#else
#define EMFSRC_U32_ENUM(name) enum name
#endif

#ifdef __cplusplus
namespace emfsrc {
#endif

typedef struct Point {
    int32_t x;
    int32_t y;
} Point;

typedef struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} Rect;

typedef struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
} Rgb;

#ifdef __cplusplus
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// Byte offset of an operation slot in a host table: the documents count slots of four
// bytes, and a slot is one function pointer wide on every build.
constexpr std::size_t slotOffset(std::size_t documentedOffset) {
    return documentedOffset / 4 * sizeof(void (*)());
}

// On a 32-bit build every documented byte offset holds exactly.
constexpr bool kDocumentedLayout = sizeof(void*) == 4;
#endif

#ifdef __cplusplus
}  // namespace emfsrc
#endif
