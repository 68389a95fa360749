// Whole numbers in decimal, written straight into a caller's buffer: the SVG writer's hottest
// path, since coordinates are most of a document's bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace emfsrc::svg {

// The most characters a whole number takes in decimal: 19 digits and a sign.
constexpr std::size_t kIntegerRoom = 20;

namespace detail {

// Digits of a magnitude of at least 10^8, two at a time from the end; the rare case.
inline char* writeLongMagnitude(char* at, std::uint64_t rest) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::size_t length = 9;
    for (std::uint64_t power = 1000000000u; length < 20 && rest >= power; power *= 10) ++length;
    char* const stop = at + length;
    char* end = stop;
    while (rest >= 100) {
        const std::size_t pair = static_cast<std::size_t>(rest % 100) * 2;
        rest /= 100;
        end -= 2;
        end[0] = kPairs[pair];
        end[1] = kPairs[pair + 1];
    }
    if (rest >= 10) {
        end -= 2;
        end[0] = kPairs[static_cast<std::size_t>(rest) * 2];
        end[1] = kPairs[static_cast<std::size_t>(rest) * 2 + 1];
    } else {
        *--end = static_cast<char>('0' + rest);
    }
    return stop;
}

// The eight decimal digits of a value below 10^8 as eight characters in one word, first digit in
// the lowest byte, found without branches or divisions: the value is split into halves of four
// digits, each half into two pairs and each pair into two digits, all lanes at once. At each
// split the quotient comes from a multiply and shift that is exact over the lane's range
// (n * 5243 >> 19 is n / 100 for n < 10^4, n * 103 >> 10 is n / 10 for n < 100).
inline std::uint64_t eightDigitCharacters(std::uint32_t value) {
    const std::uint32_t high = value / 10000, low = value % 10000;
    const std::uint64_t halves = high | (std::uint64_t{low} << 32);
    const std::uint64_t hundreds = ((halves * 5243) >> 19) & 0x0000007F0000007Fu;
    const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
    const std::uint64_t digits = tens | ((pairs - tens * 10) << 8);
    return digits + 0x3030303030303030u;
}

inline std::size_t decimalLength(std::uint32_t value) {
    // From the highest set bit: log10(2) is about 1233 / 4096, which gives the length of the
    // smallest number with that many bits or one less; one comparison with a power of ten
    // settles which. No loop, whose exit would be mispredicted on numbers of mixed lengths.
    static constexpr std::uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000,
                                                10000000, 100000000, 1000000000};
    const std::uint32_t nonZero = value | 1;
    const auto bits = static_cast<std::uint32_t>(32 - std::countl_zero(nonZero));
    const std::uint32_t guess = (bits * 1233) >> 12;
    return std::size_t{guess} + 1 - std::size_t(nonZero < kPowers[guess]);
}

// The characters of each number below 10^4, its digits first, four for each: most coordinates
// are such numbers, and one load of four bytes gives their text, where the digit arithmetic
// below is a chain of a dozen dependent steps.
constexpr std::size_t kSmallNumbers = 10000;

struct SmallNumberTexts {
    char text[kSmallNumbers][4];
};

constexpr SmallNumberTexts makeSmallNumberTexts() {
    SmallNumberTexts made{};
    for (std::uint32_t v = 0; v < kSmallNumbers; ++v) {
        const std::size_t length = v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1;
        std::uint32_t rest = v;
        for (std::size_t i = length; i-- > 0; rest /= 10) made.text[v][i] = static_cast<char>('0' + rest % 10);
    }
    return made;
}

#ifdef __EMSCRIPTEN__
// The WebAssembly package is downloaded: it makes the table when the module starts, a few tens
// of microseconds, rather than carry its 40 KB (a call that is not constexpr is not constant
// initialisation).
inline SmallNumberTexts madeAtStart() {
    return makeSmallNumberTexts();
}
inline const SmallNumberTexts kSmallNumberTexts = madeAtStart();
#else
inline constexpr SmallNumberTexts kSmallNumberTexts = makeSmallNumberTexts();
#endif

}  // namespace detail

// Writes a whole number in decimal at `at`, which has room for kIntegerRoom characters (more
// than the number may be overwritten, within that room); returns the end of the number.
inline char* writeInteger(char* at, std::int64_t value) {
    // The magnitude in unsigned arithmetic, so the most negative value has one too.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                              : static_cast<std::uint64_t>(value);
    *at = '-';
    at += value < 0;
    if (magnitude < detail::kSmallNumbers) {
        const auto small = static_cast<std::uint32_t>(magnitude);
        std::memcpy(at, detail::kSmallNumberTexts.text[small], 4);
        return at + detail::decimalLength(small);
    }
    if (magnitude >= 100000000u) return detail::writeLongMagnitude(at, magnitude);
    const auto small = static_cast<std::uint32_t>(magnitude);
    const std::size_t length = detail::decimalLength(small);
    if constexpr (std::endian::native == std::endian::little) {
        // The word's leading zeros sit in its low bytes; shifting them out leaves the number
        // first, and the whole word is stored.
        const std::uint64_t word = detail::eightDigitCharacters(small) >> (8 * (8 - length));
        std::memcpy(at, &word, sizeof word);
    } else {
        std::uint32_t rest = small;
        for (std::size_t i = length; i-- > 0; rest /= 10) at[i] = static_cast<char>('0' + rest % 10);
    }
    return at + length;
}

}  // namespace emfsrc::svg
