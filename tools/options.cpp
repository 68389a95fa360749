// What the subcommands share in reading their options with getopt_long.
#include "tools/options.h"

#include <cerrno>
#include <cstdlib>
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

// The scanner's position is global and main has already moved it along the full argv, so this
// comes before a subcommand's first getopt_long call.
void resetOptionScan() {
    // 0 makes the GNU scanner start over, also on its internal state.
    optind = 0;
    // Silences getopt_long's own messages; optionError words them instead.
    opterr = 0;
}

int usageError(const char* command, const char* reason, const char* help, std::ostream& err) {
    if (reason) err << "emfsrc " << command << ": " << reason << "\n";
    const char* end = std::strchr(help, '\n');
    err << std::string(help, end ? static_cast<std::size_t>(end - help) : std::strlen(help)) << "\n";
    return 2;
}

// Call it right after the getopt_long that failed: it reads optind and optopt, which the next call
// overwrites.
int optionError(const char* command, int result, char** argv, const char* help, std::ostream& err) {
    // The option as it was given: "--name" without its value, or "-x" out of a cluster.
    std::string given = argv[optind - 1];
    if (given.rfind("--", 0) == 0) {
        // "--json=1" is reported as "--json"; without a '=' the whole word stays.
        given = given.substr(0, given.find('='));
    } else if (optopt) {
        given = std::string("-") + static_cast<char>(optopt);
    }
    // A ':' result needs an option string that starts with ':'. A bare "--emfplus" at the end then
    // reads "--emfplus needs a value".
    const std::string reason = result == ':' ? given + " needs " + valueOf(optopt) : "unknown option " + given;
    return usageError(command, reason.c_str(), help, err);
}

bool readEmfPlusOption(const char* value, u32* extensions) {
    const std::string v = value ? value : "";
    if (v == "off") {
        *extensions &= ~u32{EMFSRC_EXT_EMFPLUS};
        return true;
    }
    // Any other word, and a null value read as empty, fails with *extensions unchanged.
    return v == "on";
}

bool readDpi(const char* value, double* dpi) {
    char* end = nullptr;
    errno = 0;
    const double n = std::strtod(value, &end);
    // The range test is negated so that "nan", which strtod accepts, fails too: its comparisons
    // are both false. *end catches trailing text as in "96x".
    if (errno || end == value || *end || !(n >= canvas::kMinDpi && n <= canvas::kMaxDpi)) return false;
    *dpi = n;
    return true;
}

bool readWholeNumber(const char* value, unsigned long least, unsigned long most, unsigned long* number) {
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(value, &end, 10);
    // Signs are refused by hand because strtoul takes them and would wrap "-1" round to the
    // largest value.
    if (errno || !*value || *end || value[0] == '-' || value[0] == '+' || n < least || n > most) return false;
    *number = n;
    return true;
}

bool readPixels(const char* value, std::uint32_t* pixels) {
    unsigned long n = 0;
    // The upper bound is what lets the cast below keep the number whole.
    if (!readWholeNumber(value, 1, canvas::kMaxCanvasSide, &n)) return false;
    *pixels = static_cast<std::uint32_t>(n);
    return true;
}

bool readBackground(const char* value, canvas::CanvasOptions* options) {
    const std::string v = value;
    if (v == "transparent" || v == "none") {
        options->transparent = true;
        return true;
    }
    // Six digits whichever form was given: "#f80" doubles each digit into "ff8800".
    std::string hex;
    if (v == "white") hex = "ffffff";
    else if (v == "black") hex = "000000";
    else if (v.size() == 7 && v[0] == '#') hex = v.substr(1);
    else if (v.size() == 4 && v[0] == '#') hex = {v[1], v[1], v[2], v[2], v[3], v[3]};
    else return false;
    // strtoul would stop quietly at a bad digit, so the digits are checked first.
    if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    const unsigned long rgb = std::strtoul(hex.c_str(), nullptr, 16);
    // A colour given after "transparent" takes its place.
    options->transparent = false;
    // For ff8000 the shifts leave ff, ff80 and ff8000, and each cast keeps the low byte: ff, 80,
    // 00.
    options->background = Rgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                              static_cast<std::uint8_t>(rgb)};
    return true;
}

}  // namespace emfsrc
