// `emfsrc svg`, `png` and `pdf`: convert metafiles to documents, one to a file or standard output,
// several into a folder.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "convert/conversion.h"
#include "tools/commands.h"
#include "tools/conversion_result.h"
#include "tools/name_list.h"
#include "tools/options.h"
#include "tools/output_file.h"
#include "tools/output_plan.h"
#include "tools/svg_batch.h"
#include "tools/walk.h"

namespace emfsrc {

namespace {

// The options every conversion command has, after its own; then the command's own closing lines.
#define EMFSRC_BATCH_OPTIONS(EXT)                                                                   \
    "  -o, --output=FILE    write to FILE; '-' or no -o writes standard output (one FILE only)\n"  \
    "  -d, --out-dir=DIR    write each FILE's document into DIR as NAME." EXT ", NAME being FILE's\n"  \
    "                       name without .emf (needed for several FILEs); DIR is made, with its\n" \
    "                       parents, when missing\n"                                               \
    "      --keep-paths     write each FILE's document at FILE's path below DIR (a/x.emf into\n"   \
    "                       DIR/a/x." EXT ", /p/y.emf into DIR/p/y." EXT "), making the folders; a path\n" \
    "                       with '..' is refused\n"                                                \
    "      --files-from=LIST\n"                                                                    \
    "                       convert the files LIST names too, after the FILEs, one a line\n"       \
    "                       (LIST '-': standard input); empty lines are left out\n"                \
    "  -0, --null           the names in LIST are ended by NUL bytes, not by line ends\n"          \
    "      --report=REPORT  write one JSON line per FILE to REPORT ('-': standard output, when\n"  \
    "                       the documents go elsewhere), in the order of the FILEs, as each is\n"  \
    "                       known: input, output, status, exitCode, milliseconds, notDrawn,\n"     \
    "                       failedRecords, endedEarly, and error when it failed\n"                 \
    "  -j, --jobs=N         convert N files at a time (default: the number of processors)\n"

#define EMFSRC_DRAWING_OPTIONS                                                                      \
    "  -q, --quiet          do not report records that were read but not drawn, nor progress\n"    \
    "  -B, --base-objects   draw from the base catalogue's objects only: a clip is then its\n"     \
    "                       bounding rectangle\n"                                                  \
    "      --emfplus=off    draw a file's GDI records, not its EMF+ records (on: the default)\n"   \
    "  -h, --help           this text\n"                                                           \
    "A regular output file is written beside its destination and moved into place only when\n"   \
    "the conversion succeeded; a device or FIFO is written directly, a symbolic link through.\n"  \
    "Exit status: 0 success, 1 a file failed (it cannot be opened, is not an EMF file, or its\n"  \
    "output could not be written), 2 a usage error, 3 converted, but part of the picture is\n"    \
    "missing: a file ended before its EMR_EOF record, or records could not be read. With\n"      \
    "several files: 1 when one failed, else 3 when one is missing part of its picture.\n"

const char kSvgHelp[] =
    "usage: emfsrc svg [options] FILE... (FILE '-' reads standard input)\n"
    "Converts each metafile to an SVG 1.1 document.\n"
    EMFSRC_BATCH_OPTIONS("svg")
    "  -z, --gzip           write gzip-compressed SVG (NAME.svgz); an output FILE ending in\n"
    "                       .svgz is compressed too; never to a terminal\n"
    EMFSRC_DRAWING_OPTIONS;

const char kPngHelp[] =
    "usage: emfsrc png [options] FILE... (FILE '-' reads standard input)\n"
    "Paints each metafile into a PNG image, by default the page's size at 96 pixels an inch.\n"
    EMFSRC_BATCH_OPTIONS("png")
    "      --dpi=N          N pixels an inch (1 to 10000; default 96)\n"
    "      --width=W        W pixels wide, as high as the page's aspect makes it\n"
    "      --height=H       H pixels high, as wide as the page's aspect makes it\n"
    "      --background=COLOUR\n"
    "                       what the picture is painted on: #rrggbb, or transparent (an\n"
    "                       alpha channel); default #ffffff\n"
    "      --bands=N        paint N bands of rows at once (1 to 8), each on a thread reading\n"
    "                       the file again; 1: whole; 0 (default): one a processor, up to 8,\n"
    "                       for a file of 4 MB or more (in a batch, the workers' share).\n"
    "A picture of more than 268435456 pixels, or 32767 on a side, is refused. PNG is not\n"
    "written to a terminal.\n"
    EMFSRC_DRAWING_OPTIONS;

const char kPdfHelp[] =
    "usage: emfsrc pdf [options] FILE... (FILE '-' reads standard input)\n"
    "Paints each metafile onto a PDF page of the page's size; text stays text.\n"
    EMFSRC_BATCH_OPTIONS("pdf")
    "PDF is not written to a terminal.\n"
    EMFSRC_DRAWING_OPTIONS;

// Each command's long options: the batch and drawing options, and its own.
#define EMFSRC_BATCH_LONG_OPTIONS                         \
    {"output", required_argument, nullptr, 'o'},          \
    {"out-dir", required_argument, nullptr, 'd'},         \
    {"jobs", required_argument, nullptr, 'j'},            \
    {"quiet", no_argument, nullptr, 'q'},                 \
    {"base-objects", no_argument, nullptr, 'B'},          \
    {"emfplus", required_argument, nullptr, 'E'},         \
    {"keep-paths", no_argument, nullptr, 'K'},            \
    {"files-from", required_argument, nullptr, 'F'},      \
    {"null", no_argument, nullptr, '0'},                  \
    {"report", required_argument, nullptr, 'R'},          \
    {"help", no_argument, nullptr, 'h'}

const option kSvgOptions[] = {
    EMFSRC_BATCH_LONG_OPTIONS,
    {"gzip", no_argument, nullptr, 'z'},
    {nullptr, 0, nullptr, 0},
};

const option kPngOptions[] = {
    EMFSRC_BATCH_LONG_OPTIONS,
    {"dpi", required_argument, nullptr, 'D'},
    {"width", required_argument, nullptr, 'W'},
    {"height", required_argument, nullptr, 'H'},
    {"background", required_argument, nullptr, 'G'},
    {"bands", required_argument, nullptr, 'N'},
    {nullptr, 0, nullptr, 0},
};

const option kPdfOptions[] = {
    EMFSRC_BATCH_LONG_OPTIONS,
    {nullptr, 0, nullptr, 0},
};

// What distinguishes one conversion command from another.
struct CommandKind {
    const char* name;
    const char* help;
    DocumentFormat format;
    const char* extension;  // of its documents in a folder
    const char* shortOptions;
    const option* longOptions;
};

constexpr CommandKind kSvgCommand{"svg", kSvgHelp, DocumentFormat::Svg, ".svg", ":o:d:j:zq0Bh", kSvgOptions};
constexpr CommandKind kPngCommand{"png", kPngHelp, DocumentFormat::Png, ".png", ":o:d:j:q0Bh", kPngOptions};
constexpr CommandKind kPdfCommand{"pdf", kPdfHelp, DocumentFormat::Pdf, ".pdf", ":o:d:j:q0Bh", kPdfOptions};

struct Settings {
    DocumentFormat format = DocumentFormat::Svg;
    canvas::CanvasOptions canvas;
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

// Writes "emfsrc: <reason>" to err and keeps the reason as what the conversion failed of.
void failWith(ConversionResult* result, const std::string& reason, std::ostream& err) {
    err << "emfsrc: " << reason << "\n";
    result->status = kExitFailed;
    result->error = reason;
}

// Readers for the bands of a PNG painted in bands: the file opened again, one reader for each
// band, on hosts kept in `hosts`; none for any other document. Standard input, or a pipe, is
// read once and painted whole.
canvas::ReaderOpener bandReaders(const std::string& input, const Settings& settings, std::list<StandaloneHost>& hosts) {
    if (settings.format != DocumentFormat::Png || settings.canvas.bands == 1 || input == "-") return {};
    struct stat info {};
    if (::stat(input.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return [&hosts, input, extensions = settings.extensions]() {
        std::unique_ptr<Reader> reader = Reader::openFile(hosts.emplace_back(), input, nullptr);
        if (reader && extensions) reader->extend(extensions);
        return reader;
    };
}

// Converts input to output ("-": standard output) into *result; messages go to err, one line each.
void convertInto(const std::string& input, const std::string& output, const Settings& settings, std::ostream& err,
                 ConversionResult* result) {
    if (input != "-" && output != "-" && sameFile(input, output)) {
        return failWith(result, input + ": the output " + output + " is the input file", err);
    }
    StandaloneHost host;
    std::list<StandaloneHost> bandHosts;  // a PNG's other bands' hosts, kept past their readers
    std::size_t bound = 0;
    std::ostringstream opening;
    std::unique_ptr<Reader> reader = openForCommand(host, input, settings.extensions, opening, &bound);
    if (!reader) {
        // One line, "emfsrc: <reason>\n".
        const std::string said = opening.str();
        const std::size_t from = said.rfind("emfsrc: ", 0) == 0 ? 8 : 0;
        return failWith(result, said.substr(from, said.find_last_not_of('\n') + 1 - from), err);
    }
    OutputFile file;
    std::string error;
    // One file converted alone is written on a thread of its own, beside the walk's and the
    // document's: the writes (and deflating) cost about a fifth of a large document's time.
    const OutputOptions options{.gzip = settings.gzip || output.ends_with(".svgz"),
                                .newFileMode = settings.newFileMode,
                                .background = settings.overlapWriting};
    if (!file.open(output, options, &error)) return failWith(result, error, err);
    ConversionReport report;
    try {
        report = convertReader(*reader, bound, settings.format, inputName(input), settings.overlapWriting, file.stream(),
                               settings.canvas, bandReaders(input, settings, bandHosts));
    } catch (const canvas::CanvasError& e) {
        return failWith(result, inputName(input) + ": " + e.what(), err);
    }
    result->counts = report.counts;
    result->notDrawn = report.notDrawn;
    reportWalk(input, result->counts, err);
    if (!settings.quiet) {
        const std::string undrawn = recordSummary(result->notDrawn, "not drawn");
        if (!undrawn.empty()) err << "emfsrc: " << inputName(input) << ": " << undrawn << "\n";
    }
    result->status = walkStatus(result->counts);
    if (report.leftOut > 0) {
        err << "emfsrc: " << inputName(input) << ": " << leftOutMessage(report.leftOut) << "\n";
        if (result->status == kExitSuccess) result->status = kExitPartial;
    }
    // A walk that fell short leaves no file: the temporary one goes with `file`. reportWalk has
    // said so.
    if (result->status == kExitFailed) {
        result->error = inputName(input) + ": the walk did not reach the end";
        return;
    }
    if (!file.commit(&error)) failWith(result, error, err);
}

// convertInto, timed.
ConversionResult convertFile(const std::string& input, const std::string& output, const Settings& settings,
                             std::ostream& err) {
    const auto start = std::chrono::steady_clock::now();
    ConversionResult result;
    convertInto(input, output, settings, err, &result);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    result.milliseconds = static_cast<std::uint64_t>(took.count());
    return result;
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
    std::vector<std::string> inputs;  // the FILEs, then the names of each LIST
    std::string output;  // the one input's output ("-": standard output), without --out-dir
    std::string folder;  // --out-dir, or empty
    std::string report;  // --report, or empty
    bool keepPaths = false;
    unsigned workers = defaultWorkers();
    Settings settings;
};

// Reads the options and files of `emfsrc svg` into *request: the exit status when the command
// ends here (0 after printing its help, 2 after a usage error, 1 when a list cannot be read),
// nothing when it goes on.
std::optional<int> readRequest(const CommandKind& kind, int argc, char** argv, Request* request) {
    bool haveOutput = false, haveFolder = false, haveReport = false, nulSeparated = false;
    std::vector<std::string> lists;
    resetOptionScan();
    bool haveWidth = false, haveHeight = false, haveDpi = false;
    for (int c; (c = getopt_long(argc, argv, kind.shortOptions, kind.longOptions, nullptr)) != -1;) {
        switch (c) {
        case 'o': request->output = optarg; haveOutput = true; break;
        case 'd': request->folder = optarg; haveFolder = true; break;
        case 'j': {
            char* end = nullptr;
            errno = 0;
            const unsigned long n = std::strtoul(optarg, &end, 10);
            if (errno || !*optarg || *end || optarg[0] == '-' || n < 1 || n > 1024) {
                return usageError(kind.name, "-j needs a number from 1 to 1024", kind.help, std::cerr);
            }
            request->workers = static_cast<unsigned>(n);
            break;
        }
        case 'z': request->settings.gzip = true; break;
        case 'q': request->settings.quiet = true; break;
        case 'B': request->settings.extensions = 0; break;
        case 'E':
            if (!readEmfPlusOption(optarg, &request->settings.extensions)) {
                return usageError(kind.name, "--emfplus takes on or off", kind.help, std::cerr);
            }
            break;
        case 'K': request->keepPaths = true; break;
        case 'F': lists.push_back(optarg); break;
        case '0': nulSeparated = true; break;
        case 'R': request->report = optarg; haveReport = true; break;
        case 'D':
            if (!readDpi(optarg, &request->settings.canvas.dpi)) {
                return usageError(kind.name, "--dpi needs a number from 1 to 10000", kind.help, std::cerr);
            }
            haveDpi = true;
            break;
        case 'W':
        case 'H':
            if (!readPixels(optarg, c == 'W' ? &request->settings.canvas.width : &request->settings.canvas.height)) {
                return usageError(kind.name, c == 'W' ? "--width needs a number of pixels from 1 to 32767"
                                                      : "--height needs a number of pixels from 1 to 32767",
                                  kind.help, std::cerr);
            }
            (c == 'W' ? haveWidth : haveHeight) = true;
            break;
        case 'G':
            if (!readBackground(optarg, &request->settings.canvas)) {
                return usageError(kind.name, "--background takes #rrggbb or transparent", kind.help, std::cerr);
            }
            break;
        case 'N': {
            unsigned long n = 0;
            if (!readWholeNumber(optarg, 0, canvas::kMostBands, &n)) {
                return usageError(kind.name, "--bands needs a number from 0 to 8", kind.help, std::cerr);
            }
            request->settings.canvas.bands = static_cast<unsigned>(n);
            break;
        }
        case 'h': return writeStandardOutput(kind.help) ? 0 : 1;
        default: return optionError(kind.name, c, argv, kind.help, std::cerr);
        }
    }
    if (haveWidth + haveHeight + haveDpi > 1) {
        return usageError(kind.name, "--dpi, --width and --height exclude each other", kind.help, std::cerr);
    }
    request->settings.format = kind.format;
    request->inputs.assign(argv + optind, argv + argc);
    std::vector<std::string>& inputs = request->inputs;
    if (inputs.empty() && lists.empty()) return usageError(kind.name, nullptr, kind.help, std::cerr);
    if (haveOutput && haveFolder) return usageError(kind.name, "-o and --out-dir exclude each other", kind.help, std::cerr);
    if (haveOutput && request->output.empty()) return usageError(kind.name, "-o needs a file name", kind.help, std::cerr);
    if (haveFolder && request->folder.empty()) return usageError(kind.name, "--out-dir needs a folder", kind.help, std::cerr);
    if (haveReport && request->report.empty()) return usageError(kind.name, "--report needs a file name", kind.help, std::cerr);
    if (request->keepPaths && !haveFolder) return usageError(kind.name, "--keep-paths needs --out-dir", kind.help, std::cerr);
    if (nulSeparated && lists.empty()) return usageError(kind.name, "-0 needs --files-from", kind.help, std::cerr);
    for (const std::string& list : lists) {
        if (list.empty()) return usageError(kind.name, "--files-from needs a file name", kind.help, std::cerr);
    }
    if (!haveFolder && !haveOutput) request->output = "-";
    const bool documentsToStdout = !haveFolder && request->output == "-";
    if (documentsToStdout && request->report == "-") {
        return usageError(kind.name, "--report - needs the documents written elsewhere (-o FILE or --out-dir)", kind.help,
                          std::cerr);
    }
    if (documentsToStdout && request->settings.gzip && ::isatty(STDOUT_FILENO) == 1) {
        return usageError(kind.name, "-z does not write compressed output to a terminal", kind.help, std::cerr);
    }
    if (documentsToStdout && kind.format != DocumentFormat::Svg && ::isatty(STDOUT_FILENO) == 1) {
        const std::string reason = std::string(kind.name) + " does not write to a terminal: give -o FILE";
        return usageError(kind.name, reason.c_str(), kind.help, std::cerr);
    }
    // Standard input is read once, as a list or as a file; a name "-" in a list is standard
    // input too. The lists are checked before one is read, which may wait for a terminal.
    auto readsStdinTwice = [&] {
        std::size_t readers = 0;
        for (const std::string& list : lists) readers += list == "-";
        for (const std::string& in : inputs) readers += in == "-";
        return readers > 1;
    };
    if (readsStdinTwice()) return usageError(kind.name, "standard input can be read only once", kind.help, std::cerr);
    for (const std::string& list : lists) {
        std::string error;
        if (!readNameList(list, nulSeparated ? '\0' : '\n', &inputs, &error)) {
            std::cerr << "emfsrc: " << error << "\n";
            return kExitFailed;
        }
    }
    if (readsStdinTwice()) return usageError(kind.name, "standard input can be read only once", kind.help, std::cerr);
    if (!haveFolder && inputs.size() > 1) return usageError(kind.name, "several FILEs need --out-dir", kind.help, std::cerr);
    return std::nullopt;
}

// The report of --report, open from before the first conversion to after the last.
class Report {
public:
    // Opens it, or says why it cannot on standard error: the exit status to end with then.
    std::optional<int> open(const CommandKind& kind, const std::string& path, const Settings& settings,
                            const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
        if (path.empty()) return std::nullopt;
        if (const std::string clash = reportClash(path, inputs, outputs); !clash.empty()) {
            const std::string reason = "the report " + path + " would overwrite " + clash;
            return usageError(kind.name, reason.c_str(), kind.help, std::cerr);
        }
        std::string error;
        file_ = std::make_unique<OutputFile>();
        if (!file_->open(path, {.gzip = false, .newFileMode = settings.newFileMode}, &error)) {
            std::cerr << "emfsrc: " << error << "\n";
            return kExitFailed;
        }
        return std::nullopt;
    }
    // Writes the line of one input and hands it on at once, so that a pipe reading the report
    // has it as soon as it is known.
    void add(const std::string& input, const std::string& output, const ConversionResult& result) {
        if (!file_) return;
        file_->stream() << reportLine(input, output, result);
        file_->stream().flush();
    }
    // The status the command ends with, given the conversions': kExitFailed when the report
    // could not be written.
    int close(int status) {
        std::string error;
        if (!file_ || file_->commit(&error)) return status;
        std::cerr << "emfsrc: " << error << "\n";
        return kExitFailed;
    }

private:
    std::unique_ptr<OutputFile> file_;
};

int runConversion(const CommandKind& kind, int argc, char** argv) {
    Request request;
    if (const std::optional<int> status = readRequest(kind, argc, argv, &request)) return *status;
    const std::vector<std::string>& inputs = request.inputs;
    Settings& settings = request.settings;
    settings.newFileMode = OutputFile::newFileMode();
    growArenasInLargeSteps();
    Report report;

    if (request.folder.empty()) {
        // A list may name no file at all: then there is nothing to do, and the report is empty.
        const std::vector<std::string> outputs(inputs.size(), request.output);
        if (const std::optional<int> ended = report.open(kind, request.report, settings, inputs, outputs)) return *ended;
        if (inputs.empty()) return report.close(kExitSuccess);
        settings.overlapWriting = true;
        const ConversionResult result = convertFile(inputs[0], request.output, settings, std::cerr);
        report.add(inputs[0], request.output, result);
        return report.close(result.status);
    }

    // The workers share the processors: each paints a large PNG in bands on its share of them.
    const std::size_t workers = std::max<std::size_t>(1, std::min<std::size_t>(request.workers, inputs.size()));
    settings.canvas.processors = static_cast<unsigned>(std::max<std::size_t>(1, defaultWorkers() / workers));
    const OutputPlan plan = planOutputs(inputs, request.folder, {.extension = settings.gzip ? ".svgz" : kind.extension, .keepPaths = request.keepPaths});
    if (const std::optional<int> ended = report.open(kind, request.report, settings, inputs, plan.outputs)) return *ended;
    auto convert = [&](std::size_t i, std::ostream& err) {
        if (!plan.refusals[i].empty()) {
            ConversionResult refused;
            failWith(&refused, inputName(inputs[i]) + ": " + plan.refusals[i], err);
            return refused;
        }
        return convertFile(inputs[i], plan.outputs[i], settings, err);
    };
    auto heard = [&](std::size_t i, const ConversionResult& result) { report.add(inputs[i], plan.outputs[i], result); };
    return report.close(runBatch(inputs, plan.sizes, request.workers, !settings.quiet, convert, heard));
}

}  // namespace

int runSvg(int argc, char** argv) {
    return runConversion(kSvgCommand, argc, argv);
}

int runPng(int argc, char** argv) {
    return runConversion(kPngCommand, argc, argv);
}

int runPdf(int argc, char** argv) {
    return runConversion(kPdfCommand, argc, argv);
}

}  // namespace emfsrc
