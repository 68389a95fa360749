// Turns the graphic object stream into one SVG 1.1 document, written as the objects arrive.
#pragma once

#include <memory>
#include <ostream>

#include "module/host/objects.h"
#include "module/host/stream.h"
#include "standalone/reader.h"

namespace emfsrc {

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
