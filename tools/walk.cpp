// Walks a metafile through the reader on the standalone host, for the subcommands.
#include "tools/walk.h"

#include <ostream>
#include <sys/stat.h>

#include "standalone/host.h"

namespace emfsrc {

WalkResult walkFile(const std::string& path, std::ostream& err,
                    const std::function<void(const SourceParams&)>& opened,
                    const std::function<void(const GraphicObject*, const Reader&)>& visit) {
    WalkResult result;
    StandaloneHost host;
    std::string error;
    auto reader = Reader::openFile(host, path, &error);
    if (!reader) {
        err << "emfsrc: " << error << "\n";
        return result;
    }
    result.opened = true;
    opened(reader->params());

    // Every call either hands out an object or consumes at least one record header, so the
    // file's size bounds the walk; the bound only guards against a reader fault.
    struct stat info {};
    std::size_t bound = 1u << 20;
    if (::stat(path.c_str(), &info) == 0) bound += static_cast<std::size_t>(info.st_size) * 4;
    for (std::size_t call = 0; call < bound; ++call) {
        ObjectPtr object = reader->next();
        if (!object) {
            ++result.failedRecords;
            continue;
        }
        visit(object.get(), *reader);
        if (objectType(object.get()) == GO_END) {
            result.reachedEnd = true;
            break;
        }
    }
    if (result.failedRecords > 0) {
        err << "emfsrc: " << path << ": " << result.failedRecords
            << (result.failedRecords == 1 ? " record" : " records") << " could not be read\n";
    }
    if (!result.reachedEnd) err << "emfsrc: " << path << ": the walk did not reach the end\n";
    return result;
}

}  // namespace emfsrc
