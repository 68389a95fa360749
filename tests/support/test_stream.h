// A memory stream for tests whose operations can be made to fail or left out.
#pragma once

#include <cstdint>
#include <vector>

#include "module/host/stream.h"

namespace emfsrc::test {

struct TestStream {
    SourceStream ops;  // first member: the module calls through it
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    bool failOpen = false;
    bool failSeek = false;
    int opens = 0;
    int closes = 0;
    int seeks = 0;

    // withOpen / withClose false leave those slots null.
    explicit TestStream(std::vector<std::uint8_t> data, bool withOpen = true, bool withClose = true);
};

}  // namespace emfsrc::test
