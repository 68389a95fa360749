// `emfsrc svg`: converts a metafile to SVG, to a file or to standard output.
#include <memory>
#include <ostream>

#include "svg/reader_svg.h"
#include "tools/commands.h"
#include "tools/pending_file.h"
#include "tools/walk.h"

namespace emfsrc {

namespace {

const char kSvgHelp[] =
    "usage: emfsrc svg FILE [-o OUT.svg]\n"
    "Converts the metafile to an SVG 1.1 document. Without -o the document goes to standard\n"
    "output. With -o it is written beside OUT.svg first and moved into place only when the\n"
    "conversion succeeded, so a failed run never leaves a partial file behind.\n";

}  // namespace

int runSvg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string input, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            out << kSvgHelp;
            return 0;
        }
        if (args[i] == "-o") {
            if (i + 1 >= args.size()) {
                err << "emfsrc svg: -o needs a file name\n" << kSvgHelp;
                return 2;
            }
            output = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            err << "emfsrc svg: unknown option " << args[i] << "\n" << kSvgHelp;
            return 2;
        } else if (input.empty()) {
            input = args[i];
        } else {
            err << kSvgHelp;
            return 2;
        }
    }
    if (input.empty()) {
        err << kSvgHelp;
        return 2;
    }

    std::unique_ptr<PendingFile> pending;
    std::ostream* target = &out;
    if (!output.empty()) {
        pending = std::make_unique<PendingFile>(output);
        if (!pending->opened()) {
            err << "emfsrc: cannot write " << output << "\n";
            return 1;
        }
        target = &pending->stream();
    }

    bool opened = false, ok = false;
    {
        StandaloneHost host;
        std::unique_ptr<Reader> reader = openForCommand(host, input, err);
        opened = reader != nullptr;
        if (reader) {
            WalkCounts counts = writeSvg(*reader, *target, commandCallBound(input));
            reportWalk(input, counts, err);
            ok = counts.reachedEnd;
        }
    }
    if (pending) {
        // A failed write is reported even when the conversion failed too; a file that was not
        // moved into place is removed when pending goes.
        bool written = pending->close();
        if ((opened && !written) || (ok && !pending->moveIntoPlace())) {
            err << "emfsrc: cannot write " << output << "\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

}  // namespace emfsrc
