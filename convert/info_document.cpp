// Writes the info document as text or as one JSON object.
#include "convert/info_document.h"

#include <cstdio>

#include "convert/json_text.h"
#include "dump/text_decoding.h"

namespace emfsrc {

namespace {

// Turns a conversion report and the object counts into the info document, as lines of text or as
// one JSON object. Both forms draw on the same report; page sizes go through fixed4, whose four
// decimals do not depend on the stream's own precision: 8.5 inches gives 8.5000 and, times 25.4,
// 215.9000 mm.
std::string fixed4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

}  // namespace

// The JSON form carries every key whatever its value and returns early; the text form leaves out
// the early-end line when the walk did not end early, and has no line for reachedEnd.
void writeInfoDocument(std::ostream& out, const std::string& name, const ConversionReport& report,
                       const std::map<std::string, std::size_t>& objects, bool json) {
    const SourceParams& page = report.page;
    const Rect& f = page.pageFrame;
    const WalkCounts& counts = report.counts;
    const RecordTypeCounts& notDrawn = report.notDrawn;
    if (json) {
        out << "{\"schema\": " << kJsonSchema << ", \"file\": " << jsonString(name) << ", \"pageFrame\": {\"left\": " << f.left
            << ", \"top\": " << f.top << ", \"right\": " << f.right << ", \"bottom\": " << f.bottom << "}"
            << ", \"pageSize\": {\"widthInches\": " << fixed4(page.pageWidthInches)
            << ", \"heightInches\": " << fixed4(page.pageHeightInches)
            << ", \"widthMillimetres\": " << fixed4(page.pageWidthInches * 25.4)
            << ", \"heightMillimetres\": " << fixed4(page.pageHeightInches * 25.4) << "}, \"objects\": {";
        // Empty before the first entry and a comma after it, so an empty map gives a bare pair of
        // braces.
        const char* sep = "";
        for (const auto& [type, n] : objects) {
            // The type names are not escaped, so they must hold no quotes, backslashes or control
            // characters.
            out << sep << "\"" << type << "\": " << n;
            sep = ", ";
        }
        out << "}, \"failedRecords\": " << counts.failedCalls << ", \"notDrawn\": {";
        // Without this reset the second object would open with a comma whenever the first had
        // entries.
        sep = "";
        for (const auto& [key, n] : countsByName(notDrawn, recordTypeKey)) {
            out << sep << jsonString(key) << ": " << n;
            sep = ", ";
        }
        out << "}, \"endedBeforeEof\": " << (counts.endedBeforeEof ? "true" : "false")
            << ", \"recordsRead\": " << counts.recordsRead;
        out << ", \"reachedEnd\": " << (counts.reachedEnd ? "true" : "false") << "}\n";
        return;
    }
    out << "file: " << validUtf8(name) << "\n";
    out << "page frame: " << f.left << " " << f.top << " " << f.right << " " << f.bottom << "\n";
    out << "page size: " << fixed4(page.pageWidthInches) << " x " << fixed4(page.pageHeightInches) << " in, "
        << fixed4(page.pageWidthInches * 25.4) << " x " << fixed4(page.pageHeightInches * 25.4) << " mm\n";
    out << "objects:\n";
    for (const auto& [type, n] : objects) out << "  " << type << " " << n << "\n";
    out << "failed records: " << counts.failedCalls << "\n";
    out << "records not drawn:" << (report.notDrawn.empty() ? " none" : "") << "\n";
    for (const auto& [type, n] : countsByName(notDrawn)) out << "  " << type << " " << n << "\n";
    if (counts.endedBeforeEof) out << "ends before the end-of-file record, after " << counts.recordsRead << " records\n";
}

}  // namespace emfsrc
