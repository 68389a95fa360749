// A small well-formedness check of the XML the SVG writer produces.
#pragma once

#include <string>

namespace emfsrc::test {

// "" when the document is well-formed as far as the writer's output goes (one root element,
// balanced tags, quoted and unique attributes, escaped text and attribute values), else what
// is wrong and where.
std::string xmlProblem(const std::string& document);

}  // namespace emfsrc::test
