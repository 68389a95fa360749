// Example: reads an EMF file on the standalone host and prints its page and a summary of its figures.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include <emfsrc/standalone/emfsrc_host.h>

// Opens the named file through a reader on a standalone host, prints the page frame and size, then
// walks the objects and counts them as they pass. The reader lives in an inner block so that the
// host can be checked for leftovers once it is gone. A wrong argument count exits with 2, other
// failures with 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_objects FILE.emf\n");
        return 2;
    }
    struct stat info {};
    // A failure here only sets the size to 0; reporting a file that cannot be read is left to
    // openFile.
    if (::stat(argv[1], &info) != 0) info.st_size = 0;

    emfsrc::StandaloneHost host;
    std::size_t objects = 0, points = 0, lineAttrs = 0;
    emfsrc::WalkCounts counts;
    {
        std::string error;
        auto reader = emfsrc::Reader::openFile(host, argv[1], &error);
        if (!reader) {
            std::fprintf(stderr, "read_objects: %s\n", error.c_str());
            return 1;
        }
        const emfsrc::SourceParams& page = reader->params();
        std::printf("page frame %d %d %d %d, %.2f x %.2f in\n", page.pageFrame.left, page.pageFrame.top,
                    page.pageFrame.right, page.pageFrame.bottom, page.pageWidthInches, page.pageHeightInches);
        counts = emfsrc::walkObjects(*reader, emfsrc::walkCallBound(static_cast<std::size_t>(info.st_size)),
                                     [&](emfsrc::ObjectPtr object) {
                                         ++objects;
                                         if (auto* line = emfsrc::objectAs<emfsrc::GoPolyline>(object.get())) {
                                             // An object without a point list adds nothing to the
                                             // sum.
                                             points += line->points ? line->points->count : 0;
                                         } else if (auto* polygon = emfsrc::objectAs<emfsrc::GoPolygon>(object.get())) {
                                             points += polygon->points ? polygon->points->count : 0;
                                         } else if (emfsrc::objectAs<emfsrc::GoLineAttr>(object.get())) {
                                             ++lineAttrs;
                                         }
                                     });
    }  // the reader is shut down here, before its host goes
    std::printf("%zu objects, %zu polyline and polygon points, %zu line attributes, %zu failed records\n",
                objects, points, lineAttrs, counts.failedCalls);
    // By now the reader and the objects handed to the callback have been released, so whatever the
    // host still counts was left behind.
    if (!host.clean()) {
        std::fprintf(stderr, "read_objects: %s\n", host.accountingReport().c_str());
        return 1;
    }
    // A walk that stops early is a failure even though its summary was printed; failed records
    // alone do not change the exit status.
    return counts.reachedEnd ? 0 : 1;
}
