// The walk of one metafile into the document of its format.
#include "convert/conversion.h"

#include <cstdlib>
#include <map>

#include "convert/info_document.h"
#include "dump/object_text.h"
#include "module/host/extensions.h"
#include "svg/reader_svg.h"

namespace emfsrc {

ConversionReport convertReader(Reader& reader, std::size_t maxCalls, DocumentFormat format, const std::string& name,
                               bool overlapped, std::ostream& out, const canvas::CanvasOptions& canvas,
                               const canvas::ReaderOpener& another) {
    ConversionReport report;
    report.page = reader.params();
    std::map<std::string, std::size_t> objects;  // by type, for the info document
    switch (format) {
    case DocumentFormat::Svg:
        report.counts = overlapped ? writeSvgOverlapped(reader, out, maxCalls) : writeSvg(reader, out, maxCalls);
        break;
    case DocumentFormat::DumpText:
    case DocumentFormat::DumpJson: {
        const bool json = format == DocumentFormat::DumpJson;
        report.counts = walkObjects(reader, maxCalls, [&](ObjectPtr object) { out << describeObject(object.get(), json) << "\n"; });
        break;
    }
#ifdef EMFSRC_HAVE_CANVAS
    case DocumentFormat::Png:
    case DocumentFormat::Pdf: {
        const canvas::Painted painted = format == DocumentFormat::Png ? canvas::writePng(reader, out, maxCalls, canvas, another)
                                                                      : canvas::writePdf(reader, out, maxCalls);
        report.counts = painted.counts;
        report.leftOut = painted.leftOut;
        break;
    }
#else
    case DocumentFormat::Png:
    case DocumentFormat::Pdf:
        (void)canvas;
        (void)another;
#ifdef __cpp_exceptions
        throw canvas::CanvasError(kNoCanvas);
#else
        // Built without exceptions (the WebAssembly module), the C call refuses these formats first.
        std::abort();
#endif
#endif
    case DocumentFormat::InfoText:
    case DocumentFormat::InfoJson: {
        // Counted by type code while walking, named once at the end: a name looked up in the map
        // for every object was a tenth of the walk on files of many small objects.
        std::map<u32, std::size_t> byCode;
        report.counts = walkObjects(reader, maxCalls, [&](ObjectPtr object) { ++byCode[objectType(object.get())]; });
        for (auto [type, n] : byCode) objects[objectTypeName(type)] += n;
        break;
    }
    }
    for (auto [type, n] : reader.undrawnRecords()) report.notDrawn.emplace_back(type, n);
    if (format == DocumentFormat::InfoText || format == DocumentFormat::InfoJson) {
        writeInfoDocument(out, name, report, objects, format == DocumentFormat::InfoJson);
    }
    return report;
}

std::string leftOutMessage(std::size_t leftOut) {
    return std::to_string(leftOut) + (leftOut == 1 ? " object" : " objects") +
           " left out of the picture: painting them would cost more than the file's size allows";
}

u32 conversionExtensions(bool baseObjects, bool emfplus) {
    if (baseObjects) return 0;
    return emfplus ? EMFSRC_EXT_ALL : EMFSRC_EXT_ALL & ~u32{EMFSRC_EXT_EMFPLUS};
}

}  // namespace emfsrc
