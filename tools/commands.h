// The subcommands of the emfsrc command. Each takes its own argument vector (argv[0] is the
// subcommand's name) and returns the exit status: 0 success, 1 a file failed, 2 a usage error,
// 3 converted, but part of the picture is missing.
#pragma once

#include <string>

namespace emfsrc {

// The exit statuses. A command of several files ends with the worst of theirs: kExitFailed when
// one failed, else kExitPartial when one is missing part of its picture.
enum ExitStatus : int {
    kExitSuccess = 0,
    kExitFailed = 1,
    kExitUsage = 2,
    kExitPartial = 3,  // the data ended before its EMR_EOF record, or records could not be read
};

int runInfo(int argc, char** argv);
int runDump(int argc, char** argv);
int runSvg(int argc, char** argv);
int runPng(int argc, char** argv);
int runPdf(int argc, char** argv);

// Runs `command` (png or pdf) as the painting program `name` does, in place of this process:
// `argv` is the command's own, whole. It lies beside this program in a build tree, and in
// `installedFolder` (relative to this program's folder) once installed. Returns only when it
// could not be started, after one line on standard error saying why.
int handOverToPainter(char** argv, const std::string& command, const char* name, const char* installedFolder);

// Writes text to standard output and closes it; false after one line on standard error saying
// why it could not.
bool writeStandardOutput(const char* text);

}  // namespace emfsrc
