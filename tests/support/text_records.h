// Test-side writer of the text records: EMR_EXTTEXTOUTA/W, EMR_POLYTEXTOUTA/W, EMR_SMALLTEXTOUT.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/emf_writer.h"

namespace emfsrc::test {

// One EMRTEXT item: the characters as stored (one byte each for the A records, UTF-16LE units
// for the W records), the options and rectangle, and the advances. The record places the
// characters right after its EMRTEXT array, each padded to 4 bytes and followed by its advances;
// a nonzero offString, offDx or nChars is written instead of the computed one.
struct TextItemSpec {
    std::int32_t x = 0, y = 0;
    std::vector<std::uint8_t> chars;
    bool wide = false;
    std::uint32_t options = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<std::uint32_t> dx;
    std::uint32_t offString = 0, offDx = 0, nChars = 0;
    bool zeroOffDx = false;  // offDx written as 0 though the advances follow the characters
    std::uint32_t graphicsMode = 1;  // the EMR_EXTTEXTOUT record's iGraphicsMode: 1 compatible, 2 advanced
};

TextItemSpec ansiText(std::int32_t x, std::int32_t y, const std::string& text, std::vector<std::uint32_t> dx = {});
TextItemSpec wideText(std::int32_t x, std::int32_t y, const std::u16string& text, std::vector<std::uint32_t> dx = {});

// EMR_EXTTEXTOUTA (wide false) or EMR_EXTTEXTOUTW with one item.
EmfWriter& extTextOut(EmfWriter& w, const TextItemSpec& item);
// EMR_POLYTEXTOUTA or EMR_POLYTEXTOUTW with the items (all of the width of the first).
EmfWriter& polyTextOut(EmfWriter& w, const std::vector<TextItemSpec>& items);
// EMR_SMALLTEXTOUT: the rectangle is written unless options has ETO_NO_RECT (0x100); the
// characters are bytes with ETO_SMALL_CHARS (0x200), else UTF-16LE units.
EmfWriter& smallTextOut(EmfWriter& w, std::int32_t x, std::int32_t y, std::uint32_t options,
                        const std::vector<std::uint8_t>& chars, std::uint32_t nChars);

// EMR_SETTEXTALIGN.
inline EmfWriter& setTextAlign(EmfWriter& w, std::uint32_t align) {
    return w.setU32Record(EMR_SETTEXTALIGN, align);
}

}  // namespace emfsrc::test
