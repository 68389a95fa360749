// Tests of the reader facade: opening, error messages, reading to the end and rewinding.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "standalone/reader.h"
#include "tests/support/reader_internals.h"
#include "tests/support/emf_writer.h"

namespace emfsrc {
namespace {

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
    EXPECT_EQ(error, "<memory>: not an EMF file");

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

TEST(Reader, ReadsToTheEndAndRewinds) {
    StandaloneHost host;
    std::string error;
    std::unique_ptr<Reader> reader = Reader::openBuffer(host, test::EmfWriter().finish(), &error);
    ASSERT_NE(reader, nullptr) << error;
    EXPECT_EQ(reader->params().pageFrame.right, 672);
    EXPECT_EQ(reader->params().pageFrame.bottom, 950);
    EXPECT_NE(ReaderInternals::source(*reader), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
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
