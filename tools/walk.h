// Opens, walks and reports a metafile for the subcommands, on the standalone host.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "standalone/host.h"
#include "standalone/walk.h"

namespace emfsrc {

struct WalkResult {
    bool opened = false;
    std::size_t failedRecords = 0;  // calls that returned no object
    bool reachedEnd = false;        // a GO_END came out
    bool endedBeforeEof = false;    // the data ended before the EMR_EOF record
    std::size_t recordsRead = 0;
};

// Opens `path` on host; when it cannot, writes "emfsrc: <reason>" to `err` and returns null.
std::unique_ptr<Reader> openForCommand(StandaloneHost& host, const std::string& path, std::ostream& err);
// The call bound of a walk over the file at `path`.
std::size_t commandCallBound(const std::string& path);
// Writes to `err` how many records could not be read, and whether the walk fell short of the end.
void reportWalk(const std::string& path, const WalkCounts& counts, std::ostream& err);

// Opens `path` and hands every object up to and including GO_END to `visit`. Errors go to
// `err` as "emfsrc: ..." lines; a failed record count is reported there at the end.
WalkResult walkFile(const std::string& path, std::ostream& err,
                    const std::function<void(const SourceParams&)>& opened,
                    const std::function<void(const GraphicObject*)>& visit);

}  // namespace emfsrc
