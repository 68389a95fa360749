// Test-side writer of the text records: EMR_EXTTEXTOUTA/W, EMR_POLYTEXTOUTA/W, EMR_SMALLTEXTOUT.
#include "tests/support/text_records.h"

namespace emfsrc::test {

namespace {

// Size of one EMRTEXT as writeItems puts it in head: point 8, nChars 4, offString 4, options 4,
// rectangle 16, offDx 4. The data offsets depend on it, so it must change together with those
// writes.
constexpr std::uint32_t kEmrTextBytes = 40;

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
std::uint32_t padded(std::size_t n) {
    return static_cast<std::uint32_t>((n + 3) / 4 * 4);
}

// The fields every text record starts with: rclBounds, iGraphicsMode, exScale, eyScale.
Body& textRecordHead(Body& b, std::uint32_t graphicsMode = 1) {
    return b.rect(0, 0, 0, 0).u32(graphicsMode).f32(1).f32(1);
}

// Writes the EMRTEXTs into head and their characters and advances into tail; the first
// character lands at record offset dataStart.
void writeItems(const std::vector<TextItemSpec>& items, std::uint32_t dataStart, Body& head, Body& tail) {
    for (const TextItemSpec& item : items) {
        // Taken before this item's bytes join the tail, so it is where its characters start. With
        // two items dataStart is 120; if the first has 5 one-byte characters and 5 advances, it
        // takes 8 + 20 bytes and the second starts at 148.
        const std::uint32_t offString = dataStart + static_cast<std::uint32_t>(tail.size());
        const std::uint32_t stringBytes = padded(item.chars.size());
        const std::uint32_t offDx = item.dx.empty() ? 0 : offString + stringBytes;
        const std::uint32_t nChars = static_cast<std::uint32_t>(item.wide ? item.chars.size() / 2 : item.chars.size());
        head.point(item.x, item.y);
        // Zero means "not overridden" here and for offString, so a test cannot force a 0 through
        // these fields.
        head.u32(item.nChars ? item.nChars : nChars);
        head.u32(item.offString ? item.offString : offString);
        head.u32(item.options);
        head.rect(item.left, item.top, item.right, item.bottom);
        // zeroOffDx wins over offDx, which wins over the computed offset. None of them changes the
        // tail, where the advances are written regardless.
        head.u32(item.zeroOffDx ? 0 : item.offDx ? item.offDx : offDx);
        tail.bytes(item.chars).zeros(stringBytes - item.chars.size());
        for (std::uint32_t d : item.dx) tail.u32(d);
    }
}

}  // namespace

TextItemSpec ansiText(std::int32_t x, std::int32_t y, const std::string& text, std::vector<std::uint32_t> dx) {
    TextItemSpec item;
    item.x = x;
    item.y = y;
    item.chars.assign(text.begin(), text.end());
    item.dx = std::move(dx);
    return item;
}

TextItemSpec wideText(std::int32_t x, std::int32_t y, const std::u16string& text, std::vector<std::uint32_t> dx) {
    TextItemSpec item;
    item.x = x;
    item.y = y;
    item.wide = true;
    for (char16_t c : text) {
        item.chars.push_back(static_cast<std::uint8_t>(c));
        item.chars.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    item.dx = std::move(dx);
    return item;
}

EmfWriter& extTextOut(EmfWriter& w, const TextItemSpec& item) {
    Body body, tail;
    textRecordHead(body, item.graphicsMode);
    // Offsets count from the start of the record: 8 bytes of type and size, 28 of common fields,
    // then the single EMRTEXT, so the characters start at 76.
    writeItems({item}, 8 + 28 + kEmrTextBytes, body, tail);
    body.bytes(tail.data());
    return w.record(item.wide ? EMR_EXTTEXTOUTW : EMR_EXTTEXTOUTA, body);
}

EmfWriter& polyTextOut(EmfWriter& w, const std::vector<TextItemSpec>& items) {
    Body body, tail;
    textRecordHead(body).u32(static_cast<std::uint32_t>(items.size()));
    // 32 is the 28 bytes of common fields plus the item count.
    writeItems(items, 8 + 32 + kEmrTextBytes * static_cast<std::uint32_t>(items.size()), body, tail);
    body.bytes(tail.data());
    // An empty list has no first item to ask and gives the A record.
    const bool wide = !items.empty() && items.front().wide;
    return w.record(wide ? EMR_POLYTEXTOUTW : EMR_POLYTEXTOUTA, body);
}

EmfWriter& smallTextOut(EmfWriter& w, std::int32_t x, std::int32_t y, std::uint32_t options,
                        const std::vector<std::uint8_t>& chars, std::uint32_t nChars) {
    Body body;
    body.point(x, y).u32(nChars).u32(options).u32(1).f32(1).f32(1);
    if (!(options & 0x100)) body.rect(x, y, x + 100, y + 20);
    body.bytes(chars);
    // The 8 bytes before the body are already a multiple of 4, so padding the body alone aligns
    // the whole record.
    body.zeros(padded(body.size()) - body.size());
    return w.record(EMR_SMALLTEXTOUT, body);
}

}  // namespace emfsrc::test
