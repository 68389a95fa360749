// Runs readDib and a bitmap's row function over DIB bytes presented as the current record.
#include "tests/bitmaps/dib_harness.h"

#include <algorithm>
#include <memory>
#include <random>

#include "module/bitmaps/bitmaps.h"
#include "module/record/record.h"
#include "standalone/host.h"
#include "tests/support/emf_writer.h"

namespace emfsrc::test {

// Builds a source around the bytes, lets readDib fill a bitmap object, then pulls rows until the
// bitmap ends or maxCalls is reached. After each step it checks that the cursor still agrees with
// the record. The host must outlive the call, and params lives on this stack frame, as does the
// source that points to it.
DibRun runDib(StandaloneHost& host, const std::vector<u8>& record, const DibOptions& options) {
    DibRun run;
    SourceParams params{};
    params.padMonochrome = options.padMonochrome ? 1 : 0;
    auto source = std::make_unique<EmfSource>();
    source->head.host = host.services();
    source->head.system = host.system();
    source->head.params = &params;
    // A recordLength of 0 means the full size of the bytes. A shorter one leaves bytes at hand
    // that no longer belong to the record and must not be consumed.
    const std::size_t length = options.recordLength ? options.recordLength : record.size();
    // The copy is as long as the record, so a memory checker can notice a read beyond it; an empty
    // record still gets one byte.
    std::unique_ptr<u8[]> bytes(new u8[record.size() ? record.size() : 1]);
    std::copy(record.begin(), record.end(), bytes.get());
    // The bytes as the current record's body, wholly at hand: nothing is refilled.
    source->cursor = RecordCursor{bytes.get(), bytes.get() + record.size(), static_cast<u32>(length),
                                  EMR_STRETCHDIBITS};
    // Bytes consumed and bytes remaining must add up to the length: after 40 of 100, the cursor
    // has to say 60.
    auto within = [&] {
        std::size_t consumed = static_cast<std::size_t>(source->cursor.readPtr - bytes.get());
        return consumed <= length && consumed + source->cursor.recordRemaining == length;
    };

    HostServices* services = host.services();
    GraphicObject* object = services->createObject(services, GO_BITMAP);
    if (!object) return run;
    GoBitmapFields* fields = &payloadAs<GoBitmap>(object)->bitmap;
    DibDescriptor descriptor{};
    run.taken = readDib(source.get(), fields, &descriptor, options.bitsOffset) == 1;
    run.withinRecord = within();
    run.headerBytes = length - source->cursor.recordRemaining;
    // Copied before rows are pulled, since pulling may change the fields. The colours are copied
    // out separately because the object is destroyed before the return.
    run.fields = *fields;
    if (run.taken) {
        for (u32 i = 0; i < entryCount(fields->colours); ++i) run.colours.push_back(entriesOf(fields->colours)[i]);
        // The limit keeps a bitmap with a huge claimed height from running on.
        for (std::size_t call = 0; call < options.maxCalls && fields->rowFunction; ++call) {
            std::unique_ptr<u8[]> row(new u8[fields->bytesPerRow ? fields->bytesPerRow : 1]);
            i32 result = fields->rowFunction(fields, row.get());
            // Once false it stays false, so one overrun is not hidden by later calls.
            run.withinRecord = run.withinRecord && within();
            run.results.push_back(result);
            if (result < 0) {
                // Once a bitmap has ended it stays ended.
                run.results.push_back(fields->rowFunction(fields, row.get()));
                run.withinRecord = run.withinRecord && within();
                break;
            }
            run.rows.emplace_back(row.get(), row.get() + fields->bytesPerRow);
        }
    }
    services->destroyObject(services, object);
    return run;
}

// The same seed gives the same bytes and options, so a failing seed can be run again.
std::vector<u8> randomDib(u32 seed, DibOptions* options) {
    std::mt19937 rng(seed);
    auto pick = [&](std::initializer_list<u32> values) {
        // Repeating a value gives it more weight: {0, 1, 1} yields 1 two times out of three.
        return *(values.begin() + std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng));
    };
    // n must be at least 1, as n - 1 would wrap around for 0.
    auto below = [&](u32 n) { return std::uniform_int_distribution<u32>(0, n - 1)(rng); };
    Body b;
    if (below(8) == 0) {
        const u32 n = below(300);
        for (u32 i = 0; i < n; ++i) b.u8(static_cast<u8>(below(256)));
        return b.data();
    }
    // Mostly accepted values, now and then one that is not.
    const bool odd = below(4) == 0;
    const u32 bitCount = odd ? pick({2, 0, 64, 1, 4, 8}) : pick({1, 4, 8, 16, 24, 32});
    i32 width = static_cast<i32>(1 + below(below(4) == 0 ? 200 : 20));
    if (odd && below(2)) width = static_cast<i32>(pick({0, 0xFFFFFFFFu, 40000, 32767}));
    i32 height = static_cast<i32>(below(12));
    if (odd && below(2)) height = static_cast<i32>(pick({0x80000000u, 0x7FFFFFFFu, 100000}));
    // A negative height means rows stored top first. INT32_MIN is left alone because its negation
    // overflows.
    if (below(3) == 0 && height != INT32_MIN) height = -height;
    u32 compression = 0;
    u32 clrUsed = 0;
    if (below(5) == 0) {
        // The core header has 16-bit sizes, so the casts fold large values: a width of 40000
        // becomes -25536.
        b.dibCoreHeader(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                        static_cast<std::uint16_t>(bitCount));
    } else {
        compression = bitCount == 8 ? pick({0, 1, 1}) : bitCount == 4 ? pick({0, 2, 2})
                      : bitCount == 16 || bitCount == 32 ? pick({0, 3, 3}) : 0;
        if (odd && below(2)) compression = pick({1, 2, 3, 4, 5, 6});
        clrUsed = below(3) == 0 ? pick({1, 2, 16, 300}) : 0;
        if (odd && below(2)) clrUsed = 0xFFFFFFFFu;
        const u32 biSize = odd && below(2) ? pick({41, 20, 0, 12}) : pick({40, 40, 40, 52, 56, 108, 124});
        b.dibInfoHeader(width, height, static_cast<std::uint16_t>(bitCount), compression, clrUsed, biSize);
    }
    if (bitCount <= 8 && below(8) != 0) {
        // A huge clrUsed is not honoured, which keeps the table small: 0xFFFFFFFF at 8 bits writes
        // 256 entries, 1024 bytes.
        u32 entries = clrUsed != 0 && clrUsed < 1000 ? clrUsed : 1u << (bitCount <= 8 ? bitCount : 0);
        for (u32 i = 0; i < entries * 4; ++i) b.u8(static_cast<u8>(below(256)));
    }
    if (compression == 3 && below(8) != 0) b.u32(pick({0x7C00, 0xF800, 0xFF0000})).u32(0x3E0).u32(0x1F);
    const u32 tail = below(4) == 0 ? below(3000) : below(200);
    for (u32 i = 0; i < tail; ++i) {
        // Small values make many RLE escapes.
        b.u8(static_cast<u8>(below(2) ? below(4) : below(256)));
    }
    std::vector<u8> bytes = b.data();
    // One time in four the bytes are cut at a random point, possibly down to none or inside the
    // header.
    if (below(4) == 0) bytes.resize(below(static_cast<u32>(bytes.size()) + 1));
    options->padMonochrome = below(2) == 0;
    options->bitsOffset = below(3) == 0 ? below(400) : 0;
    // Ranges from 1 to the number of bytes, so the record never claims more than runDib has at
    // hand; 0 selects the full size.
    options->recordLength = below(4) == 0 && !bytes.empty() ? 1 + below(static_cast<u32>(bytes.size())) : 0;
    options->maxCalls = 48;
    return bytes;
}

}  // namespace emfsrc::test
