// The command line as people use it: option forms, standard input and output, batches, and
// every way a file can fail, each with its exit status, its one-line message and no file left.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/sample_drawing.h"
#include "tests/tools/cli_run.h"

namespace emfsrc::test {
namespace {

bool exists(const std::string& path) {
    struct stat info {};
    // lstat looks at the name itself, so a symbolic link counts as existing even when it leads
    // nowhere.
    return ::lstat(path.c_str(), &info) == 0;
}

// Names in a folder that start with a dot: what a temporary output file would be called.
std::vector<std::string> hiddenEntries(const std::string& folder) {
    // A folder that cannot be opened gives an empty list, the same as one without hidden files, so
    // callers have to name one that exists.
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name[0] == '.' && name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

std::size_t lineCount(const std::string& s) {
    std::size_t n = 0;
    // Adds 1 for each newline, so a message counts as a line only if it ends with one.
    for (char c : s) n += c == '\n';
    return n;
}

// A drawing that takes a while to convert: `polylines` polylines of 500 points each.
std::vector<std::uint8_t> longDrawing(int polylines) {
    Body line;
    line.rect(0, 0, 1000, 1000).u32(500);
    // The remainder keeps y between 0 and 999, inside the bounds and the 16-bit range: point 142
    // has y 994, point 143 has 1001 - 1000 = 1.
    for (int i = 0; i < 500; ++i) line.point16(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i * 7 % 1000));
    EmfWriter writer;
    for (int k = 0; k < polylines; ++k) writer.record(EMR_POLYLINE16, line);
    return writer.finish();
}

// A folder of inputs for one test process; the command runs inside it.
class CliForms : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side out of each other's
        // folders.
        dir_ = testing::TempDir() + "emfsrc_forms_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
        // An earlier process may have had the same id and left its folder behind; mkdir below
        // would fail on it.
        std::system(("rm -rf '" + dir_ + "'").c_str());
        ASSERT_EQ(::mkdir(dir_.c_str(), 0755), 0);
        for (const char* sub : {"/out", "/sub", "/other"}) ::mkdir((dir_ + sub).c_str(), 0755);
        sample_ = sampleDrawing();
        writeFile(path("a.emf"), sample_);
        writeFile(path("b.emf"), sample_);
        writeFile(path("other/a.emf"), sample_);
        writeFile(path("r.emf"), sample_);
        writeFile(path("r.svg"), sample_);  // an EMF named as r.emf's output would be
        writeFile(path("not.emf"), std::string(200, '\7'));
        writeFile(path("file"), std::string("a file, not a folder"));
        writeFile(path("target.svg"), std::string("old"));
        // The link's target is relative to the folder the link is in, so it leads to the
        // target.svg written just above.
        ASSERT_EQ(::symlink("target.svg", path("link.svg").c_str()), 0);
        // Three records of two kinds that the converter reads but does not draw, two of one and
        // one of the other. The expected warning and the JSON counts further down depend on these
        // numbers.
        writeFile(path("undrawn.emf"), EmfWriter()
                                           .record(EMR_EXTFLOODFILL, Body().zeros(100))
                                           .record(EMR_FRAMERGN, Body().zeros(8))
                                           .record(EMR_EXTFLOODFILL, Body().zeros(4))
                                           .finish());
        // Writes to /dev/full fail with "No space left on device". A command that put its output
        // in place by renaming could, as the superuser, swap the device for a plain file; hence
        // the check here and again in TearDown.
        ASSERT_TRUE(isCharacterDevice("/dev/full"));
    }
    void TearDown() override {
        EXPECT_TRUE(isCharacterDevice("/dev/full")) << "a test replaced /dev/full";
        // The permissions come first because tests leave read-only folders and files behind, and
        // rm cannot empty a folder that its owner may not write to.
        std::system(("chmod -R u+rwx '" + dir_ + "'; rm -rf '" + dir_ + "'").c_str());
    }

    static bool isCharacterDevice(const char* p) {
        struct stat info {};
        return ::stat(p, &info) == 0 && S_ISCHR(info.st_mode);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs `emfsrc ARGS` in the folder; ARGS may redirect standard input or output itself.
    CliRun run(const std::string& args) const {
        // The captured output lies beside the folder, not in it, so it does not turn up among the
        // files that the tests look for.
        const std::string out = dir_ + ".stdout", err = dir_ + ".stderr";
        const std::string command = "cd '" + dir_ + "' && " + EMFSRC_CLI + " " + args;
        // A '>' anywhere in the arguments means that they direct standard output themselves, and a
        // second redirection would undo theirs. Standard error is captured in either case.
        const std::string redirected = args.find('>') == std::string::npos
                                           ? command + " >'" + out + "' 2>'" + err + "'"
                                           : command + " 2>'" + err + "'";
        // When the arguments redirect standard output, this file is not written again, and without
        // the removal the text of an earlier run would be read as this one's.
        std::remove(out.c_str());
        const int raw = std::system(redirected.c_str());
        return finishedRun(raw, out, err);
    }

    // Starts `emfsrc ARGS` without waiting for it, its standard output and error sent to files
    // beside the folder, and SIGINT, SIGTERM and SIGHUP at their default actions (the tests may
    // have been started with some of them ignored, which the command would keep).
    pid_t spawn(const std::vector<std::string>& args) const {
        // The array holds pointers into args and must end with a null pointer. The strings have to
        // stay alive until posix_spawn returns; the casts are there because it takes pointers to
        // non-const characters.
        std::vector<char*> argv{const_cast<char*>(EMFSRC_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string out = dir_ + ".stdout", err = dir_ + ".stderr";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        // A signal that is ignored stays ignored across the start of a new program, so these three
        // are set back explicitly.
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // The mask is inherited as well; an empty one keeps a signal blocked in the test process
        // from being held back in the command.
        posix_spawnattr_setsigmask(&attributes, &none);
        // The two sets above take effect only with these flags.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = -1;
        // posix_spawn returns an error number and may leave pid undefined on failure, so it is set
        // to -1, the value that callers test for.
        if (posix_spawn(&pid, EMFSRC_CLI, &files, &attributes, argv.data(), environ) != 0) pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }

    // Has no slash at its end, which is why adding ".stdout" names a file beside the folder.
    std::string dir_;
    std::vector<std::uint8_t> sample_;
};

TEST_F(CliForms, StatusMessageAndFiles) {
    const bool root = ::geteuid() == 0;
    struct Case {
        std::string args;
        int status;
        // The exact number of lines, so an extra message fails the case as a missing one does.
        std::size_t errLines;
        // An empty string is found in any text, so "" checks nothing here; with errLines 0
        // standard error may still hold no complete line.
        std::string inErr;   // a part of standard error
        std::string outHas;  // a part of standard output
        std::vector<std::string> made;     // files that must exist afterwards
        std::vector<std::string> notMade;  // files that must not
    };
    // The cases run in this order in one folder that is not emptied between them, so a name in
    // notMade must be one that no earlier case writes. Status 1 is for a file that failed, 2 for a
    // wrong command line. A batch adds a summary line: two failures of three files make three
    // lines. In the last case r.emf fails because its output would be the input r.svg, while r.svg
    // itself is converted to r.svg.svg.
    std::vector<Case> cases = {
        {"svg a.emf -o o1.svg", 0, 0, "", "", {"o1.svg"}, {}},
        {"svg a.emf -oo2.svg", 0, 0, "", "", {"o2.svg"}, {}},
        {"svg a.emf --output=o3.svg", 0, 0, "", "", {"o3.svg"}, {}},
        {"svg --output o4.svg a.emf", 0, 0, "", "", {"o4.svg"}, {}},
        {"svg -- a.emf", 0, 0, "", "</svg>", {}, {}},
        {"svg - < a.emf", 0, 0, "", "</svg>", {}, {}},
        {"svg -o - - < a.emf", 0, 0, "", "</svg>", {}, {}},
        {"info - < a.emf", 0, 0, "", "file: standard input", {}, {}},
        {"svg -q undrawn.emf -o u1.svg", 0, 0, "", "", {"u1.svg"}, {}},
        {"svg undrawn.emf -o u2.svg", 0, 1,
         "emfsrc: undrawn.emf: 3 records not drawn: EMR_EXTFLOODFILL \u00d72, EMR_FRAMERGN \u00d71\n", "",
         {"u2.svg"}, {}},
        {"svg a.emf b.emf --out-dir out -j 2", 0, 0, "", "", {"out/a.svg", "out/b.svg"}, {}},
        {"svg -j1 -dout a.emf b.emf", 0, 0, "", "", {"out/a.svg", "out/b.svg"}, {}},
        {"svg --jobs=3 --out-dir=out --gzip a.emf", 0, 0, "", "", {"out/a.svgz"}, {}},
        {"svg a.emf b.emf", 2, 2, "several FILEs need --out-dir", "", {}, {}},
        {"svg a.emf -o", 2, 2, "-o needs a file name", "", {}, {}},
        {"svg --bogus a.emf", 2, 2, "unknown option --bogus", "", {}, {}},
        {"svg -j 0 a.emf -d out", 2, 2, "-j needs a number", "", {}, {}},
        {"svg", 2, 1, "usage: emfsrc svg", "", {}, {}},
        {"--version", 0, 0, "", "emfsrc ", {}, {}},
        {"svg --help", 0, 0, "", "--out-dir", {}, {}},
        {"svg missing.emf -o m.svg", 1, 1, "emfsrc: cannot open missing.emf: No such file or directory\n", "", {},
         {"m.svg"}},
        {"svg sub -o d.svg", 1, 1, "emfsrc: cannot open sub: Is a directory\n", "", {}, {"d.svg"}},
        {"svg not.emf -o n.svg", 1, 1, "emfsrc: not.emf: not an EMF file\n", "", {}, {"n.svg"}},
        {"svg a.emf -o file/x.svg", 1, 1, "emfsrc: cannot write file/x.svg: Not a directory\n", "", {}, {}},
        {"svg a.emf -o nowhere/x.svg", 1, 1, "emfsrc: cannot write nowhere/x.svg: No such file or directory\n",
         "", {}, {}},
        {"svg a.emf > /dev/full", 1, 1, "emfsrc: cannot write standard output: No space left on device\n", "", {},
         {}},
        {"info a.emf > /dev/full", 1, 1, "emfsrc: cannot write standard output: No space left on device\n", "",
         {}, {}},
        {"svg a.emf -o /dev/full", 1, 1, "emfsrc: cannot write /dev/full: No space left on device\n", "", {}, {}},
        {"svg -z a.emf -o /dev/full", 1, 1, "emfsrc: cannot write /dev/full: No space left on device\n", "", {}, {}},
        {"svg a.emf -o a.emf", 1, 1, "emfsrc: a.emf: the output a.emf is the input file\n", "", {}, {}},
        {"svg --out-dir out a.emf not.emf missing.emf", 1, 3, "emfsrc: 2 of 3 files failed: not.emf, missing.emf\n",
         "", {"out/a.svg"}, {"out/not.svg", "out/missing.svg"}},
        {"svg -d out -j1 a.emf other/a.emf", 1, 2,
         "emfsrc: other/a.emf: the output out/a.svg would overwrite the output of a.emf\n", "", {"out/a.svg"}, {}},
        {"svg -d . r.emf r.svg", 1, 2, "emfsrc: r.emf: the output ./r.svg would overwrite the input r.svg\n", "",
         {"r.svg.svg"}, {}},
    };
    if (!root) {
        // The superuser reads and writes through any permission bits.
        writeFile(path("locked.emf"), sample_);
        ::chmod(path("locked.emf").c_str(), 0);
        ::mkdir(path("ro").c_str(), 0555);
        cases.push_back({"svg locked.emf -o l.svg", 1, 1, "emfsrc: cannot open locked.emf: Permission denied\n", "", {}, {"l.svg"}});
        cases.push_back({"svg a.emf -o ro/x.svg", 1, 1, "emfsrc: cannot write ro/x.svg: Permission denied\n", "", {}, {}});
        writeFile(path("readonly.svg"), std::string("kept"));
        ::chmod(path("readonly.svg").c_str(), 0444);
        // Renaming a new file over this one would need write permission on the folder only, which
        // is there, so the case shows that the output's own bits count. Its content is compared
        // after the loop.
        cases.push_back({"svg a.emf -o readonly.svg", 1, 1, "emfsrc: cannot write readonly.svg: Permission denied\n", "",
                         {"readonly.svg"}, {}});
    }
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_EQ(lineCount(r.err), c.errLines) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << c.args << "\n" << r.out.substr(0, 200);
        for (auto& f : c.made) EXPECT_TRUE(exists(path(f))) << c.args << ": " << f;
        for (auto& f : c.notMade) EXPECT_FALSE(exists(path(f))) << c.args << ": " << f;
        // Checked after each case, failed ones included, so a temporary file left behind is blamed
        // on the command that made it.
        EXPECT_EQ(hiddenEntries(dir_), std::vector<std::string>()) << c.args;
        EXPECT_EQ(hiddenEntries(path("out")), std::vector<std::string>()) << c.args;
    }
    // Cases above name these two inputs as outputs, a.emf directly and r.svg by way of a batch;
    // both must have kept every byte.
    EXPECT_EQ(readFile(path("a.emf")), std::string(sample_.begin(), sample_.end()));
    EXPECT_EQ(readFile(path("r.svg")), std::string(sample_.begin(), sample_.end()));
    if (!root) {
        EXPECT_EQ(readFile(path("readonly.svg")), "kept");
    }
}

TEST_F(CliForms, SymlinkedOutputIsWrittenThrough) {
    // The failing run has to come first, while the target still holds its old content.
    CliRun failed = run("svg not.emf -o link.svg");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(readFile(path("target.svg")), "old") << "a failed conversion left its target alone";

    CliRun r = run("svg a.emf -o link.svg");
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat info {};
    // lstat, unlike stat, does not follow the link, so it shows whether the link was replaced by a
    // file.
    ASSERT_EQ(::lstat(path("link.svg").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    EXPECT_EQ(readFile(path("target.svg")), run("svg a.emf").out);
    EXPECT_EQ(hiddenEntries(dir_), std::vector<std::string>());
}

// In a batch, outputs are told apart by the files they would write, not by their names: a
// symbolic link in the folder that leads one output onto another's file, or onto an input,
// fails that file as a name clash does, and the earlier output stays whole.
TEST_F(CliForms, BatchOutputsLedOntoOneFileFail) {
    // q.emf leads to a different drawing from p.emf, so the comparison with p's picture would show
    // if q had been written over it.
    writeFile(path("p.emf"), sample_);
    ::symlink("undrawn.emf", path("q.emf").c_str());
    const std::string pictureOfP = run("svg p.emf").out;
    struct Case {
        std::string args;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
        std::string old;    // a file there before, or ""
        std::string said;
        std::string keeps;  // the file that holds p's picture afterwards
    };
    const std::string overwrites = "emfsrc: q.emf: the output out/q.svg would overwrite ";
    // A link's target counts from the folder the link is in, so out/p.svg pointing to q.svg means
    // out/q.svg. In the third case p goes through two links to other/new.svg, which does not exist
    // beforehand, and q leads there directly. With two jobs it must still be q.emf that fails,
    // whichever conversion is quicker. In the last case q's output would land on the input p.emf.
    const Case cases[] = {
        {"svg -j1 -d out p.emf q.emf", {{"out/p.svg", "q.svg"}}, "", overwrites + "the output of p.emf\n", "out/q.svg"},
        {"svg -j2 -d out p.emf q.emf", {{"out/p.svg", "q.svg"}}, "out/q.svg", overwrites + "the output of p.emf\n",
         "out/q.svg"},
        {"svg -j1 -d out p.emf q.emf",
         {{"out/p.svg", "r.svg"}, {"out/r.svg", "../other/new.svg"}, {"out/q.svg", "../other/new.svg"}}, "",
         overwrites + "the output of p.emf\n", "other/new.svg"},
        {"svg -j1 -d out p.emf q.emf", {{"out/q.svg", "../p.emf"}}, "", overwrites + "the input p.emf\n", "out/p.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " with " + c.links.front().first + " -> " + c.links.front().second);
        // The stars stand outside the quotes so that the shell expands them; both folders stay and
        // lose their contents, links of the previous case included.
        std::system(("rm -rf '" + path("out") + "'/* '" + path("other") + "'/*").c_str());
        if (!c.old.empty()) writeFile(path(c.old), std::string("old"));
        for (const auto& [name, target] : c.links) ASSERT_EQ(::symlink(target.c_str(), path(name).c_str()), 0) << name;
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // One line for q.emf and one for the batch's summary.
        EXPECT_EQ(lineCount(r.err), 2u) << r.err;
        EXPECT_EQ(readFile(path(c.keeps)), pictureOfP);
        // The input is compared too, as the last case has a link that leads onto it.
        EXPECT_EQ(readFile(path("p.emf")), std::string(sample_.begin(), sample_.end()));
        EXPECT_EQ(hiddenEntries(path("out")), std::vector<std::string>());
    }
}

// A conversion ended by SIGINT, SIGTERM or SIGHUP while it replaces existing outputs ends by
// that signal, leaves every output as it was and no temporary file beside them.
TEST_F(CliForms, ASignalDuringAConversionLeavesNoTemporaryFile) {
    struct Case {
        int signal;
        std::vector<std::string> args;
        std::vector<std::string> outputs;
    };
    // The paths are complete because spawn, unlike run, does not change into the folder first.
    const Case cases[] = {
        {SIGTERM, {"svg", path("long.emf"), "-o", path("out/long.svg")}, {"out/long.svg"}},
        {SIGHUP, {"svg", path("long.emf"), "-o", path("out/long.svg")}, {"out/long.svg"}},
        {SIGINT, {"svg", "-j2", "-d", path("out"), path("long.emf"), path("long2.emf")}, {"out/long.svg", "out/long2.svg"}},
    };
    // Made before long.emf exists, which a symbolic link allows. Both names then follow each
    // longer drawing that is written, and the batch has two inputs.
    ASSERT_EQ(::symlink("long.emf", path("long2.emf").c_str()), 0);
    int drawn = 0;  // the polylines in long.emf
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        // A conversion that ended before its signal came is tried again on a longer drawing.
        bool caught = false;
        // At most four tries, with 4000, 8000, 16000 and 32000 polylines; the next case starts at
        // 4000 again.
        for (int attempt = 0, polylines = 4000; attempt < 4 && !caught; ++attempt, polylines *= 2) {
            if (drawn != polylines) writeFile(path("long.emf"), longDrawing(polylines));
            drawn = polylines;
            // Every try starts from old outputs, as an earlier one may have replaced them with
            // whole documents.
            for (const std::string& o : c.outputs) writeFile(path(o), std::string("old"));
            const pid_t pid = spawn(c.args);
            ASSERT_GT(pid, 0);
            // The signal goes as soon as a temporary file stands beside an output.
            int status = 0;
            bool ended = false;
            // Ends when a hidden file appears or the command is over. WNOHANG makes waitpid return
            // 0 while it still runs, and the pause of a millisecond keeps the loop from taking a
            // whole processor.
            while (!ended && hiddenEntries(path("out")).empty()) {
                ended = ::waitpid(pid, &status, WNOHANG) == pid;
                if (!ended) ::usleep(1000);
            }
            // Once waitpid has collected the process its id may be given to another, so the signal
            // is sent only if that has not happened.
            if (!ended) {
                ::kill(pid, c.signal);
                ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            }
            // Whenever it came, no temporary file is left and every output is old or whole.
            EXPECT_EQ(hiddenEntries(path("out")), std::vector<std::string>());
            bool oldKept = false;
            for (const std::string& o : c.outputs) {
                const std::string now = readFile(path(o));
                oldKept = oldKept || now == "old";
                // A whole document starts with "<?xml" and ends with the seven characters of
                // "</svg>" and a newline; one cut short lacks the end. The size is tested first
                // because size() - 7 would wrap around on a shorter file.
                const bool whole = now.rfind("<?xml", 0) == 0 && now.size() >= 7 && now.substr(now.size() - 7) == "</svg>\n";
                EXPECT_TRUE(now == "old" || whole) << o << " holds " << now.size() << " bytes";
            }
            // Dying by the signal is not enough: at least one output must still be old, which
            // shows that the signal came before the work was finished.
            caught = WIFSIGNALED(status) && WTERMSIG(status) == c.signal && oldKept;
            if (!caught) {
                // A try that does not count as caught must have ended by itself with status 0; its
                // standard error is shown if not.
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir_ + ".stderr");
            }
        }
        EXPECT_TRUE(caught) << "every conversion ended before its signal came";
    }
}

TEST_F(CliForms, OutputFilesGetTheirPermissionsAndWholeDocument) {
    // A new file gets 0666 less the umask, a replaced one keeps its bits; either way the whole
    // document is in place and no temporary file is left beside it.
    writeFile(path("kept.svg"), std::string("old"));
    ::chmod(path("kept.svg").c_str(), 0640);
    struct Case {
        const char* umask;
        const char* args;
        const char* file;
        mode_t mode;
    };
    // 0666 without the bits of 022 is 0644, without 077 it is 0600 and without 027 it is 0640. The
    // last case tells the two rules apart: under 077 a new file would get 0600, but kept.svg stays
    // at 0640.
    const Case cases[] = {
        {"022", "svg a.emf -o new1.svg", "new1.svg", 0644},
        {"077", "svg a.emf -o new2.svg", "new2.svg", 0600},
        {"027", "svg -d out -j 2 a.emf b.emf", "out/b.svg", 0640},
        {"077", "svg a.emf -o kept.svg", "kept.svg", 0640},
    };
    const std::string document = run("svg a.emf").out;
    for (const Case& c : cases) {
        // The umask is set inside the shell that system starts, so the test process keeps its own.
        const std::string command = "cd '" + dir_ + "' && umask " + c.umask + " && " + EMFSRC_CLI + " " + c.args;
        EXPECT_EQ(std::system(command.c_str()), 0) << c.args;
        struct stat info {};
        ASSERT_EQ(::stat(path(c.file).c_str(), &info), 0) << c.args;
        // The mask leaves out the file type, which st_mode holds in its higher bits.
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.args;
        EXPECT_EQ(readFile(path(c.file)), document) << c.args;
        EXPECT_EQ(hiddenEntries(dir_), std::vector<std::string>()) << c.args;
        EXPECT_EQ(hiddenEntries(path("out")), std::vector<std::string>()) << c.args;
    }
}

TEST_F(CliForms, GzipOutputHoldsTheSameDocument) {
    const std::string plain = run("svg a.emf").out;
    ASSERT_EQ(run("svg a.emf -o g.svgz").status, 0);
    // Here the option asks for gzip, as the name g2 does not; above, the ending .svgz is enough.
    ASSERT_EQ(run("svg --gzip a.emf -o g2").status, 0);
    const std::string packed = readFile(path("g.svgz"));
    // The two files have different names, so equal bytes also show that the output's name is not
    // stored in them.
    EXPECT_EQ(packed, readFile(path("g2"))) << "the same input gives the same bytes";
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8b);

    // The 16 spare bytes let a slightly longer document come out in full and fail the comparison.
    std::string unpacked(plain.size() + 16, '\0');
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib accept a gzip header and trailer only.
    ASSERT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(unpacked.data());
    z.avail_out = static_cast<uInt>(unpacked.size());
    // All input and room for all output are there, so one call must do; Z_STREAM_END means that
    // the trailer's checksum and length matched as well.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    // Cuts off the unused zeros, which would otherwise make the comparison fail.
    unpacked.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(unpacked, plain);
}

TEST_F(CliForms, InfoJsonGivesPageCountsAndRecordsNotDrawn) {
    CliRun r = run("info --json undrawn.emf");
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole line is compared, so the order of the keys and the number of decimals count too.
    // The three records not drawn, the header and the end record make the 5 read; not drawing them
    // is no failure, so failedRecords and the status stay 0.
    EXPECT_EQ(r.out,
              "{\"schema\": 1, \"file\": \"undrawn.emf\", \"pageFrame\": {\"left\": 0, \"top\": 0, \"right\": 672, \"bottom\": 950}, "
              "\"pageSize\": {\"widthInches\": 8.2677, \"heightInches\": 11.6929, \"widthMillimetres\": 210.0000, "
              "\"heightMillimetres\": 297.0000}, \"objects\": {\"GO_END\": 1}, \"failedRecords\": 0, "
              "\"notDrawn\": {\"EMR_EXTFLOODFILL\": 2, \"EMR_FRAMERGN\": 1}, \"endedBeforeEof\": false, \"recordsRead\": 5, \"reachedEnd\": true}\n");
    CliRun text = run("info undrawn.emf");
    EXPECT_NE(text.out.find("records not drawn:\n  EMR_EXTFLOODFILL 2\n  EMR_FRAMERGN 1\n"), std::string::npos)
        << text.out;
}

}  // namespace
}  // namespace emfsrc::test
