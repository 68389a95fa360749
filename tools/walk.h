// Walks a metafile through the reader on the standalone host, for the subcommands.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "standalone/reader.h"

namespace emfsrc {

struct WalkResult {
    bool opened = false;
    std::size_t failedRecords = 0;  // calls that returned no object
    bool reachedEnd = false;        // a GO_END came out
};

// Opens `path` and hands every object up to and including GO_END to `visit`. Errors go to
// `err` as "emfsrc: ..." lines; a failed record count is reported there at the end.
WalkResult walkFile(const std::string& path, std::ostream& err,
                    const std::function<void(const SourceParams&)>& opened,
                    const std::function<void(const GraphicObject*, const Reader&)>& visit);

}  // namespace emfsrc
