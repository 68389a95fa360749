// The lists of input names that `emfsrc svg --files-from` reads.
#pragma once

#include <string>
#include <vector>

namespace emfsrc {

// Appends to *names the names of the list at `path` ("-": standard input), each ended by
// `separator` ('\n', or '\0' for -0) or by the list's end; empty names are left out. False,
// with *error "cannot read PATH: <reason>" or, for a list of lines, "PATH: a name holds a NUL
// byte (a list of NUL-separated names needs -0)", when it cannot be read.
bool readNameList(const std::string& path, char separator, std::vector<std::string>* names, std::string* error);

}  // namespace emfsrc
