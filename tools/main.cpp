// The emfsrc command: info, dump, svg, png and pdf.
#include <getopt.h>
#include <iostream>
#include <string>

#include "canvas/library_suppressions.h"
#include "tools/commands.h"
#include "tools/temporary_files.h"

namespace {

// The layout follows what help2man reads: the "Usage:" line becomes the man page's synopsis,
// "Options:" starts its OPTIONS section, and the lines after the version line its COPYRIGHT.
const char kUsage[] =
    "Usage: emfsrc [--help] [--version] COMMAND [options] FILE...\n"
    "Describes Windows Enhanced Metafiles (EMF), lists their graphic objects and converts\n"
    "them to SVG, PNG and PDF.\n"
    "\n"
    "Commands:\n"
    "  info [--json] FILE          page frame, page size, objects per type, records not drawn\n"
    "  dump [--json] FILE          every graphic object with its fields, one per line\n"
    "  svg [-o OUT] FILE           convert to SVG (standard output without -o)\n"
    "  svg -d DIR [-j N] FILE...   convert several files into DIR, N at a time\n"
    "  png [--dpi N] -o OUT FILE   paint into a PNG image (96 pixels an inch by default)\n"
    "  pdf -o OUT FILE             paint onto a PDF page; png and pdf take -d as svg does\n"
    "FILE '-' reads standard input; -o - writes standard output; -- ends the options.\n"
    "Run `emfsrc COMMAND --help` for a command's options.\n"
    "Exit status: 0 success, 1 a file failed, 2 a usage error, 3 converted, but part of the\n"
    "picture is missing.\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version and the licence\n";

const char kUsageLine[] = "Usage: emfsrc [--help] [--version] COMMAND [options] FILE...\n";

const char kVersion[] =
    "emfsrc " EMFSRC_VERSION "\n"
    "Copyright 2026 The emfsrc developers.\n"
    "License: MIT, whose terms are in the file LICENSE that comes with emfsrc.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

const option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace


int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    emfsrc::removeTemporaryFilesOnSignal();
    opterr = 0;
    // "+": the options of the command itself end at the first word, the subcommand's name.
    for (int c; (c = getopt_long(argc, argv, "+hV", kOptions, nullptr)) != -1;) {
        if (c == 'h') return emfsrc::writeStandardOutput(kUsage) ? 0 : 1;
        if (c == 'V') return emfsrc::writeStandardOutput(kVersion) ? 0 : 1;
        std::cerr << "emfsrc: unknown option " << argv[optind - 1] << "\n" << kUsageLine;
        return 2;
    }
    if (optind >= argc) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string command = argv[optind];
    int subArgc = argc - optind;
    char** subArgv = argv + optind;
    if (command == "info") return emfsrc::runInfo(subArgc, subArgv);
    if (command == "dump") return emfsrc::runDump(subArgc, subArgv);
    if (command == "svg") return emfsrc::runSvg(subArgc, subArgv);
#ifdef EMFSRC_PAINTER_NAME
    // This build paints through a program of its own, which alone loads the painting libraries.
    if (command == "png" || command == "pdf") {
        return emfsrc::handOverToPainter(argv, command, EMFSRC_PAINTER_NAME, EMFSRC_PAINTER_FOLDER);
    }
#endif
    if (command == "png") return emfsrc::runPng(subArgc, subArgv);
    if (command == "pdf") return emfsrc::runPdf(subArgc, subArgv);
    if (command == "help") return emfsrc::writeStandardOutput(kUsage) ? 0 : 1;
    std::cerr << "emfsrc: unknown command " << command << "\n" << kUsageLine;
    return 2;
}
