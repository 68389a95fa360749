// Drawing-state facts no emitted object shows yet, checked on the reader's private state.
//
// The stock font bodies are compared byte for byte, the emitters are driven directly, and some
// values are kept for records that do not use them yet. Every other fact of selection and of the
// drawing state is checked through the objects that come out (tests/objects, tests/state,
// tests/text); once an object carries one of these facts, its check belongs there.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "module/instance/emf_source.h"
#include "module/objects/objects.h"
#include "standalone/reader.h"
#include "tests/support/reader_internals.h"
#include "tests/support/emf_writer.h"
#include "dump/object_text.h"

namespace emfsrc::test {
namespace {

using Records = std::function<void(EmfWriter&)>;

// Reads the whole metafile after `before` has changed the host or the instance, hands the
// instance and the calls that failed to `check`, then checks the host's accounting.
void stateAfter(const std::vector<std::uint8_t>& bytes, const std::function<void(const EmfSource&, std::size_t)>& check,
                const std::function<void(StandaloneHost&, EmfSource&)>& before = {}) {
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        ASSERT_TRUE(reader);
        if (before) before(host, *ReaderInternals::source(*reader));
        std::size_t failed = 0;
        reader->readAll(10000, &failed);
        check(*ReaderInternals::source(*reader), failed);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

std::vector<std::uint8_t> picture(const Records& records) {
    EmfWriter w;
    records(w);
    return w.finish();
}

TEST(UnseenState, StockFontBodiesAreByteExact) {
    // Each stock font body as the creation record's writer would store it; every byte compared.
    auto font = [](u32 ih, i32 height, i32 width, i32 weight, u8 charSet, u8 pitchAndFamily, const char* face) {
        Body b;
        b.u32(ih).i32(height).i32(width).i32(0).i32(0).i32(weight);
        b.u8(0).u8(0).u8(0).u8(charSet).u8(0).u8(0).u8(0).u8(pitchAndFamily);
        const std::string name(face);
        for (std::size_t k = 0; k < 32; ++k) b.u16(k < name.size() ? static_cast<u8>(name[k]) : 0);
        return b.zeros(322 - 96).data();
    };
    const std::pair<u32, std::vector<u8>> expected[] = {
        {10, font(10, 10, 8, 400, 255, 0x30, "Terminal")},
        {11, font(11, 13, 8, 400, 0, 0x30, "Courier")},
        {12, font(12, 13, 5, 400, 0, 0x21, "MS Sans Serif")},
        {13, font(13, 16, 7, 700, 0, 0x21, "System")},
        {14, font(14, 16, 7, 700, 0, 0x21, "System")},
        {16, font(16, 15, 8, 400, 0, 0x30, "Fixedsys")},
        {17, font(17, 13, 5, 400, 0, 0x21, "MS Sans Serif")},
    };
    for (const auto& [index, body] : expected) {
        SCOPED_TRACE(index);
        const ObjectEntry* e = stockObject(index);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->createType, EMR_EXTCREATEFONTINDIRECTW);
        ASSERT_EQ(e->bodySize, body.size());
        EXPECT_EQ(std::vector<u8>(e->body, e->body + e->bodySize), body);
    }
}

TEST(UnseenState, PenValuesTheFiguresDoNotUse) {
    // The whole extended style word is kept (end cap and join included), and an inside-frame
    // pen keeps its width though the figures get a hairline of it.
    struct Case {
        Records records;
        u32 style;
        i32 width;
    };
    const Case cases[] = {
        {[](EmfWriter& w) { w.extCreatePen(1, 0x12202, 7, 255, 255, 255).selectObject(1); }, 0x12202, 7},
        {[](EmfWriter& w) { w.createPen(1, 6, 20, 0, 0, 0).selectObject(1); }, 6, 20},
    };
    for (const Case& c : cases) {
        stateAfter(picture(c.records), [&](const EmfSource& s, std::size_t failed) {
            EXPECT_EQ(failed, 0u);
            EXPECT_EQ(s.state.saved.pen.style, c.style);
            EXPECT_EQ(s.state.saved.pen.width, c.width);
        });
    }
}

TEST(UnseenState, BrushValuesAPatternDoesNotUse) {
    // A pattern brush keeps the colour of the last plain brush; a monochrome brush's entry
    // keeps its bitmap's two colours though its fill is drawn in the text and background colours.
    Body dib;
    dib.dibInfoHeader(8, 8, 1).bytes({30, 20, 10, 0, 60, 50, 40, 0}).zeros(32);
    EmfWriter w;
    w.createPatternBrush(93, 1, dib, 48).createBrush(2, 2, 9, 9, 9, 4).selectObject(1).selectObject(2).selectObject(1);
    stateAfter(w.finish(), [](const EmfSource& s, std::size_t failed) {
        EXPECT_EQ(failed, 0u);
        EXPECT_EQ(s.state.saved.brush.colour.red, 9);
        const PatternEntry* e = patternEntryAt(&s, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->foreColor.red, 10);
        EXPECT_EQ(e->backColor.blue, 60);
    });
}

// An open reader on a metafile without drawing records, for driving the emitters directly:
// the tests lend in ways no single record does (twice before one emission, with any pen).
struct DirectEmitter {
    StandaloneHost host;
    std::unique_ptr<Reader> reader;

    DirectEmitter() { reader = Reader::openBuffer(host, EmfWriter().finish(), nullptr); }
    ~DirectEmitter() {
        reader.reset();
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
    EmfSource* source() const { return ReaderInternals::source(*reader); }
    // The objects queued so far, as `emfsrc dump` prints them.
    std::vector<std::string> queued() {
        std::vector<std::string> out;
        while (source()->outputQueue) {
            ObjectPtr object = reader->next().object;
            if (!object) break;
            out.push_back(describeObject(object.get(), false));
        }
        return out;
    }
};

const char* const kLentFill =
    "GO_FILL_ATTR outlineStyle=0 outlineWidth=4 outlineColour=[1, 1, 1] outlined=0 fillCode=1 "
    "fillColour=[255, 255, 255] backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0";
const char* const kDefaultFill =
    "GO_FILL_ATTR outlineStyle=1 outlineWidth=1 outlineColour=[0, 0, 0] outlined=1 fillCode=1 "
    "fillColour=[255, 255, 255] backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0";

TEST(UnseenState, LentPenAndBrushLastOneFigure) {
    DirectEmitter d;
    ASSERT_TRUE(d.reader);
    EmfSource* source = d.source();
    ASSERT_EQ(emitFillAttr(source), 1u);
    // As an opaque text background: the null pen and a solid brush in the background colour;
    // lending twice keeps the pen that was current first.
    lendPen(source, 2, 4, Rgb{1, 1, 1});
    lendPen(source, 5, 4, Rgb{1, 1, 1});
    lendBrush(source, 0, Rgb{255, 255, 255}, 0);
    // Each emission is due: the lent attributes, then the ones put back; then nothing.
    for (int k = 0; k < 3; ++k) ASSERT_EQ(emitPendingFillAttr(source), 1u);
    EXPECT_EQ(d.queued(), (std::vector<std::string>{kDefaultFill, kLentFill, kDefaultFill}));
}

TEST(UnseenState, ALentPenIsPutBackWhenItsObjectCannotBeMade) {
    DirectEmitter d;
    ASSERT_TRUE(d.reader);
    EmfSource* source = d.source();
    lendPen(source, 5, 1, Rgb{255, 255, 255});
    d.host.failNthCall(HostOp::CreateObject, 1);
    EXPECT_EQ(emitFillAttr(source), 0u);
    EXPECT_TRUE(d.queued().empty());
    // The current pen is back and still due.
    ASSERT_EQ(emitPendingFillAttr(source), 1u);
    EXPECT_EQ(d.queued(), (std::vector<std::string>{kDefaultFill}));
}

TEST(UnseenState, PatternTableEntries) {
    DirectEmitter d;
    ASSERT_TRUE(d.reader);
    EmfSource* source = d.source();
    u32 index = 0;
    EXPECT_EQ(addPatternEntry(source, PatternEntry{}, &index), 0u);  // nothing reserved yet
    for (u32 i = 0; i < 33; ++i) {
        ASSERT_EQ(reservePatternEntry(source), 1u);
        ASSERT_EQ(addPatternEntry(source, PatternEntry{i + 1, kPatternKindDib, {}, {}}, &index), 1u);
    }
    // The entries past the last one were zeroed when the table grew.
    EXPECT_EQ(source->patterns.table[40].ihBrush, 0u);
}

}  // namespace
}  // namespace emfsrc::test
