// Turns the graphic object stream into one SVG 1.1 document, written as the objects arrive.
#pragma once

#include <memory>
#include <ostream>

#include "module/host/objects.h"
#include "module/host/stream.h"

namespace emfsrc {

// Output units per logical unit of the mapping in force when an object was made. Pen widths and
// rounded-corner sizes come in logical units; this turns them into output units. x and y are the
// lengths one logical unit along each axis maps to; `line` is the side of the square of the same
// area, the width a pen of one logical unit draws.
struct LogicalUnits {
    double x = 1.0;
    double y = 1.0;
    double line = 1.0;
};

class SvgWriter {
public:
    // Writes the document head: the page frame as the viewBox, the page size as width and height.
    SvgWriter(std::ostream& out, const SourceParams& params);
    SvgWriter(const SvgWriter&) = delete;
    SvgWriter& operator=(const SvgWriter&) = delete;
    ~SvgWriter();

    // Writes one object; attribute and clip objects change what later figures are drawn with.
    void write(const GraphicObject* object, const LogicalUnits& units = LogicalUnits());
    // Closes every open element. Called once, after GO_END or when the stream ends.
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace emfsrc
