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

// The same document, written on a second thread while this one walks the reader, so that a
// large file converts in about the time of the slower of the two. Only this thread touches the
// reader and its host: objects go to the writer in batches and come back to be destroyed, and
// a bitmap whose rows still come from the reader is written on this thread once the writer has
// caught up. Output, counts and errors are those of writeSvg; an exception of the writer comes
// out here once the walk ends.
WalkCounts writeSvgOverlapped(Reader& reader, std::ostream& out, std::size_t maxCalls);

}  // namespace emfsrc
