// Tests of the reader facade: opening, error messages, reading to the end and rewinding.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "module/host/extensions.h"

#include "standalone/reader.h"
#include "tests/support/reader_internals.h"
#include "tests/support/emf_writer.h"
#include "tests/support/emfplus_records.h"

namespace emfsrc {
namespace {

// Opens metafiles from a path, a byte buffer and a FIFO, and checks the messages, the objects read
// and the host's accounting. A failed open returns null and puts the reason in the error string. A
// successful one gives a Reader whose readAll returns owned objects with a count of failed calls,
// and whose restart goes back to the beginning. Objects and reader have to be gone before the host
// is asked whether it is clean.
TEST(Reader, NamesAFileItCannotOpen) {
    StandaloneHost host;
    std::string error;
    EXPECT_EQ(Reader::openFile(host, "/nonexistent/picture.emf", &error), nullptr);
    EXPECT_EQ(error, "cannot open /nonexistent/picture.emf: No such file or directory");
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(Reader, RejectsBytesThatAreNotAMetafile) {
    StandaloneHost host;
    std::string error;
    EXPECT_EQ(Reader::openBuffer(host, std::vector<u8>(200, 'x'), &error), nullptr);
    // A buffer has no path, so <memory> stands in its place in the message.
    EXPECT_EQ(error, "<memory>: not an EMF file");

    // A writable array, because mkstemp replaces the X characters in place; afterwards it holds
    // the real path.
    char name[] = "/tmp/emfsrc-reader-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "not a metafile", 14), 14);
    close(fd);
    EXPECT_EQ(Reader::openFile(host, name, &error), nullptr);
    EXPECT_EQ(error, std::string(name) + ": not an EMF file");
    std::remove(name);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// What the reader hands out for a file drawn from its EMF+ records, whose look-ahead seeks back.
std::size_t objectsOf(Reader& reader) {
    reader.extend(EMFSRC_EXT_ALL);
    std::size_t failed = 0;
    // The vector is a temporary, so its objects are released once the size is taken, while the
    // reader still exists.
    const std::size_t n = reader.readAll(10000, &failed).size();
    EXPECT_EQ(failed, 0u);
    return n;
}

TEST(Reader, APipeIsReadWholeSoThatTheReaderCanGoBack) {
    test::EmfWriter w;
    test::plusComment(w, {test::plusHeader(), test::plusFillRects(0xFFFF0000, {{0, 0, 10, 10}})});
    w.boxRecord(EMR_RECTANGLE, 0, 0, 5, 5);
    test::plusComment(w, {test::plusFillRects(0xFF0000FF, {{5, 5, 10, 10}}), test::plusEndOfFile()});
    const std::vector<u8> bytes = w.finish();
    StandaloneHost host;
    // The same bytes read from memory set the count that the pipe must match.
    const std::size_t expected = objectsOf(*Reader::openBuffer(host, bytes, nullptr));
    EXPECT_GT(expected, 4u);

    char folder[] = "/tmp/emfsrc-pipe-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/picture.emf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until the other end is opened for reading, so the writer
    // needs a thread of its own while openFile runs here.
    std::thread writer([&] {
        FILE* f = std::fopen(fifo.c_str(), "wb");
        if (!f) return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    });
    std::string error;
    std::unique_ptr<Reader> reader = Reader::openFile(host, fifo, &error);
    // Joined before the assertion, which may leave the test: destroying a thread that is still
    // joinable ends the process.
    writer.join();
    ASSERT_NE(reader, nullptr) << error;
    EXPECT_EQ(objectsOf(*reader), expected);
    reader.reset();
    std::remove(fifo.c_str());
    rmdir(folder);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(Reader, ReadsToTheEndAndRewinds) {
    StandaloneHost host;
    std::string error;
    std::unique_ptr<Reader> reader = Reader::openBuffer(host, test::EmfWriter().finish(), &error);
    ASSERT_NE(reader, nullptr) << error;
    EXPECT_EQ(reader->params().pageFrame.right, 672);
    EXPECT_EQ(reader->params().pageFrame.bottom, 950);
    EXPECT_NE(ReaderInternals::source(*reader), nullptr);
    // The second pass must read the same as the first, which shows that restart really rewinds.
    for (int pass = 0; pass < 2; ++pass) {
        // 99 is a wrong answer on purpose, so the check passes only if readAll writes the count.
        std::size_t failed = 99;
        std::vector<ObjectPtr> objects = reader->readAll(100, &failed);
        EXPECT_EQ(failed, 0u);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objectType(objects[0].get()), GO_END);
        objects.clear();
        EXPECT_TRUE(reader->restart());
    }
    reader.reset();
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc
