// What the subcommands share in reading their options with getopt_long.
#include "tools/options.h"

#include <cstring>
#include <ostream>
#include <string>

namespace emfsrc {

namespace {

// What each option's value is, by its short name; every subcommand uses the same letters.
const char* valueOf(int option) {
    switch (option) {
    case 'o':
    case 'F':
    case 'R': return "a file name";
    case 'd': return "a folder";
    case 'j': return "a number";
    default: return "a value";
    }
}

}  // namespace

void resetOptionScan() {
    // 0 makes the GNU scanner start over, also on its internal state.
    optind = 0;
    opterr = 0;
}

int usageError(const char* command, const char* reason, const char* help, std::ostream& err) {
    if (reason) err << "emfsrc " << command << ": " << reason << "\n";
    const char* end = std::strchr(help, '\n');
    err << std::string(help, end ? static_cast<std::size_t>(end - help) : std::strlen(help)) << "\n";
    return 2;
}

int optionError(const char* command, int result, char** argv, const char* help, std::ostream& err) {
    // The option as it was given: "--name" without its value, or "-x" out of a cluster.
    std::string given = argv[optind - 1];
    if (given.rfind("--", 0) == 0) {
        given = given.substr(0, given.find('='));
    } else if (optopt) {
        given = std::string("-") + static_cast<char>(optopt);
    }
    const std::string reason = result == ':' ? given + " needs " + valueOf(optopt) : "unknown option " + given;
    return usageError(command, reason.c_str(), help, err);
}

bool readEmfPlusOption(const char* value, u32* extensions) {
    const std::string v = value ? value : "";
    if (v == "off") {
        *extensions &= ~u32{EMFSRC_EXT_EMFPLUS};
        return true;
    }
    return v == "on";
}

}  // namespace emfsrc
