// The subcommands of the emfsrc command. Each takes its own argument vector (argv[0] is the
// subcommand's name) and returns the exit status: 0 success, 1 a file failed, 2 a usage error.
#pragma once

namespace emfsrc {

int runInfo(int argc, char** argv);
int runDump(int argc, char** argv);
int runSvg(int argc, char** argv);

// Writes text to standard output and closes it; false after one line on standard error saying
// why it could not.
bool writeStandardOutput(const char* text);

}  // namespace emfsrc
