// `emfsrc svg` in pipelines: --files-from, --report, --keep-paths, the folder it makes, -z
// refused on a terminal, and exit status 3 for a picture that is missing a part.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/sample_drawing.h"
#include "tests/tools/cli_run.h"

namespace emfsrc::test {
namespace {

// One JSON value, as much of it as the report's lines use: an object's members, or a scalar as
// its text (a string unescaped, anything else as written).
struct Json {
    // Both flags stay false for a bare scalar such as 12, true or null, whose spelling then stands
    // in text.
    bool object = false;
    bool string = false;
    std::string text;
    std::map<std::string, Json> members;
    // The map sorts its keys, so the written order is kept apart; the tests compare it with the
    // order the report promises.
    std::vector<std::string> order;  // the members' keys as they came
};

// Reads one value at s[*at]; false when the text is not JSON of the kinds above.
bool parseJson(const std::string& s, std::size_t* at, Json* value) {
    // Blanks are the only space accepted between tokens; a tab or a line end makes the parse fail
    // or ends up in a scalar's text.
    auto skipSpace = [&] {
        while (*at < s.size() && s[*at] == ' ') ++*at;
    };
    skipSpace();
    if (*at >= s.size()) return false;
    if (s[*at] == '"') {
        value->string = true;
        // Starts on the opening quote and stops on the closing one. An escape moves the index a
        // second time within the body, so an escaped quote is never taken for the end of the
        // string.
        for (++*at; *at < s.size() && s[*at] != '"'; ++*at) {
            if (s[*at] != '\\') {
                value->text += s[*at];
            } else if (++*at < s.size() && s[*at] == 'u') {
                // The index is on the 'u', so the fourth hex digit is at *at + 4 and must still
                // lie inside the text.
                if (*at + 4 >= s.size()) return false;
                const unsigned long unit = std::strtoul(s.substr(*at + 1, 4).c_str(), nullptr, 16);
                if (unit >= 0x20) return false;  // only control characters are written escaped
                value->text += static_cast<char>(unit);
                *at += 4;
            } else if (*at < s.size()) {
                // For an escaped quote or backslash the character after the backslash is the value
                // itself.
                value->text += s[*at];
            }
        }
        // The text ran out before a closing quote.
        if (*at >= s.size()) return false;
        ++*at;
        return true;
    }
    if (s[*at] == '{') {
        value->object = true;
        ++*at;
        skipSpace();
        // An empty object has to be caught here, since the loop below demands a key first; the
        // closing brace is consumed on the way out.
        if (*at < s.size() && s[*at] == '}') return ++*at, true;
        for (;;) {
            Json key, member;
            // Keys go through the same parser and must be quoted. After a trailing comma, as in
            // {"a": 1, }, the key read starts at the brace, finds an empty scalar and fails.
            if (!parseJson(s, at, &key) || !key.string) return false;
            skipSpace();
            if (*at >= s.size() || s[(*at)++] != ':') return false;
            if (!parseJson(s, at, &member)) return false;
            if (value->members.count(key.text)) return false;  // a key twice
            value->order.push_back(key.text);
            value->members[key.text] = member;
            skipSpace();
            if (*at >= s.size()) return false;
            // The separator is consumed either way: a brace ends this object and leaves the index
            // just after it for the caller, a comma leads to the next key.
            const char next = s[(*at)++];
            if (next == '}') return true;
            if (next != ',') return false;
        }
    }
    // A bare scalar runs up to a comma, a closing brace or a blank, none of which is consumed: in
    // {"a": 12} it takes "12" and leaves the brace to the enclosing object.
    const std::size_t start = *at;
    while (*at < s.size() && s[*at] != ',' && s[*at] != '}' && s[*at] != ' ') ++*at;
    value->text = s.substr(start, *at - start);
    return !value->text.empty();
}

// Each line of a report as a JSON object; a line that is not one fails the test.
std::vector<Json> reportLines(const std::string& text) {
    std::vector<Json> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        // EXPECT rather than ASSERT, because an ASSERT can only return from a void function; the
        // code below therefore has to cope with a missing line end.
        EXPECT_NE(end, std::string::npos) << "the report's last line has no line end";
        const std::string line = text.substr(at, end - at);
        // Without the npos case, end + 1 would wrap to 0 and the loop would begin again at the
        // first line without end.
        at = end == std::string::npos ? text.size() : end + 1;
        Json value;
        std::size_t pos = 0;
        // The position must have reached the end of the line, so text after the closing brace is
        // an error as well.
        EXPECT_TRUE(parseJson(line, &pos, &value) && value.object && pos == line.size()) << line;
        // Added even when the parse failed, so that the number of entries still matches the number
        // of lines.
        lines.push_back(value);
    }
    return lines;
}

// "EMR_A:2 EMR_B:1" of a report's object of counts, in its order.
std::string countsText(const Json& counts) {
    std::string text;
    // Follows the order written in the report rather than the map's, so a change in the order of
    // the counts fails the comparison.
    for (const std::string& key : counts.order) {
        text += (text.empty() ? "" : " ") + key + ":" + counts.members.at(key).text;
    }
    return text;
}

// Checks the shape of the bytes: the lead byte gives a length of 1 to 4, and the rest must be
// continuation bytes. A raw 0xFF, as in one input's name, fits no lead pattern, gets length 0 and
// fails.
bool wellFormedUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // The second test keeps the loop below from reading past the end when a sequence is cut
        // short.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

// Looks at the name itself without following a symbolic link, so a dangling link would count as
// existing.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// What one input's report line says.
struct Line {
    // The name as the command was given it, with no tidying: "./sub//a.emf" stays as it is.
    std::string input;
    std::string output;  // "null" for none
    std::string status;
    std::string failedRecords;  // countsText
    std::string notDrawn;
    bool endedEarly;
    std::string error;  // a part of the error, when it failed
};

// A folder of inputs for one test process; the command runs inside it.
class Pipelines : public testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so the tests of this fixture do not share a folder.
        dir_ = processTempPath("pipelines", testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers must go first, because mkdir fails on a folder that already exists.
        std::system(("rm -rf '" + dir_ + "'").c_str());
        ASSERT_EQ(::mkdir(dir_.c_str(), 0755), 0);
        ::mkdir(path("sub").c_str(), 0755);
        ::mkdir(path("kp").c_str(), 0755);
        const std::vector<std::uint8_t> sample = sampleDrawing();
        // The last name holds a byte that is not UTF-8: the output file must keep it, while the
        // report has to show U+FFFD in its place.
        for (const char* name : {"a.emf", "b.emf", "sub/a.emf", "odd-\xFF.emf"}) writeFile(path(name), sample);
        // The sample less its end-of-file record, the last 20 bytes.
        ASSERT_GT(sample.size(), 20u);
        // Makes sure the last 20 bytes really begin with the end-of-file record, so that the cut
        // below takes away that record and leaves the others whole.
        ASSERT_EQ(sample[sample.size() - 20], EMR_EOF);
        writeFile(path("cut.emf"), std::vector<std::uint8_t>(sample.begin(), sample.end() - 20));
        // A restore of no saved state and a clip record too short to hold its rectangle.
        writeFile(path("bad.emf"), EmfWriter()
                                       .record(EMR_RESTOREDC, Body().i32(-1))
                                       .record(EMR_INTERSECTCLIPRECT, Body().u32(1))
                                       .intersectClip(1, 2, 3, 4)
                                       .finish());
        // Three records of two kinds, so the report must add up equal kinds: EMR_EXTFLOODFILL:2
        // and EMR_FRAMERGN:1.
        writeFile(path("undrawn.emf"), EmfWriter()
                                           .record(EMR_EXTFLOODFILL, Body().zeros(100))
                                           .record(EMR_FRAMERGN, Body().zeros(8))
                                           .record(EMR_EXTFLOODFILL, Body().zeros(4))
                                           .finish());
        // 500 points of 4 bytes make a record of about 2 KB, and 50 of them a file of about 100
        // KB. It is named third in its case, so taking the largest file first differs from the
        // order of the inputs.
        Body line;
        line.rect(0, 0, 1000, 1000).u32(500);
        for (int i = 0; i < 500; ++i) line.point16(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i % 100));
        EmfWriter large;
        for (int k = 0; k < 50; ++k) large.record(EMR_POLYLINE16, line);
        writeFile(path("large.emf"), large.finish());
        writeFile(path("not.emf"), std::string(200, '\7'));
        // Serves as a parent in "-d file/out", where making the output folder has to fail.
        writeFile(path("file"), std::string("a file, not a folder"));
        writeFile(path("kp/sub"), std::string("a file where a folder would be made"));
        writeFile(path("names.txt"), std::string("a.emf\n\nb.emf\n"));
        // The length is given because a plain literal would end at its first NUL: 5 + 1 + 9 + 1 +
        // 1 = 17 bytes. The extra NUL is an empty name, which must be skipped like the blank line
        // in names.txt.
        writeFile(path("names.nul"), std::string("a.emf\0sub/a.emf\0\0", 17));
        // Names no input at all: the command is expected to succeed and still leave a report, with
        // no lines in it.
        writeFile(path("empty.txt"), std::string("\n\n"));
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs `emfsrc ARGS` in the folder; ARGS may redirect standard input itself.
    CliRun run(const std::string& args) const {
        // Both files lie beside the folder, not in it, so they cannot be mistaken for something
        // the command made there.
        const std::string out = dir_ + ".stdout", err = dir_ + ".stderr";
        // The command runs through the shell, which is what makes quoted names and "< names.txt"
        // in the arguments work. Because of the cd, relative names in them mean files of this
        // folder.
        const std::string command = "cd '" + dir_ + "' && " + EMFSRC_CLI + " " + args + " >'" + out + "' 2>'" + err + "'";
        return finishedRun(std::system(command.c_str()), out, err);
    }

    std::string dir_;
};

// One table drives the whole command line: each case runs once in a cleared folder, then its exit
// status, messages, files and, where it names one, its report are checked. The cases do not build
// on each other's output, so they can be added or moved freely.
TEST_F(Pipelines, OptionsStatusesAndReports) {
    // The fixture's folder without its leading "/": where --keep-paths puts an absolute input.
    const std::string below = dir_.substr(1);
    // The counts do not follow the file: in bad.emf the restore comes before the short clip
    // record, yet the clip is listed first.
    const std::string unread = "EMR_INTERSECTCLIPRECT:1 EMR_RESTOREDC:1";
    struct Case {
        std::string args;
        // 0 when the inputs were converted, 1 when an input or the list of names failed, 2 for a
        // command line that is refused, 3 when something was converted only in part.
        int status;
        std::vector<std::string> inErr;    // parts of standard error
        std::vector<std::string> made;     // files there afterwards
        std::vector<std::string> notMade;  // files not there
        std::string report;                // "" no report, "-" standard output, else the file
        std::vector<Line> lines;           // the report's lines, in order
    };
    const Case cases[] = {
        // --files-from, alone, from standard input, NUL-separated, beside FILE arguments.
        {"svg --files-from names.txt -d out --report r1.json", 0, {}, {"out/a.svg", "out/b.svg"}, {}, "r1.json",
         {{"a.emf", "out/a.svg", "ok", "", "", false, ""}, {"b.emf", "out/b.svg", "ok", "", "", false, ""}}},
        {"svg --files-from - -d out < names.txt", 0, {}, {"out/a.svg", "out/b.svg"}, {}, "", {}},
        {"svg -0 --files-from names.nul -d out --keep-paths --report -", 0, {}, {"out/a.svg", "out/sub/a.svg"}, {}, "-",
         {{"a.emf", "out/a.svg", "ok", "", "", false, ""}, {"sub/a.emf", "out/sub/a.svg", "ok", "", "", false, ""}}},
        {"svg bad.emf --files-from names.txt -d out --report r2.json", 3,
         {"emfsrc: bad.emf: 2 records could not be read: EMR_INTERSECTCLIPRECT \u00d71, EMR_RESTOREDC \u00d71\n",
          "\nemfsrc: 2 records could not be read: EMR_INTERSECTCLIPRECT \u00d71, EMR_RESTOREDC \u00d71\n",
          "emfsrc: 1 of 3 files converted in part: bad.emf\n"},
         {"out/bad.svg", "out/a.svg", "out/b.svg"}, {}, "r2.json",
         {{"bad.emf", "out/bad.svg", "partial", unread, "", false, ""},
          {"a.emf", "out/a.svg", "ok", "", "", false, ""},
          {"b.emf", "out/b.svg", "ok", "", "", false, ""}}},
        {"svg --files-from empty.txt -d out --report r3.json", 0, {}, {"r3.json"}, {}, "r3.json", {}},
        {"svg --files-from missing.txt -d out", 1, {"emfsrc: cannot read missing.txt: No such file or directory\n"}, {},
         {}, "", {}},
        {"svg --files-from names.nul -d out", 1, {"names.nul: a name holds a NUL byte"}, {}, {}, "", {}},
        {"svg --files-from - - < names.txt", 2, {"standard input can be read only once"}, {}, {}, "", {}},
        {"svg -0 a.emf", 2, {"-0 needs --files-from"}, {}, {}, "", {}},
        // Exit status 3: a file that ends before its end-of-file record, records that cannot be
        // read; a failure outweighs it in a batch.
        {"svg cut.emf -o cut.svg --report r4.json", 3,
         {"emfsrc: cut.emf: ends before the end-of-file record"}, {"cut.svg"}, {}, "r4.json",
         {{"cut.emf", "cut.svg", "partial", "", "", true, ""}}},
        {"svg bad.emf -o - --report r5.json", 3, {"emfsrc: bad.emf: 2 records could not be read"}, {}, {}, "r5.json",
         {{"bad.emf", "-", "partial", unread, "", false, ""}}},
        {"svg -d out a.emf cut.emf", 3, {"emfsrc: 1 of 2 files converted in part: cut.emf\n"}, {"out/cut.svg"}, {}, "",
         {}},
        {"svg -d out -j1 cut.emf not.emf a.emf --report r6.json", 1,
         {"emfsrc: 1 of 3 files converted in part: cut.emf\n", "emfsrc: 1 of 3 files failed: not.emf\n"},
         {"out/cut.svg", "out/a.svg"}, {"out/not.svg"}, "r6.json",
         {{"cut.emf", "out/cut.svg", "partial", "", "", true, ""},
          {"not.emf", "out/not.svg", "failed", "", "", false, "not.emf: not an EMF file"},
          {"a.emf", "out/a.svg", "ok", "", "", false, ""}}},
        {"info cut.emf", 3, {"ends before the end-of-file record"}, {}, {}, "", {}},
        {"dump bad.emf", 3, {"2 records could not be read"}, {}, {}, "", {}},
        {"info not.emf", 1, {"emfsrc: not.emf: not an EMF file\n"}, {}, {}, "", {}},
        // The report: in the order of the inputs whichever ends first (the largest file is
        // taken first), what was not drawn, names made UTF-8, no report in place of a file.
        {"svg -q -j3 -d out a.emf undrawn.emf large.emf 'odd-\xFF.emf' --report r7.json", 0, {},
         {"out/large.svg", "out/odd-\xFF.svg"}, {}, "r7.json",
         {{"a.emf", "out/a.svg", "ok", "", "", false, ""},
          {"undrawn.emf", "out/undrawn.svg", "ok", "", "EMR_EXTFLOODFILL:2 EMR_FRAMERGN:1", false, ""},
          {"large.emf", "out/large.svg", "ok", "", "", false, ""},
          {"odd-\uFFFD.emf", "out/odd-\uFFFD.svg", "ok", "", "", false, ""}}},
        {"svg a.emf --report -", 2, {"--report - needs the documents written elsewhere"}, {}, {}, "", {}},
        {"svg -d out b.emf --report b.emf", 2, {"the report b.emf would overwrite the input b.emf"}, {}, {"out/b.svg"},
         "", {}},
        {"svg -d out b.emf --report out/b.svg", 2, {"the report out/b.svg would overwrite the output of b.emf"}, {},
         {"out/b.svg"}, "", {}},
        // --out-dir is made with its parents; --keep-paths keeps each input's path below it.
        {"svg -d new/deeper/out a.emf", 0, {}, {"new/deeper/out/a.svg"}, {}, "", {}},
        {"svg -d file/out a.emf b.emf", 1,
         {"emfsrc: a.emf: cannot make folder file: Not a directory\n", "emfsrc: 2 of 2 files failed: a.emf, b.emf\n"},
         {}, {}, "", {}},
        {"svg -d out --keep-paths a.emf sub/a.emf ./sub//a.emf '" + path("a.emf") + "' sub/../a.emf --report r8.json",
         1,
         {"emfsrc: ./sub//a.emf: the output out/sub/a.svg would overwrite the output of sub/a.emf\n",
          "emfsrc: sub/../a.emf: --keep-paths takes no path with \"..\""},
         {"out/a.svg", "out/sub/a.svg", "out/" + below + "/a.svg"}, {}, "r8.json",
         {{"a.emf", "out/a.svg", "ok", "", "", false, ""},
          {"sub/a.emf", "out/sub/a.svg", "ok", "", "", false, ""},
          {"./sub//a.emf", "out/sub/a.svg", "failed", "", "", false, "would overwrite the output of sub/a.emf"},
          {path("a.emf"), "out/" + below + "/a.svg", "ok", "", "", false, ""},
          {"sub/../a.emf", "null", "failed", "", "", false, "--keep-paths takes no path with \"..\""}}},
        {"svg -d kp --keep-paths sub/a.emf a.emf", 1, {"emfsrc: sub/a.emf: cannot make folder kp/sub: Not a directory\n"},
         {"kp/a.svg"}, {}, "", {}},
        {"svg --keep-paths a.emf", 2, {"--keep-paths needs --out-dir"}, {}, {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Clears what the previous case made; otherwise an old output would satisfy "made" or
        // break "notMade", and an old report could be read as the new one. The file kp/sub has to
        // stay, since a case relies on it blocking a folder.
        std::system(("cd '" + dir_ + "' && rm -rf out new kp/*.svg r*.json cut.svg").c_str());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Searched as parts, so further messages on standard error do not fail a case.
        for (const std::string& part : c.inErr) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
        for (const std::string& f : c.made) EXPECT_TRUE(exists(path(f))) << f << "\n" << r.err;
        for (const std::string& f : c.notMade) EXPECT_FALSE(exists(path(f))) << f;
        if (c.report.empty()) continue;
        const std::string text = c.report == "-" ? r.out : readFile(path(c.report));
        EXPECT_TRUE(wellFormedUtf8(text)) << text;
        const std::vector<Json> lines = reportLines(text);
        // Has to stop the test, because the loop below indexes both lists with the same number.
        ASSERT_EQ(lines.size(), c.lines.size()) << text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Json& got = lines[i];
            const Line& want = c.lines[i];
            SCOPED_TRACE(want.input);
            const bool failed = want.status == "failed";
            // The keys are compared as a list, so their order is part of what is checked; "error"
            // comes last and is there just for a failed input.
            std::vector<std::string> keys = {"schema", "input", "output", "status", "exitCode", "milliseconds",
                                             "notDrawn", "failedRecords", "endedEarly"};
            if (failed) keys.push_back("error");
            EXPECT_EQ(got.order, keys);
            // Skips the line after reporting it, because at() would throw for a key that is
            // missing.
            if (got.order != keys) continue;
            EXPECT_EQ(got.members.at("schema").text, "1");
            EXPECT_EQ(got.members.at("input").text, want.input);
            // Compares the text alone, so a bare null matches "null"; that is expected where
            // --keep-paths refuses a path and no output name exists.
            EXPECT_EQ(got.members.at("output").text, want.output);
            EXPECT_EQ(got.members.at("status").text, want.status);
            // The code belongs to the one input, not to the run: in r6.json the command ends with
            // 1, while cut.emf has 3 and a.emf has 0.
            EXPECT_EQ(got.members.at("exitCode").text, failed ? "1" : want.status == "partial" ? "3" : "0");
            // The time taken cannot be known beforehand, so it is only required to be a whole
            // number in digits.
            const std::string& ms = got.members.at("milliseconds").text;
            EXPECT_TRUE(!ms.empty() && ms.find_first_not_of("0123456789") == std::string::npos) << ms;
            EXPECT_EQ(countsText(got.members.at("failedRecords")), want.failedRecords);
            EXPECT_EQ(countsText(got.members.at("notDrawn")), want.notDrawn);
            EXPECT_EQ(got.members.at("endedEarly").text, want.endedEarly ? "true" : "false");
            if (failed) {
                EXPECT_NE(got.members.at("error").text.find(want.error), std::string::npos);
            }
        }
    }
}

// A new folder should get 0777 less the umask: 022 leaves 0755 and 027 leaves 0750. The option
// --keep-paths adds a third level, so that parents, output folder and kept subfolder are all
// compared.
TEST_F(Pipelines, MadeFoldersTakeTheUmask) {
    struct Case {
        const char* umask;
        mode_t mode;
    };
    for (const Case& c : {Case{"022", 0755}, Case{"027", 0750}}) {
        SCOPED_TRACE(c.umask);
        // Folders left from the previous umask would keep their old mode, so each round starts
        // without them.
        std::system(("rm -rf '" + path("made") + "'").c_str());
        // The umask is set in the child shell, which leaves the test process's own umask alone.
        const std::string command = "cd '" + dir_ + "' && umask " + c.umask + " && " + EMFSRC_CLI +
                                    " svg -d made/out --keep-paths sub/a.emf";
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (const char* folder : {"made", "made/out", "made/out/sub"}) {
            struct stat info {};
            ASSERT_EQ(::stat(path(folder).c_str(), &info), 0) << folder;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
            // The mask drops the file type bits but keeps setuid, setgid and sticky, so one of
            // those set by surprise would fail too.
            EXPECT_EQ(info.st_mode & 07777, c.mode) << folder;
        }
        EXPECT_TRUE(exists(path("made/out/sub/a.svg")));
    }
}

// Compressed bytes are never written to a terminal; a file named on a terminal's command line
// is written as asked.
TEST_F(Pipelines, GzipIsRefusedOnATerminal) {
    // The test holds the master side and gives each child the other side as standard output, which
    // makes isatty true there without a real terminal. It stays open until the last child has
    // ended. O_NOCTTY keeps it from becoming the controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    // The other side can be opened only after grantpt and unlockpt, so both come before its name
    // is used.
    ASSERT_EQ(::unlockpt(master), 0);
    // Copied into a string, as ptsname returns a buffer that a later call may overwrite.
    const std::string terminal = ::ptsname(master);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string made;
    };
    // Paths are absolute here because the command is started directly, without the change of
    // folder that run() makes. The first two cases would write to standard output and are refused;
    // the others name a file or folder and succeed.
    const Case cases[] = {
        {{"svg", "-z", path("a.emf")}, 2, ""},
        {{"svg", "--gzip", path("a.emf"), "-o", "-"}, 2, ""},
        {{"svg", "-z", path("a.emf"), "-o", path("t.svgz")}, 0, "t.svgz"},
        {{"svg", "-z", "-d", path("out"), path("a.emf")}, 0, "out/a.svgz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        // The pointers lead into the case's own strings, which outlive the spawn; the list must
        // end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(EMFSRC_CLI)};
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string err = dir_ + ".stderr";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, terminal.c_str(), O_WRONLY | O_NOCTTY, 0);
        // Standard error goes to a file, so that the message can be read back while standard
        // output stays a terminal.
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, EMFSRC_CLI, &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        int raw = 0;
        // Waiting first makes sure the child has finished writing before its messages are read.
        ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << readFile(err);
        if (c.status == 2) {
            EXPECT_NE(readFile(err).find("emfsrc svg: -z does not write compressed output to a terminal\n"),
                      std::string::npos)
                << readFile(err);
        } else {
            // Writing to a named file must succeed silently, even though standard output is a
            // terminal.
            EXPECT_EQ(readFile(err), "");
            EXPECT_TRUE(exists(path(c.made))) << c.made;
        }
    }
    ::close(master);
}

}  // namespace
}  // namespace emfsrc::test
