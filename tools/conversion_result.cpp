// What one conversion of `emfsrc svg` came to, and its line in the report of `--report`.
#include "tools/conversion_result.h"

#include "convert/json_text.h"
#include "tools/walk.h"

namespace emfsrc {

namespace {

// The report's schema: a change that takes away or changes a key gives it a new number.
constexpr int kReportSchema = 1;

const char* statusName(int status) {
    switch (status) {
    case kExitSuccess: return "ok";
    case kExitPartial: return "partial";
    default: return "failed";
    }
}

std::string countsObject(const RecordTypeCounts& byType) {
    std::string out = "{";
    for (const auto& [name, n] : countsByName(byType, recordTypeKey)) {
        if (out.size() > 1) out += ", ";
        out += jsonString(name) + ": " + std::to_string(n);
    }
    return out + "}";
}

}  // namespace

std::string reportLine(const std::string& input, const std::string& output, const ConversionResult& result) {
    const int status = result.status == kExitSuccess || result.status == kExitPartial ? result.status : kExitFailed;
    std::string line = "{\"schema\": " + std::to_string(kReportSchema) + ", \"input\": " + jsonString(input) +
                       ", \"output\": " + (output.empty() ? std::string("null") : jsonString(output)) + ", \"status\": \"" + statusName(status) +
                       "\", \"exitCode\": " + std::to_string(status) +
                       ", \"milliseconds\": " + std::to_string(result.milliseconds) +
                       ", \"notDrawn\": " + countsObject(result.notDrawn) +
                       ", \"failedRecords\": " + countsObject(result.counts.failedRecordTypes) +
                       ", \"endedEarly\": " + (result.counts.endedBeforeEof ? "true" : "false");
    if (status == kExitFailed) line += ", \"error\": " + jsonString(result.error);
    return line + "}\n";
}

}  // namespace emfsrc
