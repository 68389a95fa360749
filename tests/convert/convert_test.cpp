// The converter's C call: each format is the command's document, errors and partial pictures say
// so, and conversions on several threads at once give what one at a time gives.
#include <gtest/gtest.h>

#include <emfsrc/convert.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "convert/conversion.h"
#include "convert/convert_bytes.h"
#include "module/host/extensions.h"
#include "tests/support/emf_writer.h"

namespace emfsrc::test {
namespace {

namespace fs = std::filesystem;

// A rectangle, and two records the reader reads without drawing.
std::vector<std::uint8_t> smallPicture() {
    EmfWriter w;
    w.boxRecord(EMR_RECTANGLE, 10, 10, 100, 50);
    // Two records of one type, so that the result's list of what was not drawn has a single entry
    // with a count of 2.
    w.record(EMR_EXTFLOODFILL, Body().point(0, 0).colour(0, 0, 0).u32(0));
    w.record(EMR_EXTFLOODFILL, Body().point(0, 0).colour(0, 0, 0).u32(0));
    return w.finish();
}

// The document the command's walk writes for the bytes.
std::string commandDocument(const std::vector<std::uint8_t>& bytes, DocumentFormat format, u32 extensions) {
    // The reference for the library's output: the same bytes go through convertReader directly.
    // The reader lives in an inner block, so it has released what it holds before the host's
    // accounts are checked.
    StandaloneHost host;
    std::ostringstream out;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        // Extensions are set before the walk begins. 0 asks for the base objects only, which
        // corresponds to base_objects in the library's options.
        reader->extend(extensions);
        convertReader(*reader, walkCallBound(bytes.size()), format, "<memory>", false, out);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return out.str();
}

// The document is a copy, while the result still owns its memory. Whoever receives this must pass
// the result to emfsrc_result_free once.
struct Converted {
    int status;
    std::string document;
    emfsrc_result result;
};

// emfsrc_convert's work on a host of the test's, whose accounting is checked.
Converted convertOnHost(const std::vector<std::uint8_t>& bytes, emfsrc_options options) {
    Converted c{};
    StandaloneHost host;
    std::memset(&c.result, 0, sizeof c.result);
    c.status = convertBytes(host, bytes.data(), bytes.size(), options, &c.result);
    // The accounts must already balance here, while the result still holds the document.
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    // An error leaves no data, and the document then stays empty.
    if (c.result.data) c.document.assign(reinterpret_cast<const char*>(c.result.data), c.result.size);
    return c;
}

std::string gunzip(const std::string& compressed) {
    z_stream z{};
    // For zlib, 15 is the largest window and adding 16 asks for a gzip wrapper, so a bare zlib
    // stream would be refused.
    EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    // Runs until the status is anything but Z_OK. A complete stream ends with Z_STREAM_END; one
    // cut short runs out of input and ends with an error instead of looping forever.
    while (status == Z_OK) {
        char buffer[4096];
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        // avail_out is the room left over, so the difference is what this round produced.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    // Reaching the stream end also means that the checksum and length in the gzip trailer agreed.
    EXPECT_EQ(status, Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

// Compares the library's document with the one from commandDocument, then checks the facts
// reported beside it: frame, size in millimetres, and the records not drawn.
TEST(Convert, EachFormatIsTheCommandsDocument) {
    const std::vector<std::uint8_t> bytes = smallPicture();
    struct Case {
        emfsrc_format format;
        int baseObjects;
        DocumentFormat command;
        u32 extensions;
    };
    // base_objects set to 1 has to match a walk with no extensions, and 0 a walk with all of them.
    // SVGZ is compared with the plain SVG after unpacking.
    const Case cases[] = {
        {EMFSRC_FORMAT_SVG, 0, DocumentFormat::Svg, EMFSRC_EXT_ALL},
        {EMFSRC_FORMAT_SVG, 1, DocumentFormat::Svg, 0},
        {EMFSRC_FORMAT_SVGZ, 0, DocumentFormat::Svg, EMFSRC_EXT_ALL},
        {EMFSRC_FORMAT_JSON, 0, DocumentFormat::DumpJson, EMFSRC_EXT_ALL},
        {EMFSRC_FORMAT_INFO_JSON, 0, DocumentFormat::InfoJson, EMFSRC_EXT_ALL},
    };
    for (const Case& c : cases) {
        emfsrc_options options;
        // Fills in the defaults, so it has to come before the fields a case sets.
        emfsrc_options_init(&options);
        options.format = c.format;
        options.base_objects = c.baseObjects;
        Converted out = convertOnHost(bytes, options);
        ASSERT_EQ(out.status, EMFSRC_OK) << out.result.message;
        const std::string document = c.format == EMFSRC_FORMAT_SVGZ ? gunzip(out.document) : out.document;
        EXPECT_EQ(document, commandDocument(bytes, c.command, c.extensions)) << c.format;
        // The byte after the document is 0 and is not counted in size, so a C caller can use text
        // output as a string.
        EXPECT_EQ(out.result.data[out.result.size], 0) << "ends in a 0 byte";
        EXPECT_EQ(out.result.frame[2], 672);
        EXPECT_NEAR(out.result.width_mm, 210.0, 1e-9);
        // Stops the test when the list is not as expected, because the next lines read its first
        // entry.
        ASSERT_EQ(out.result.not_drawn_count, 1u);
        EXPECT_STREQ(out.result.not_drawn[0].name, "EMR_EXTFLOODFILL");
        EXPECT_EQ(out.result.not_drawn[0].count, 2u);
        EXPECT_EQ(out.result.failed_count, 0u);
        EXPECT_STREQ(out.result.message, "");
        emfsrc_result_free(&out.result);
        emfsrc_result_free(&out.result);  // an emptied result is left alone
    }
    emfsrc_options infoOptions;
    emfsrc_options_init(&infoOptions);
    infoOptions.format = EMFSRC_FORMAT_INFO_JSON;
    const Converted info = convertOnHost(bytes, infoOptions);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(info.document.rfind("{\"schema\": 1, ", 0), 0u) << info.document;
    // The converted result is const, so a copy of the struct is freed. Both hold the same
    // pointers, and the original must not be freed as well.
    emfsrc_result copy = info.result;
    emfsrc_result_free(&copy);
}

// Calls the public C function with bad data, bad options and a shortened file, and expects a
// status and an exact message for each.
TEST(Convert, WhatCannotBeConvertedSaysWhy) {
    const std::vector<std::uint8_t> good = smallPicture();
    std::vector<std::uint8_t> truncated = good;
    truncated.resize(good.size() - 20);  // the end-of-file record cut off
    const std::vector<std::uint8_t> text{'n', 'o', 't', ' ', 'a', 'n', ' ', 'E', 'M', 'F'};
    emfsrc_options defaults;
    emfsrc_options_init(&defaults);
    emfsrc_options unknownSize = defaults;
    // The size field tells the library which layout the caller was built with; one it does not
    // know is refused before the other options count.
    unknownSize.struct_size = 8;
    emfsrc_options unknownFormat = defaults;
    unknownFormat.format = 9;
    struct Case {
        const char* name;
        const void* data;
        std::size_t size;
        const emfsrc_options* options;
        int status;
        const char* message;
    };
    // A null options pointer is accepted, as the shortened file shows. Null data with size 0 is
    // merely not an EMF, but with a size of 5 it is an argument error.
    const Case cases[] = {
        {"not an EMF", text.data(), text.size(), &defaults, EMFSRC_ERROR_NOT_EMF, "not an EMF file"},
        {"no bytes", nullptr, 0, nullptr, EMFSRC_ERROR_NOT_EMF, "not an EMF file"},
        {"no data for a size", nullptr, 5, nullptr, EMFSRC_ERROR_ARGUMENT, "no data"},
        {"an options block of another size", good.data(), good.size(), &unknownSize, EMFSRC_ERROR_ARGUMENT,
         "the options block is not one this library knows"},
        {"a format there is none of", good.data(), good.size(), &unknownFormat, EMFSRC_ERROR_ARGUMENT,
         "the options block is not one this library knows"},
        {"the end cut off", truncated.data(), truncated.size(), nullptr, EMFSRC_PARTIAL,
         "the data ends before the end-of-file record"},
    };
    for (const Case& c : cases) {
        emfsrc_result result;
        // The result is handed over uninitialised, so the call has to fill it on every path,
        // including those that reject the arguments.
        EXPECT_EQ(emfsrc_convert(c.data, c.size, c.options, &result), c.status) << c.name;
        EXPECT_STREQ(result.message, c.message) << c.name;
        // A negative status comes without a document, any other with one. The shortened file
        // therefore still yields what could be read.
        EXPECT_EQ(result.data != nullptr, c.status >= 0) << c.name;
        EXPECT_EQ(result.ended_early, c.status == EMFSRC_PARTIAL ? 1 : 0) << c.name;
        emfsrc_result_free(&result);
    }
    // Without a result block there is nowhere to put a message, so the status alone reports the
    // mistake.
    EXPECT_EQ(emfsrc_convert(good.data(), good.size(), nullptr, nullptr), EMFSRC_ERROR_ARGUMENT);
    EXPECT_STREQ(emfsrc_version(), EMFSRC_VERSION_STRING);
}

// What a write function was given, and when it says stop.
struct Pieces {
    std::string document;
    // The default for stopAfter is a count that is not reached in practice, so such a Pieces takes
    // everything.
    std::size_t count = 0, largest = 0, stopAfter = SIZE_MAX;
};

int takePiece(void* user, const unsigned char* bytes, std::size_t size) {
    auto* pieces = static_cast<Pieces*>(user);
    // Returning 0 asks the library to stop. The refused piece is neither counted nor stored, so
    // count is the number of pieces accepted.
    if (pieces->count == pieces->stopAfter) return 0;
    ++pieces->count;
    pieces->largest = std::max(pieces->largest, size);
    pieces->document.append(reinterpret_cast<const char*>(bytes), size);
    return 1;
}

TEST(Convert, ADocumentHandedOutInPiecesIsTheWholeOne) {
    // Large enough to come in several pieces: a few thousand rectangles.
    EmfWriter w;
    // Each rectangle is moved by one unit, which makes the records differ and the document long.
    for (int k = 0; k < 3000; ++k) w.boxRecord(EMR_RECTANGLE, k, k, k + 40, k + 20);
    const std::vector<std::uint8_t> bytes = w.finish();
    for (const u32 format : {u32{EMFSRC_FORMAT_SVG}, u32{EMFSRC_FORMAT_SVGZ}, u32{EMFSRC_FORMAT_JSON}}) {
        emfsrc_options options;
        emfsrc_options_init(&options);
        options.format = format;
        emfsrc_result whole;
        ASSERT_EQ(emfsrc_convert(bytes.data(), bytes.size(), &options, &whole), EMFSRC_OK);
        Pieces pieces;
        emfsrc_result streamed;
        // Same bytes and options as the whole conversion above, so the joined pieces must equal
        // its document byte for byte.
        ASSERT_EQ(emfsrc_convert_to(bytes.data(), bytes.size(), &options, takePiece, &pieces, &streamed), EMFSRC_OK);
        EXPECT_EQ(pieces.document, std::string(reinterpret_cast<const char*>(whole.data), whole.size)) << format;
        // The document went to the write function, so there is no data to return, but size still
        // reports the total length.
        EXPECT_EQ(streamed.data, nullptr);
        EXPECT_EQ(streamed.size, whole.size);
        EXPECT_LE(pieces.largest, std::size_t{64 * 1024});
        // Compression may shrink the document to very few pieces, so SVGZ is exempt from the
        // count.
        if (format != EMFSRC_FORMAT_SVGZ) {
            EXPECT_GT(pieces.count, 2u) << format;
        }
        emfsrc_result_free(&whole);
        emfsrc_result_free(&streamed);
    }
    // A write function that stops ends the conversion.
    Pieces stopping;
    // The first piece is accepted and the second refused, which leaves count at 1.
    stopping.stopAfter = 1;
    emfsrc_result stopped;
    EXPECT_EQ(emfsrc_convert_to(bytes.data(), bytes.size(), nullptr, takePiece, &stopping, &stopped), EMFSRC_ERROR_FAILED);
    EXPECT_STREQ(stopped.message, "the document could not be written");
    EXPECT_EQ(stopping.count, 1u);
    emfsrc_result_free(&stopped);
}

// Corpus files, read whole.
std::vector<std::vector<std::uint8_t>> corpusFiles(std::size_t count) {
    std::vector<std::vector<std::uint8_t>> files;
    const fs::path root = fs::path(EMFSRC_SOURCE_DIR) / ".." / "shared" / "corpus";
    // Without the corpus the list is empty, and the caller falls back to a picture of its own.
    if (!fs::exists(root)) return files;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".emf") paths.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting before the limit is applied picks the same
    // files on each run.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
        if (files.size() == count) break;
        std::ifstream in(p, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

std::string documentOf(const std::vector<std::uint8_t>& bytes, emfsrc_format format) {
    emfsrc_options options;
    emfsrc_options_init(&options);
    options.format = format;
    emfsrc_result result;
    const int status = emfsrc_convert(bytes.data(), bytes.size(), &options, &result);
    // The status goes in front of the document, so two conversions that fail differently do not
    // compare as equal.
    std::string document = std::to_string(status) + ":";
    if (result.data) document.append(reinterpret_cast<const char*>(result.data), result.size);
    emfsrc_result_free(&result);
    return document;
}

TEST(Convert, ConversionsOnSeveralThreadsAreIndependent) {
    std::vector<std::vector<std::uint8_t>> files = corpusFiles(24);
    if (files.empty()) files.push_back(smallPicture());
    std::vector<std::string> alone;
    // The expected documents are made one at a time before any thread starts.
    for (const auto& f : files) alone.push_back(documentOf(f, EMFSRC_FORMAT_SVG));
    constexpr int kThreads = 4;
    // The outer vector has its full size before the threads start and each thread appends only to
    // its own element, so no lock is needed.
    std::vector<std::vector<std::string>> together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([&, t] {
            // Each thread starts at its own file, so that different files convert at once.
            for (std::size_t k = 0; k < files.size(); ++k) {
                // With 24 files the four threads start at files 0, 6, 12 and 18 and wrap round at
                // the end, so each thread converts every file once.
                const std::size_t i = (k + static_cast<std::size_t>(t) * files.size() / kThreads) % files.size();
                together[static_cast<std::size_t>(t)].push_back(std::to_string(i) + documentOf(files[i], EMFSRC_FORMAT_SVG));
            }
        });
    }
    // The results are read only after all threads have finished; the threads collect and the main
    // thread does the checking.
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) {
        for (std::size_t k = 0; k < files.size(); ++k) {
            // Must stay the same formula as in the threads, since it recovers which file the k-th
            // result belongs to.
            const std::size_t i = (k + static_cast<std::size_t>(t) * files.size() / kThreads) % files.size();
            EXPECT_EQ(together[static_cast<std::size_t>(t)][k], std::to_string(i) + alone[i]) << "file " << i;
        }
    }
}

}  // namespace
}  // namespace emfsrc::test
