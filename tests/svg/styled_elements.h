// The elements of an SVG document with the attributes they are drawn with, wherever the writer put them.
#pragma once

#include <string>
#include <vector>

namespace emfsrc::test {

// Each tag of the document that starts with `start` ("<polyline "), as written, with the
// attributes of the style group around it (a <g> carrying fill or stroke) put in before its
// closing "/>": the same text the element has when it carries its attributes itself. Style
// groups themselves are not listed.
std::vector<std::string> styledElements(const std::string& document, const std::string& start);

}  // namespace emfsrc::test
