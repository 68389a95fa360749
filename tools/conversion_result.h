// What one conversion of `emfsrc svg` came to, and its line in the report of `--report`.
#pragma once

#include <cstdint>
#include <string>

#include "standalone/walk.h"
#include "tools/commands.h"

namespace emfsrc {

struct ConversionResult {
    int status = kExitFailed;     // kExitSuccess, kExitPartial or kExitFailed
    std::string error;            // why it failed, as its message says it (without "emfsrc: ")
    WalkCounts counts;            // of its walk; all zero when it never began
    RecordTypeCounts notDrawn;    // records read but not drawn, by type
    std::uint64_t milliseconds = 0;
};

// The report's JSON object for one input and its output ("-" for standard input and output,
// null when "": refused before it had one), on one line with its newline:
// {"schema": 1, "input": …, "output": …, "status": "ok" | "partial" | "failed", "exitCode": 0 | 3 | 1,
//  "milliseconds": N, "notDrawn": {NAME: n, …}, "failedRecords": {NAME: n, …}, "endedEarly": bool}
// with "error": … last when it failed. Record names are the keys of dump/record_names.h; every
// string is UTF-8, a name's bytes that are not as U+FFFD.
std::string reportLine(const std::string& input, const std::string& output, const ConversionResult& result);

}  // namespace emfsrc
