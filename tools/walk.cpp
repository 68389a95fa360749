// Opens, walks and reports a metafile for the subcommands, on the standalone host.
#include "tools/walk.h"

#include <ostream>
#include <sys/stat.h>

namespace emfsrc {

std::unique_ptr<Reader> openForCommand(StandaloneHost& host, const std::string& path, std::ostream& err) {
    std::string error;
    std::unique_ptr<Reader> reader = Reader::openFile(host, path, &error);
    if (!reader) err << "emfsrc: " << error << "\n";
    return reader;
}

std::size_t commandCallBound(const std::string& path) {
    // The file's size bounds the walk (see walkCallBound), with room to spare for a file that
    // cannot be measured.
    struct stat info {};
    std::size_t bound = 1u << 20;
    if (::stat(path.c_str(), &info) == 0) bound += static_cast<std::size_t>(info.st_size) * 4;
    return bound;
}

void reportWalk(const std::string& path, const WalkCounts& counts, std::ostream& err) {
    if (counts.failedCalls > 0) {
        err << "emfsrc: " << path << ": " << counts.failedCalls
            << (counts.failedCalls == 1 ? " record" : " records") << " could not be read\n";
    }
    if (counts.endedBeforeEof) {
        err << "emfsrc: " << path << ": ends before the end-of-file record, after " << counts.recordsRead
            << (counts.recordsRead == 1 ? " record\n" : " records\n");
    }
    if (!counts.reachedEnd) err << "emfsrc: " << path << ": the walk did not reach the end\n";
}

WalkResult walkFile(const std::string& path, std::ostream& err,
                    const std::function<void(const SourceParams&)>& opened,
                    const std::function<void(const GraphicObject*)>& visit) {
    WalkResult result;
    StandaloneHost host;
    std::unique_ptr<Reader> reader = openForCommand(host, path, err);
    if (!reader) return result;
    result.opened = true;
    opened(reader->params());
    WalkCounts counts = walkObjects(*reader, commandCallBound(path),
                                    [&](ObjectPtr object) { visit(object.get()); });
    reportWalk(path, counts, err);
    result.failedRecords = counts.failedCalls;
    result.reachedEnd = counts.reachedEnd;
    result.endedBeforeEof = counts.endedBeforeEof;
    result.recordsRead = counts.recordsRead;
    return result;
}

}  // namespace emfsrc
