// Structure-aware fuzz target: the input is a recipe of records (fuzz/recipe), so that object
// churn, deep saves, extreme transforms, paths and curves come up in seconds. The metafile it
// describes is walked to the end on the accounting host, and what it hands out stays within a
// bound of its size.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/recipe/recipe.h"
#include "standalone/host.h"
#include "standalone/reader.h"
#include "standalone/walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes = emfsrc::recipe::metafileOf(data, size);
    emfsrc::StandaloneHost host;
    host.setMemoryLimit(std::size_t{1} << 30);
    {
        auto reader = emfsrc::Reader::openBuffer(host, bytes, nullptr);
        if (!reader) std::abort();
        // Recipes of an odd size are read with every richer object the reader offers.
        if (size % 2) reader->extend(emfsrc::EMFSRC_EXT_ALL);
        auto objects = reader->readAll(emfsrc::walkCallBound(bytes.size()), nullptr);
        if (objects.empty() || emfsrc::objectType(objects.back().get()) != emfsrc::GO_END) std::abort();
        // What the file made the reader hand out, all of it still held, is bounded by the
        // file's size: generously here, so that only a blow-up (a shape a transform made huge
        // flattened for its size, say) trips it.
        if (host.liveBytes() > 256 * bytes.size() + (std::size_t{4} << 20)) std::abort();
    }
    if (!host.clean()) std::abort();
    return 0;
}
