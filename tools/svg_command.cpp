// `emfsrc svg`: converts metafiles to SVG, one to a file or standard output, several into a folder.
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "convert/conversion.h"
#include "tools/commands.h"
#include "tools/options.h"
#include "tools/output_file.h"
#include "tools/output_plan.h"
#include "tools/svg_batch.h"
#include "tools/walk.h"

namespace emfsrc {

namespace {

const char kSvgHelp[] =
    "usage: emfsrc svg [options] FILE... (FILE '-' reads standard input)\n"
    "Converts each metafile to an SVG 1.1 document.\n"
    "  -o, --output=FILE    write to FILE; '-' or no -o writes standard output (one FILE only)\n"
    "  -d, --out-dir=DIR    write each FILE's document into DIR as NAME.svg, NAME being FILE's\n"
    "                       name without .emf (needed for several FILEs)\n"
    "  -j, --jobs=N         convert N files at a time (default: the number of processors)\n"
    "  -z, --gzip           write gzip-compressed SVG (NAME.svgz); an output FILE ending in\n"
    "                       .svgz is compressed too\n"
    "  -q, --quiet          do not report records that were read but not drawn, nor progress\n"
    "  -B, --base-objects   draw from the base catalogue's objects only: a clip is then its\n"
    "                       bounding rectangle\n"
    "      --emfplus=off    draw a file's GDI records, not its EMF+ records (on: the default)\n"
    "  -h, --help           this text\n"
    "A regular output file is written beside its destination and moved into place only when\n"
    "the conversion succeeded; a device or FIFO is written directly, a symbolic link through.\n"
    "Exit status: 0 success, 1 a file failed, 2 a usage error.\n";

const option kOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"out-dir", required_argument, nullptr, 'd'},
    {"jobs", required_argument, nullptr, 'j'},
    {"gzip", no_argument, nullptr, 'z'},
    {"quiet", no_argument, nullptr, 'q'},
    {"base-objects", no_argument, nullptr, 'B'},
    {"emfplus", required_argument, nullptr, 'E'},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

struct Settings {
    bool gzip = false;
    bool quiet = false;
    // One file on its own is written on a second thread while it is read; the workers of a
    // batch already keep the processors busy and convert each file on one thread.
    bool overlapWriting = false;
    mode_t newFileMode = 0;  // the permission bits of an output file that is new
    u32 extensions = EMFSRC_EXT_ALL;  // the richer objects asked for; none with --base-objects
};

// Whether two paths name one existing file.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Converts input to output ("-": standard output); messages go to err, one line each.
bool convertFile(const std::string& input, const std::string& output, const Settings& settings, std::ostream& err) {
    if (input != "-" && output != "-" && sameFile(input, output)) {
        err << "emfsrc: " << input << ": the output " << output << " is the input file\n";
        return false;
    }
    StandaloneHost host;
    std::size_t bound = 0;
    std::unique_ptr<Reader> reader = openForCommand(host, input, settings.extensions, err, &bound);
    if (!reader) return false;
    OutputFile file;
    std::string error;
    const OutputOptions options{.gzip = settings.gzip || output.ends_with(".svgz"),
                                .newFileMode = settings.newFileMode};
    if (!file.open(output, options, &error)) {
        err << "emfsrc: " << error << "\n";
        return false;
    }
    const WalkCounts counts =
        convertReader(*reader, bound, DocumentFormat::Svg, inputName(input), settings.overlapWriting, file.stream())
            .counts;
    reportWalk(input, counts, err);
    if (!settings.quiet) {
        const std::string undrawn = undrawnSummary(*reader);
        if (!undrawn.empty()) err << "emfsrc: " << inputName(input) << ": " << undrawn << "\n";
    }
    // A walk that fell short leaves no file: the temporary one goes with `file`.
    if (!counts.reachedEnd) return false;
    if (!file.commit(&error)) {
        err << "emfsrc: " << error << "\n";
        return false;
    }
    return true;
}

unsigned defaultWorkers() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

// Every image of a document takes a deflate state and row buffers of some hundreds of KB and
// gives them back when it is written. By default malloc keeps only 128 KB free at the top of
// an arena, so the heap shrinks after each image and grows again for the next, faulting in
// fresh pages each time (an eighth of the time of a file of 63 images). Keeping 4 MB there makes
// that rare. In a batch it also spares the workers, who share one address space, most of the
// calls that change it: each takes the process's memory-map lock, and a shrink flushes the TLB
// of every processor running a worker. The pages are only touched as they are used, so the
// peak memory grows by little (24.8 to 26.1 MB over the corpus with 15 workers).
void growArenasInLargeSteps() {
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, 4 << 20);
#endif
}

// What `emfsrc svg` was asked to do.
struct Request {
    std::vector<std::string> inputs;
    std::string output;  // the one input's output ("-": standard output), without --out-dir
    std::string folder;  // --out-dir, or empty
    unsigned workers = defaultWorkers();
    Settings settings;
};

// Reads the options and files of `emfsrc svg` into *request: the exit status when the command
// ends here (0 after printing its help, 2 after a usage error), nothing when it goes on.
std::optional<int> readRequest(int argc, char** argv, Request* request) {
    bool haveOutput = false, haveFolder = false;
    resetOptionScan();
    for (int c; (c = getopt_long(argc, argv, ":o:d:j:zqBh", kOptions, nullptr)) != -1;) {
        switch (c) {
        case 'o': request->output = optarg; haveOutput = true; break;
        case 'd': request->folder = optarg; haveFolder = true; break;
        case 'j': {
            char* end = nullptr;
            errno = 0;
            const unsigned long n = std::strtoul(optarg, &end, 10);
            if (errno || !*optarg || *end || optarg[0] == '-' || n < 1 || n > 1024) {
                return usageError("svg", "-j needs a number from 1 to 1024", kSvgHelp, std::cerr);
            }
            request->workers = static_cast<unsigned>(n);
            break;
        }
        case 'z': request->settings.gzip = true; break;
        case 'q': request->settings.quiet = true; break;
        case 'B': request->settings.extensions = 0; break;
        case 'E':
            if (!readEmfPlusOption(optarg, &request->settings.extensions)) {
                return usageError("svg", "--emfplus takes on or off", kSvgHelp, std::cerr);
            }
            break;
        case 'h': return writeStandardOutput(kSvgHelp) ? 0 : 1;
        default: return optionError("svg", c, argv, kSvgHelp, std::cerr);
        }
    }
    request->inputs.assign(argv + optind, argv + argc);
    const std::vector<std::string>& inputs = request->inputs;
    if (inputs.empty()) return usageError("svg", nullptr, kSvgHelp, std::cerr);
    if (haveOutput && haveFolder) return usageError("svg", "-o and --out-dir exclude each other", kSvgHelp, std::cerr);
    if (haveOutput && request->output.empty()) return usageError("svg", "-o needs a file name", kSvgHelp, std::cerr);
    if (haveFolder && request->folder.empty()) return usageError("svg", "--out-dir needs a folder", kSvgHelp, std::cerr);
    std::size_t fromStdin = 0;
    for (auto& in : inputs) fromStdin += in == "-";
    if (fromStdin > 1) return usageError("svg", "standard input can be read only once", kSvgHelp, std::cerr);
    if (!haveFolder && inputs.size() > 1) return usageError("svg", "several FILEs need --out-dir", kSvgHelp, std::cerr);
    if (!haveFolder && !haveOutput) request->output = "-";
    return std::nullopt;
}

}  // namespace

int runSvg(int argc, char** argv) {
    Request request;
    if (const std::optional<int> status = readRequest(argc, argv, &request)) return *status;
    const std::vector<std::string>& inputs = request.inputs;
    Settings& settings = request.settings;
    settings.newFileMode = OutputFile::newFileMode();
    growArenasInLargeSteps();

    if (request.folder.empty()) {
        settings.overlapWriting = true;
        return convertFile(inputs[0], request.output, settings, std::cerr) ? 0 : 1;
    }

    const OutputPlan plan = planOutputs(inputs, request.folder, settings.gzip);
    auto convert = [&](std::size_t i, std::ostream& err) {
        if (!plan.clashes[i].empty()) {
            err << "emfsrc: " << inputName(inputs[i]) << ": the output " << plan.outputs[i] << " would overwrite "
                << plan.clashes[i] << "\n";
            return false;
        }
        return convertFile(inputs[i], plan.outputs[i], settings, err);
    };
    const std::size_t failures = runBatch(inputs, plan.sizes, request.workers, !settings.quiet, convert);
    return failures == 0 ? 0 : 1;
}

}  // namespace emfsrc
