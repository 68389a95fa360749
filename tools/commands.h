// The subcommands of the emfsrc command.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace emfsrc {

int runInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runSvg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace emfsrc
