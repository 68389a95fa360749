// Converts the object stream of a reader on the standalone host to one SVG document.
#pragma once

#include <cstddef>
#include <ostream>

#include "standalone/walk.h"

namespace emfsrc {

// Writes the document of reader's objects, from where it stands up to GO_END in at most maxCalls
// calls, to out. Each object goes to the writer the moment it comes out (a bitmap's rows can be
// pulled only then) with the mapping's scale in force then; the document is closed at the end.
WalkCounts writeSvg(Reader& reader, std::ostream& out, std::size_t maxCalls);

}  // namespace emfsrc
