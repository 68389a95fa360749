// Fuzz target over the whole reader: any bytes as a metafile, walked to the end on the accounting host.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "standalone/host.h"
#include "standalone/reader.h"
#include "standalone/walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    emfsrc::StandaloneHost host;
    // A host with bounded memory, as real hosts have: an allocation beyond it fails, and the
    // reader must fail that record cleanly.
    host.setMemoryLimit(std::size_t{1} << 30);
    {
        auto reader = emfsrc::Reader::openBuffer(host, std::vector<std::uint8_t>(data, data + size), nullptr);
        if (reader) {
            // Inputs of an odd size are read with every richer object the reader offers.
            if (size % 2) reader->extend(emfsrc::EMFSRC_EXT_ALL);
            // Every walk reaches GO_END: each call consumes a record header or hands out an object.
            // Objects are kept to the end, so the reader must leave those it handed out alone.
            auto objects = reader->readAll(emfsrc::walkCallBound(size), nullptr);
            if (objects.empty() || emfsrc::objectType(objects.back().get()) != emfsrc::GO_END) std::abort();
        }
    }
    if (!host.clean()) std::abort();
    return 0;
}
