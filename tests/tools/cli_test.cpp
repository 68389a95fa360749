// The emfsrc command end to end: info, dump, svg, their errors, and the bundled sample.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/emfplus_records.h"
#include "tests/support/sample_drawing.h"
#include "tests/tools/cli_run.h"

namespace emfsrc::test {
namespace {

// The tag is fixed and the process id is shared by the whole program, so within one run only the
// name tells files apart: two tests that pass the same name get the same file.
std::string tempPath(const std::string& name) {
    return processTempPath("cli", name);
}

// Each call writes its output to the same two files, which the shell truncates first. The contents
// are copied into the CliRun before returning, so an earlier result stays valid after another
// call. The arguments reach a shell as they stand, so a caller must quote any that hold special
// characters.
CliRun run(const std::string& args) {
    return runCli(args, tempPath("stdout"), tempPath("stderr"));
}

TEST(Cli, BundledSampleMatchesItsGenerator) {
    auto bytes = sampleDrawing();
    // The comparison is byte for byte. A sample that cannot be opened reads as an empty string, so
    // it fails here as a mismatch.
    EXPECT_EQ(readFile(std::string(EMFSRC_SOURCE_DIR) + "/examples/sample.emf"),
              std::string(bytes.begin(), bytes.end()))
        << "regenerate examples/sample.emf with emfsrc_make_sample";
}

TEST(Cli, InfoReportsPageAndObjectCounts) {
    std::string path = tempPath("info.emf");
    writeFile(path, EmfWriter().intersectClip(0, 0, 10, 10).finish());
    CliRun r = run("info " + path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("page frame: 0 0 672 950"), std::string::npos) << r.out;
    // The two sizes are one page in two units: 210 / 25.4 = 8.2677 and 297 / 25.4 = 11.6929.
    EXPECT_NE(r.out.find("8.2677 x 11.6929 in, 210.0000 x 297.0000 mm"), std::string::npos) << r.out;
    // The single clip record yields two objects: a shape that defines the clip, and a select that
    // goes back to clip 0 before the end.
    EXPECT_NE(r.out.find("GO_CLIP_SHAPE 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GO_CLIP_SELECT 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GO_END 1"), std::string::npos) << r.out;
    // The base catalogue says the clip as a rectangle.
    r = run("info --base-objects " + path);
    EXPECT_EQ(r.status, 0) << r.err;
    // Here the count of 2 is the clip switched on and then off again, as the dump test shows in
    // full.
    EXPECT_NE(r.out.find("GO_CLIP 2"), std::string::npos) << r.out;
    // The trailing underscore matters: it matches the shape and select names but not the plain
    // GO_CLIP that must be there.
    EXPECT_EQ(r.out.find("GO_CLIP_"), std::string::npos) << r.out;
}

TEST(Cli, EmfPlusRecordsAreDrawnUnlessTurnedOff) {
    std::string path = tempPath("emfplus.emf");
    EmfWriter w;
    // The filled rectangle exists only as an EMF+ record inside a comment, so a polygon in the
    // output can come from nowhere else.
    plusComment(w, {plusHeader(), plusFillRects(0xFFFF0000, {{0, 0, 5, 5}}), plusEndOfFile()});
    writeFile(path, w.finish());
    CliRun r = run("info " + path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("GO_POLYGON 1"), std::string::npos) << r.out;
    // -B selects the base objects, and with them the EMF+ drawing goes as well.
    for (const char* off : {"--emfplus=off", "-B"}) {
        r = run(std::string("info ") + off + " " + path);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("GO_POLYGON"), std::string::npos) << off << ": " << r.out;
    }
    r = run("svg --emfplus=sometimes " + path + " -o -");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--emfplus takes on or off"), std::string::npos) << r.err;
}

TEST(Cli, DumpJsonLines) {
    std::string path = tempPath("dump.emf");
    writeFile(path, EmfWriter().intersectClip(1, 2, 3, 4).finish());
    CliRun r = run("dump " + path + " --json");
    EXPECT_EQ(r.status, 0) << r.err;
    // Comparing the whole output fixes the order of objects and keys too. The y axis is flipped
    // against the page height of 950: top 2 becomes 948 and bottom 4 becomes 946, while x stays 1
    // and 3.
    EXPECT_EQ(r.out,
              "{\"type\": \"GO_CLIP_SHAPE\", \"clip\": 1, \"parent\": 0, \"combine\": 1, \"fillMode\": 1, "
              "\"figures\": [[[1, 948], [3, 948], [3, 946], [1, 946]]]}\n"
              "{\"type\": \"GO_CLIP_SELECT\", \"clip\": 0}\n"
              "{\"type\": \"GO_END\"}\n");
    r = run("dump -B " + path + " --json");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"type\": \"GO_CLIP\", \"clipOn\": 1, \"rect\": {\"left\": 1, \"top\": 948, \"right\": 3, \"bottom\": 946}}\n"
              "{\"type\": \"GO_CLIP\", \"clipOn\": 0, \"rect\": null}\n"
              "{\"type\": \"GO_END\"}\n");
}

// Well-formed UTF-8: no stray continuation byte, no truncated, overlong or surrogate sequence.
bool wellFormedUtf8(const std::string& s) {
    // There is no step in the loop header because the index moves by the length of the sequence
    // just checked.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length, with 0 for one that cannot start a sequence: 0x80 to
        // 0xBF are continuation bytes, 0xC0 and 0xC1 could only begin overlong forms, and 0xF5
        // upwards lies beyond U+10FFFF.
        const std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        // This must come before the loop below, which reads up to s[i + n - 1].
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        // The fallback to s[i] only keeps the index in range when a single byte ends the string;
        // the tests below use c1 only for sequences of three or four bytes.
        const auto c1 = static_cast<unsigned char>(s[i + 1 < s.size() ? i + 1 : i]);
        // After 0xE0, a second byte below 0xA0 would encode something under U+0800, which fits in
        // two bytes; after 0xED, 0xA0 and up would be the surrogates from U+D800.
        if (n == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))) return false;
        // The same for four bytes: 0xF0 with less than 0x90 is overlong, and 0xF4 with 0x90 or
        // more passes U+10FFFF.
        if (n == 4 && ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))) return false;
        i += n;
    }
    return true;
}

TEST(Cli, EveryOutputIsUtf8WhateverTheFaceAndFileNames) {
    // A face name in another script keeps one byte of each UTF-16 unit; a file name need not be
    // UTF-8 at all. What the command writes is UTF-8 all the same.
    FontFields font;
    // The low byte of U+30B4 is 0xB4, a continuation byte with no lead, so such bytes written out
    // raw would fail the check.
    font.faceName = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
    EmfWriter w;
    w.createFont(1, font).selectObject(1);
    // The 76 is the offset of the text from the start of the record: 8 bytes of type and size, 28
    // up to the reference point, and 40 from there to the spacing offset. The last u16 pads the
    // one character to a multiple of four bytes.
    w.record(EMR_EXTTEXTOUTW, Body().rect(0, 0, 0, 0).u32(1).f32(1).f32(1).point(10, 10).u32(1).u32(76).u32(0)
                                  .rect(0, 0, 0, 0).u32(0).u16(0x30B4).u16(0));
    // 0xFF and 0xFE occur nowhere in UTF-8, so this name can't be printed as it is.
    const std::string path = tempPath("face-\xFF\xFE.emf");
    writeFile(path, w.finish());
    for (const char* command : {"dump --json", "dump", "info --json", "info", "svg"}) {
        SCOPED_TRACE(command);
        CliRun r = run(std::string(command) + " '" + path + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(wellFormedUtf8(r.out)) << r.out;
    }
    CliRun json = run("info --json '" + path + "'");
    // Each bad byte becomes its own U+FFFD, EF BF BD in UTF-8, so two of them stand in the name.
    EXPECT_NE(json.out.find("face-\xEF\xBF\xBD\xEF\xBF\xBD.emf"), std::string::npos) << json.out;
    std::remove(path.c_str());
}

TEST(Cli, FailedRecordsAreCountedAndTheWalkGoesOn) {
    std::string path = tempPath("failed.emf");
    // The first record restores a state that was never saved, and the second has 4 bytes where a
    // clip rectangle needs 16. The good clip comes last, so it shows up only if the walk outlives
    // both.
    writeFile(path, EmfWriter().record(34, Body().i32(-1)).record(30, Body().u32(1)).intersectClip(1, 2, 3, 4).finish());
    CliRun r = run("dump " + path);
    EXPECT_EQ(r.status, 3) << r.err;
    // The summary groups failures by record type and does not follow file order: the restore comes
    // first in the file but second here.
    EXPECT_NE(r.err.find("2 records could not be read: EMR_INTERSECTCLIPRECT \u00d71, EMR_RESTOREDC \u00d71\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("GO_CLIP_SHAPE clip=1"), std::string::npos) << r.out;
}

TEST(Cli, ErrorsAndHelp) {
    std::string notEmf = tempPath("not.emf");
    writeFile(notEmf, std::vector<std::uint8_t>(200, 7));
    struct Case {
        std::string args;
        int status;
        std::string inErr;
        std::string inOut;
    };
    // Status 1 stands for input that could not be converted and 2 for a bad command line. The
    // x.emf cases rely on options being checked before the file is opened, as a missing file would
    // give 1. The pixel limit is 16384 x 16384; at 10000 dpi even a page of 2 x 2 inches would
    // need 400 million.
    const Case cases[] = {
        {"info /nonexistent/x.emf", 1, "cannot open /nonexistent/x.emf", ""},
        {"dump " + notEmf, 1, notEmf + ": not an EMF file", ""},
        {"svg " + notEmf + " -o " + tempPath("never.svg"), 1, "not an EMF file", ""},
        {"frobnicate", 2, "unknown command", ""},
        {"dump", 2, "usage: emfsrc dump", ""},
        {"svg x.emf -o", 2, "-o needs a file name", ""},
        {"info --help", 0, "", "usage: emfsrc info"},
        {"dump --help", 0, "", "--json"},
        {"svg --help", 0, "", "usage: emfsrc svg"},
        {"png --help", 0, "", "--background=COLOUR"},
        {"pdf --help", 0, "", "usage: emfsrc pdf"},
        {"png " + notEmf + " -o " + tempPath("never.png"), 1, "not an EMF file", ""},
        {"png --dpi 0 x.emf -o x.png", 2, "--dpi needs a number from 1 to 10000", ""},
        {"png --width 10 --height 10 x.emf -o x.png", 2, "--dpi, --width and --height exclude each other", ""},
        {"png --background pink x.emf -o x.png", 2, "--background takes #rrggbb or transparent", ""},
        {"png --bands 9 x.emf -o x.png", 2, "--bands needs a number from 0 to 8", ""},
        {"png --dpi 10000 " + std::string(EMFSRC_SOURCE_DIR) + "/examples/sample.emf -o " + tempPath("never.png"), 1,
         "more than the 268435456 pixels", ""},
        {"pdf --gzip x.emf -o x.pdf", 2, "unknown option --gzip", ""},
        {"--help", 0, "", "Commands:"},
        {"--version", 0, "", "License: MIT"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << c.args << "\n" << r.out;
    }
    // These are the paths the failing cases above were given with -o, so this has to run after
    // them.
    for (const char* name : {"never.svg", "never.png"}) {
        std::FILE* never = std::fopen(tempPath(name).c_str(), "rb");
        EXPECT_EQ(never, nullptr) << "a failed conversion must not leave an output file: " << name;
        if (never) std::fclose(never);
    }
}

// The command hands png and pdf to the painting program beside it (or installed for it); a
// command without one says where it looked and still converts to SVG.
// A batch of PNGs: its workers paint text at once, in faces they share. Without a lock around
// them the command crashed in FreeType on these files nearly every time.
TEST(Cli, ABatchOfPicturesWithTextIsPaintedWhole) {
    const std::string corpus = std::string(EMFSRC_SOURCE_DIR) + "/../shared/corpus/libemf2svg-tests/emf/";
    if (::access(corpus.c_str(), R_OK) != 0) GTEST_SKIP() << "no corpus beside the checkout";
    std::string files;
    // The padding gives three digits, test-000 to test-091. Each name brings its own leading
    // space, which also separates the first from the folder in the command below.
    for (int k = 0; k < 92; ++k) files += " " + corpus + "test-" + (k < 10 ? "00" : "0") + std::to_string(k) + ".emf";
    const std::string folder = tempPath("batch-png");
    for (int round = 0; round < 2; ++round) {
        // Both rounds start without the folder, so the second can't lean on pictures left by the
        // first.
        ASSERT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
        const CliRun r = run("png -q -j 15 -d " + folder + files);
        EXPECT_EQ(r.status, 0) << "round " << round << " (-1: ended by a signal): " << r.err;
    }
}

TEST(Cli, PaintingNeedsThePainterAndNothingElseDoes) {
    // The folder keeps its final slash, so a program name can be appended directly. It is cut from
    // cli, which therefore has to be declared first.
    const std::string cli = EMFSRC_CLI, folder = cli.substr(0, cli.rfind('/') + 1);
    if (::access((folder + "emfsrc-paint").c_str(), X_OK) != 0) GTEST_SKIP() << "this build paints in the command";
    const std::string alone = tempPath("alone");
    // The copy sits in a folder without a painter beside it, unlike the built command that run()
    // starts.
    ASSERT_EQ(std::system(("mkdir -p " + alone + " && cp " + cli + " " + alone + "/").c_str()), 0);
    const std::string sample = std::string(EMFSRC_SOURCE_DIR) + "/examples/sample.emf", png = tempPath("alone.png");
    CliRun r = finishedRun(std::system((alone + "/emfsrc png " + sample + " -o " + png + " >" + tempPath("out") +
                                        " 2>" + tempPath("err")).c_str()),
                           tempPath("out"), tempPath("err"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("emfsrc: png: emfsrc-paint, which paints PNG and PDF, is not installed at " + alone +
                         "/../libexec/emfsrc/emfsrc-paint"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::system((alone + "/emfsrc svg " + sample + " -o " + tempPath("alone.svg")).c_str()), 0);
    // Beside its painter, the same command paints, and the PNG is the painter's own.
    ASSERT_EQ(run("png " + sample + " -o " + png).status, 0);
    // The bytes are read now because the painter's direct run below writes to the same path.
    const std::string viaCommand = readFile(png);
    ASSERT_EQ(std::system((folder + "emfsrc-paint png " + sample + " -o " + png).c_str()), 0);
    EXPECT_EQ(readFile(png), viaCommand);
    // A PNG file starts with the byte 0x89, so the letters begin at index 1.
    EXPECT_EQ(viaCommand.substr(1, 3), "PNG");
}

TEST(Cli, SvgToFileIsDeterministic) {
    std::string in = std::string(EMFSRC_SOURCE_DIR) + "/examples/sample.emf";
    std::string a = tempPath("a.svg"), b = tempPath("b.svg");
    ASSERT_EQ(run("svg " + in + " -o " + a).status, 0);
    ASSERT_EQ(run("svg " + in + " -o " + b).status, 0);
    std::string svg = readFile(a);
    EXPECT_EQ(svg, readFile(b));
    // Searching backwards from position 0 can match only at the very start, so nothing may precede
    // the XML declaration.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(run("svg " + in).out, svg);  // standard output gives the same bytes
}

// Pen widths and corner sizes are logical lengths: under a mapping of 0.1 output units per
// logical unit, a 40-unit pen draws 4 units wide and a 200 x 100 corner becomes 20 x 10.
TEST(Cli, SvgScalesLogicalWidthsByTheMapping) {
    EmfWriter writer;
    // Mode 8 is the anisotropic mapping, in which the two extents set the scale: 1000 / 10000 =
    // 0.1 on both axes.
    writer.setMapMode(8).setWindowExt(10000, 10000).setViewportExt(1000, 1000);
    // Record 38 creates a pen 40 wide as object 1, and record 37 selects it; the polyline after
    // them is drawn with that pen.
    writer.record(38, Body().u32(1).u32(0).point(40, 0).colour(0, 0, 0)).record(37, Body().u32(1));
    writer.poly16(87, {{0, 0}, {5000, 5000}});
    writer.record(44, Body().rect(1000, 1000, 6000, 4000).point(200, 100));
    std::string path = tempPath("scaled.emf");
    writeFile(path, writer.finish());
    CliRun r = run("svg " + path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("stroke-width=\"4\""), std::string::npos) << r.out;
    // SVG takes radii where the record gives the full width and height of the corner ellipse, so
    // 20 x 10 is halved to 10 and 5.
    EXPECT_NE(r.out.find("rx=\"10\" ry=\"5\""), std::string::npos) << r.out;
}

}  // namespace
}  // namespace emfsrc::test
