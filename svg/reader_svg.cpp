// Converts the object stream of a reader on the standalone host to one SVG document.
#include "svg/reader_svg.h"

#include "svg/svg_writer.h"

namespace emfsrc {

WalkCounts writeSvg(Reader& reader, std::ostream& out, std::size_t maxCalls) {
    SvgWriter writer(out, reader.params());
    WalkCounts counts = walkObjects(
        reader, maxCalls, [&](Handout handout) { writer.write(handout.get(), handout.units); });
    writer.finish();
    return counts;
}

}  // namespace emfsrc
