// libFuzzer target for DIB conversion alone: readDib and every row function over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "module/bitmaps/bitmaps.h"
#include "module/record/record.h"
#include "standalone/host.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::size_t kMaxRowCalls = 256;

}  // namespace

// The first byte chooses the options: bit 0 monochrome padding, bits 1-2 an offBits gap
// (none, then the next byte, then the next two), bit 3 a record that ends before the bytes do
// (its length in the next two bytes), bit 4 a cut-out of the bitmap (placed by the next four
// bytes), bit 5 iUsage DIB_PAL_INDICES. The rest is the record from the BITMAPINFO on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace emfsrc;
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;
    u32 bitsOffset = 0;
    const unsigned gapBytes = (flags >> 1) & 3;
    for (unsigned i = 0; i < gapBytes && size > 0; ++i, ++data, --size) bitsOffset |= u32{*data} << (8 * i);
    u8 cutBytes[4] = {};
    const bool cut = (flags & 16) && size >= 4;
    if (cut) {
        std::memcpy(cutBytes, data, 4);
        data += 4;
        size -= 4;
    }
    std::size_t recordLength = size;
    if ((flags & 8) && size >= 2) {
        recordLength = (std::size_t{data[0]} | std::size_t{data[1]} << 8) % (size - 1);
        data += 2;
        size -= 2;
        if (recordLength > size) recordLength = size;
    }

    emfsrc::StandaloneHost host;
    SourceParams params{};
    params.padMonochrome = flags & 1;
    auto source = std::make_unique<EmfSource>();
    source->head.host = host.services();
    source->head.system = host.system();
    source->head.params = &params;
    // The record in a block of exactly its size: any read past it is a sanitizer report.
    std::unique_ptr<u8[]> record(new u8[size ? size : 1]);
    if (size) std::memcpy(record.get(), data, size);
    source->cursor = RecordCursor{record.get(), record.get() + size, static_cast<u32>(recordLength),
                                  EMR_STRETCHDIBITS};
    auto withinRecord = [&] {
        const std::size_t consumed = static_cast<std::size_t>(source->cursor.readPtr - record.get());
        return consumed <= recordLength && consumed + source->cursor.recordRemaining == recordLength;
    };

    HostServices* services = host.services();
    GraphicObject* object = services->createObject(services, GO_BITMAP);
    require(object != nullptr);
    GoBitmapFields* fields = &payloadAs<GoBitmap>(object)->bitmap;
    DibDescriptor descriptor{};
    u32 taken = readDib(source.get(), fields, &descriptor, bitsOffset, flags & 32 ? kDibPalIndices : 0);
    require(withinRecord());
    const i32 storedRows = descriptor.dibHeight < 0 ? -descriptor.dibHeight : descriptor.dibHeight;
    if (taken && cut && storedRows > 0) {
        const u32 width = static_cast<u32>(descriptor.dibWidth);
        const u32 firstColumn = cutBytes[0] % width;
        const u32 columns = 1 + cutBytes[1] % (width - firstColumn);
        const i32 skipRows = cutBytes[2] % storedRows;
        const i32 rows = 1 + cutBytes[3] % (storedRows - skipRows);
        taken = cutDib(source.get(), fields, DibCut{skipRows, rows, firstColumn, columns, cutBytes[3] & 1u});
        require(taken == 1);
        require(static_cast<u32>(fields->width) >= columns && fields->height >= rows);
    }
    if (taken) {
        require(fields->width > 0 && fields->height >= 0 && fields->bytesPerRow > 0);
        require(fields->rowFunction != nullptr && fields->descriptor == &descriptor);
        i32 previous = fields->height;
        for (std::size_t call = 0; call < kMaxRowCalls; ++call) {
            std::vector<u8> row(fields->bytesPerRow);
            const i32 left = fields->rowFunction(fields, row.data());
            require(withinRecord());
            if (left < 0) {
                require(fields->rowFunction(fields, row.data()) == -1);
                break;
            }
            require(left < previous);
            previous = left;
        }
    }
    services->destroyObject(services, object);
    require(host.clean());
    return 0;
}
