// Converts the object stream of a reader on the standalone host to one SVG document.
#include "svg/reader_svg.h"

#include "svg/svg_writer.h"

namespace emfsrc {

WalkCounts writeSvg(Reader& reader, std::ostream& out, std::size_t maxCalls) {
    SvgWriter writer(out, reader.params());
    WalkCounts counts = walkObjects(reader, maxCalls, [&](ObjectPtr object) {
        // Pen widths and corner sizes are logical lengths: the writer needs the mapping's
        // scale at the moment the object comes out.
        LogicalUnits units;
        reader.logicalUnitLengths(&units.x, &units.y, &units.line);
        writer.write(object.get(), units);
    });
    writer.finish();
    return counts;
}

}  // namespace emfsrc
