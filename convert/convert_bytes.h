// The work of emfsrc_convert on a host the caller gives, so that tests can check its accounting.
#pragma once

#include <cstddef>
#include <list>

#include <emfsrc/convert.h>

#include "standalone/host.h"

namespace emfsrc {

// Converts as emfsrc_convert does, its arguments checked, *result zeroed; throws std::bad_alloc
// when memory runs out. With `write`, as emfsrc_convert_to does. The other bands of a PNG painted
// in bands read on hosts added to `bandHosts` when given (and on hosts of the call's own if not).
int convertBytes(StandaloneHost& host, const u8* data, std::size_t size, const emfsrc_options& options,
                 emfsrc_result* result, emfsrc_write_fn write = nullptr, void* user = nullptr,
                 std::list<StandaloneHost>* bandHosts = nullptr);

}  // namespace emfsrc
