// The emfsrc command: info, dump and svg.
#include <iostream>
#include <string>
#include <vector>

#include "tools/commands.h"

namespace {

const char kUsage[] =
    "usage: emfsrc COMMAND FILE [options]\n"
    "commands:\n"
    "  info FILE              page frame, page size and objects per type\n"
    "  dump FILE [--json]     every graphic object with its fields, one per line\n"
    "  svg FILE [-o OUT.svg]  convert to SVG (standard output without -o)\n"
    "Run `emfsrc COMMAND --help` for a command's options.\n";

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    int status = 2;
    if (command == "info") {
        status = emfsrc::runInfo(args, std::cout, std::cerr);
    } else if (command == "dump") {
        status = emfsrc::runDump(args, std::cout, std::cerr);
    } else if (command == "svg") {
        status = emfsrc::runSvg(args, std::cout, std::cerr);
    } else {
        std::cerr << "emfsrc: unknown command " << command << "\n" << kUsage;
    }
    std::cout.flush();
    return status;
}
