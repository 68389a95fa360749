// One metafile to one document: the formats the converter writes, and what a conversion reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "standalone/reader.h"
#include "standalone/walk.h"

namespace emfsrc {

enum class DocumentFormat { Svg, DumpText, DumpJson, InfoText, InfoJson, Png, Pdf };

// What a walk found besides the document.
struct ConversionReport {
    SourceParams page{};
    WalkCounts counts;
    // Records read but not drawn, as the reader counts them: (record type, count) in type order.
    RecordTypeCounts notDrawn;
    // Objects a PNG or PDF left out: painting them would have cost more than the input's size allows.
    std::size_t leftOut = 0;
    // The records that could not be read, by type.
    const std::vector<std::pair<u32, std::size_t>>& failedRecords() const { return counts.failedRecordTypes; }

    // Part of the picture is missing: records could not be read, the data ended early, or objects
    // were left out of a painting.
    bool partial() const { return counts.failedCalls > 0 || counts.endedBeforeEof || !counts.reachedEnd || leftOut > 0; }
};

// Walks `reader` (open, its richer objects asked for) to GO_END in at most maxCalls calls and
// writes the document of `format` to out. `name` is what the info document calls the input.
// An SVG document is written on a second thread while the walk goes on when `overlapped`; a PNG
// takes its size and background from `canvas`, and is painted in bands at once on threads with
// readers `another` opens, when given. A picture that cannot be painted throws
// canvas::CanvasError before anything is written.
ConversionReport convertReader(Reader& reader, std::size_t maxCalls, DocumentFormat format, const std::string& name,
                               bool overlapped, std::ostream& out, const canvas::CanvasOptions& canvas = {},
                               const canvas::ReaderOpener& another = {});

// What a conversion says of the objects a painting left out: "N objects left out of the picture:
// painting them would cost more than the file's size allows".
std::string leftOutMessage(std::size_t leftOut);

// What a build without the cairo painter says of a PNG or PDF.
inline constexpr const char* kNoCanvas = "this build of emfsrc has no PNG or PDF output";

// The EMFSRC_EXT_ bits a conversion asks for: all of them, none with the base catalogue alone,
// and without EMF+ drawing when it is off.
u32 conversionExtensions(bool baseObjects, bool emfplus);

}  // namespace emfsrc
