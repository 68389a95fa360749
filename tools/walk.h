// Opens, walks and reports a metafile for the subcommands, on the standalone host.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "standalone/host.h"
#include "standalone/walk.h"
#include "tools/commands.h"

namespace emfsrc {

// The name messages give an input: the path, or "standard input" for "-".
std::string inputName(const std::string& path);

// Opens `path` ("-": standard input) on host with the call bound of a walk over it: a regular
// file is read as the walk goes, any other input whole first. The reader is asked for the
// richer objects `extensions` names (EMFSRC_EXT_ bits; 0 for the base catalogue). When it
// cannot open, writes one line "emfsrc: <reason>" to `err` and returns null.
std::unique_ptr<Reader> openForCommand(StandaloneHost& host, const std::string& path, u32 extensions,
                                       std::ostream& err, std::size_t* callBound);
// Writes to `err` how many records could not be read and of which types, and whether the walk
// fell short of the end.
void reportWalk(const std::string& path, const WalkCounts& counts, std::ostream& err);
// The exit status of a file walked: kExitFailed when the walk fell short of the end, else
// kExitPartial when the data ended before its EMR_EOF record or records could not be read, else
// kExitSuccess.
int walkStatus(const WalkCounts& counts);

// "3 records WHAT: EMR_ALPHABLEND ×2, EMR_GRADIENTFILL ×1" ("not drawn", "could not be read"),
// or "" when there are none.
std::string recordSummary(const RecordTypeCounts& byType, const char* what);

}  // namespace emfsrc
