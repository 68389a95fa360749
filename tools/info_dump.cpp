// `emfsrc info` and `emfsrc dump`.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "convert/conversion.h"
#include "standalone/host.h"
#include "tools/commands.h"
#include "tools/options.h"
#include "tools/output_file.h"
#include "tools/walk.h"

namespace emfsrc {

namespace {

const char kInfoHelp[] =
    "usage: emfsrc info [--json] [--base-objects] [--emfplus=on|off] FILE\n"
    "Prints the page frame, the page size in inches and millimetres, the number of graphic\n"
    "objects of each type, the records that could not be read and the records that were read\n"
    "but not drawn, by type. FILE '-' reads standard input.\n"
    "  -J, --json          one JSON object instead of lines of text\n"
    "  -B, --base-objects  count the base catalogue's objects only (no clip shapes)\n"
    "  --emfplus=off       count the GDI records' objects, not the EMF+ records' (on: the default)\n"
    "  -h, --help          this text\n"
    "Exit status: 0 success, 1 the file could not be opened, is not an EMF file or could not be\n"
    "read to its end, 2 a usage error, 3 part of the picture is missing: the file ended before\n"
    "its EMR_EOF record, or records could not be read.\n";

const char kDumpHelp[] =
    "usage: emfsrc dump [--json] [--base-objects] [--emfplus=on|off] FILE\n"
    "Prints every graphic object with its fields, one per line. FILE '-' reads standard input.\n"
    "  -J, --json          each line is one JSON object whose \"type\" is the object's GO_ name\n"
    "  -B, --base-objects  the base catalogue's objects only (no clip shapes)\n"
    "  --emfplus=off       the GDI records' objects, not the EMF+ records' (on: the default)\n"
    "  -h, --help          this text\n"
    "Exit status: 0 success, 1 the file could not be opened, is not an EMF file or could not be\n"
    "read to its end, 2 a usage error, 3 part of the picture is missing: the file ended before\n"
    "its EMR_EOF record, or records could not be read.\n";

const option kOptions[] = {
    {"json", no_argument, nullptr, 'J'},
    {"base-objects", no_argument, nullptr, 'B'},
    {"emfplus", required_argument, nullptr, 'E'},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The options and the one file of info and dump.
struct Arguments {
    bool json = false;
    u32 extensions = EMFSRC_EXT_ALL;  // the richer objects asked for; none with --base-objects
    std::string file;
};

// Reads them into *args: the exit status when the command ends here (0 after printing its help,
// 2 after a usage error), nothing when it goes on.
std::optional<int> readArguments(const char* command, const char* help, int argc, char** argv, Arguments* args) {
    resetOptionScan();
    for (int c; (c = getopt_long(argc, argv, ":JBh", kOptions, nullptr)) != -1;) {
        if (c == 'J') {
            args->json = true;
        } else if (c == 'B') {
            args->extensions = 0;
        } else if (c == 'E') {
            if (!readEmfPlusOption(optarg, &args->extensions)) {
                return usageError(command, "--emfplus takes on or off", help, std::cerr);
            }
        } else if (c == 'h') {
            return writeStandardOutput(help) ? 0 : 1;
        } else {
            return optionError(command, c, argv, help, std::cerr);
        }
    }
    if (argc - optind != 1) {
        return usageError(command, argc - optind > 1 ? "one FILE at a time" : nullptr, help, std::cerr);
    }
    args->file = argv[optind];
    return std::nullopt;
}

// Reads the arguments of `emfsrc COMMAND` and opens standard output for it: true to go on,
// false with the exit status the command ends with (0 after printing its help).
bool startCommand(const char* command, const char* help, int argc, char** argv, Arguments* args, OutputFile* file,
                  int* status) {
    if (const std::optional<int> ended = readArguments(command, help, argc, argv, args)) {
        *status = *ended;
        return false;
    }
    std::string error;
    if (!file->openStandardOutput(&error)) {
        std::cerr << "emfsrc: " << error << "\n";
        *status = 1;
        return false;
    }
    return true;
}

// Writes a finished stdout file; the status a command ends with.
int finishOutput(OutputFile& out, int status) {
    std::string error;
    if (!out.commit(&error)) {
        std::cerr << "emfsrc: " << error << "\n";
        return 1;
    }
    return status;
}

}  // namespace

bool writeStandardOutput(const char* text) {
    OutputFile out;
    std::string error;
    if (out.openStandardOutput(&error)) {
        out.stream() << text;
        if (out.commit(&error)) return true;
    }
    std::cerr << "emfsrc: " << error << "\n";
    return false;
}

namespace {

// Walks the one FILE of info or dump into its document on standard output.
int runDocument(const char* command, const char* help, DocumentFormat text, DocumentFormat json, int argc,
                char** argv) {
    Arguments args;
    OutputFile file;
    int status = 0;
    if (!startCommand(command, help, argc, argv, &args, &file, &status)) return status;
    StandaloneHost host;
    std::size_t bound = 0;
    std::unique_ptr<Reader> reader = openForCommand(host, args.file, args.extensions, std::cerr, &bound);
    if (!reader) return kExitFailed;
    const ConversionReport report =
        convertReader(*reader, bound, args.json ? json : text, inputName(args.file), false, file.stream());
    reportWalk(args.file, report.counts, std::cerr);
    return finishOutput(file, walkStatus(report.counts));
}

}  // namespace

int runInfo(int argc, char** argv) {
    return runDocument("info", kInfoHelp, DocumentFormat::InfoText, DocumentFormat::InfoJson, argc, argv);
}

int runDump(int argc, char** argv) {
    return runDocument("dump", kDumpHelp, DocumentFormat::DumpText, DocumentFormat::DumpJson, argc, argv);
}

}  // namespace emfsrc
