// `emfsrc info` and `emfsrc dump`.
#include <cstdio>
#include <map>
#include <ostream>

#include "standalone/host.h"
#include "tools/commands.h"
#include "dump/object_text.h"
#include "tools/walk.h"

namespace emfsrc {

namespace {

const char kInfoHelp[] =
    "usage: emfsrc info FILE\n"
    "Prints the page frame, the page size in inches and millimetres and the number of\n"
    "graphic objects of each type.\n";

const char kDumpHelp[] =
    "usage: emfsrc dump FILE [--json]\n"
    "Prints every graphic object with its fields, one per line. With --json each line is\n"
    "one JSON object whose \"type\" is the object's GO_ name.\n";

bool wantsHelp(const std::vector<std::string>& args) {
    for (auto& a : args) {
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

std::string formatDouble(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

}  // namespace

int runInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (wantsHelp(args)) {
        out << kInfoHelp;
        return 0;
    }
    if (args.size() != 1) {
        err << kInfoHelp;
        return 2;
    }
    std::map<std::string, std::size_t> counts;
    WalkResult result = walkFile(
        args[0], err,
        [&](const SourceParams& p) {
            out << "file: " << args[0] << "\n";
            out << "page frame: " << p.pageFrame.left << " " << p.pageFrame.top << " "
                << p.pageFrame.right << " " << p.pageFrame.bottom << "\n";
            out << "page size: " << formatDouble(p.pageWidthInches) << " x "
                << formatDouble(p.pageHeightInches) << " in, " << formatDouble(p.pageWidthInches * 25.4)
                << " x " << formatDouble(p.pageHeightInches * 25.4) << " mm\n";
        },
        [&](const GraphicObject* o) { ++counts[objectTypeName(objectType(o))]; });
    if (!result.opened) return 1;
    out << "objects:\n";
    for (auto& [name, n] : counts) out << "  " << name << " " << n << "\n";
    out << "failed records: " << result.failedRecords << "\n";
    if (result.endedBeforeEof) {
        out << "ends before the end-of-file record, after " << result.recordsRead << " records\n";
    }
    return result.reachedEnd ? 0 : 1;
}

int runDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (wantsHelp(args)) {
        out << kDumpHelp;
        return 0;
    }
    bool json = false;
    std::vector<std::string> files;
    for (auto& a : args) {
        if (a == "--json") {
            json = true;
        } else if (!a.empty() && a[0] == '-') {
            err << "emfsrc dump: unknown option " << a << "\n" << kDumpHelp;
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 1) {
        err << kDumpHelp;
        return 2;
    }
    WalkResult result = walkFile(
        files[0], err, [](const SourceParams&) {},
        [&](const GraphicObject* o) { out << describeObject(o, json) << "\n"; });
    if (!result.opened) return 1;
    return result.reachedEnd ? 0 : 1;
}

}  // namespace emfsrc
