// The work of emfsrc_convert on a host the caller gives, so that tests can check its accounting.
#pragma once

#include <cstddef>

#include <emfsrc/convert.h>

#include "standalone/host.h"

namespace emfsrc {

// Converts as emfsrc_convert does, its arguments checked, *result zeroed; throws std::bad_alloc
// when memory runs out.
int convertBytes(StandaloneHost& host, const u8* data, std::size_t size, const emfsrc_options& options,
                 emfsrc_result* result);

}  // namespace emfsrc
