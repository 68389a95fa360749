// `emfsrc info` and `emfsrc dump`.
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dump/object_text.h"
#include "dump/text_decoding.h"
#include "standalone/host.h"
#include "tools/commands.h"
#include "tools/json_string.h"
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

std::string formatDouble(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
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

int runInfo(int argc, char** argv) {
    Arguments args;
    OutputFile file;
    int status = 0;
    if (!startCommand("info", kInfoHelp, argc, argv, &args, &file, &status)) return status;
    std::ostream& out = file.stream();
    SourceParams page{};
    std::map<std::string, std::size_t> counts;
    // By name: the types of one name (those of other types) counted together.
    std::vector<std::pair<std::string, std::size_t>> undrawn;
    WalkResult result = walkFile(
        args.file, args.extensions, std::cerr, [&](const SourceParams& p) { page = p; },
        [&](const GraphicObject* o) { ++counts[objectTypeName(objectType(o))]; },
        [&](const Reader& reader) { undrawn = countsByName(undrawnRecordTypes(reader)); });
    if (!result.opened) return kExitFailed;
    const Rect& f = page.pageFrame;
    if (args.json) {
        out << "{\"file\": " << jsonString(inputName(args.file)) << ", \"pageFrame\": {\"left\": " << f.left
            << ", \"top\": " << f.top << ", \"right\": " << f.right << ", \"bottom\": " << f.bottom << "}"
            << ", \"pageSize\": {\"widthInches\": " << formatDouble(page.pageWidthInches)
            << ", \"heightInches\": " << formatDouble(page.pageHeightInches)
            << ", \"widthMillimetres\": " << formatDouble(page.pageWidthInches * 25.4)
            << ", \"heightMillimetres\": " << formatDouble(page.pageHeightInches * 25.4) << "}, \"objects\": {";
        const char* sep = "";
        for (auto& [name, n] : counts) {
            out << sep << "\"" << name << "\": " << n;
            sep = ", ";
        }
        out << "}, \"failedRecords\": " << result.failedRecords << ", \"notDrawn\": {";
        sep = "";
        for (const auto& [name, n] : undrawn) {
            out << sep << jsonString(name) << ": " << n;
            sep = ", ";
        }
        out << "}, \"endedBeforeEof\": " << (result.endedBeforeEof ? "true" : "false")
            << ", \"recordsRead\": " << result.recordsRead;
        out << ", \"reachedEnd\": " << (result.reachedEnd ? "true" : "false") << "}\n";
    } else {
        out << "file: " << validUtf8(inputName(args.file)) << "\n";
        out << "page frame: " << f.left << " " << f.top << " " << f.right << " " << f.bottom << "\n";
        out << "page size: " << formatDouble(page.pageWidthInches) << " x " << formatDouble(page.pageHeightInches)
            << " in, " << formatDouble(page.pageWidthInches * 25.4) << " x "
            << formatDouble(page.pageHeightInches * 25.4) << " mm\n";
        out << "objects:\n";
        for (auto& [name, n] : counts) out << "  " << name << " " << n << "\n";
        out << "failed records: " << result.failedRecords << "\n";
        out << "records not drawn:" << (undrawn.empty() ? " none" : "") << "\n";
        for (const auto& [name, n] : undrawn) out << "  " << name << " " << n << "\n";
        if (result.endedBeforeEof) {
            out << "ends before the end-of-file record, after " << result.recordsRead << " records\n";
        }
    }
    return finishOutput(file, result.status);
}

int runDump(int argc, char** argv) {
    Arguments args;
    OutputFile file;
    int status = 0;
    if (!startCommand("dump", kDumpHelp, argc, argv, &args, &file, &status)) return status;
    WalkResult result = walkFile(
        args.file, args.extensions, std::cerr, [](const SourceParams&) {},
        [&](const GraphicObject* o) { file.stream() << describeObject(o, args.json) << "\n"; });
    if (!result.opened) return kExitFailed;
    return finishOutput(file, result.status);
}

}  // namespace emfsrc
