/*
 * Tests the info command by running CliMain on small landmark files written into a per-process
 * temporary folder and comparing the exit code and both streams exactly. Each specimen gives one
 * tab-separated line on stdout, followed by a "specimens=N" total. Messages go to stderr, prefixed
 * with the file name and usually the line number. The exit codes seen here are 0 for success, even
 * with warnings, 1 for files that cannot be read, and 2 for bad arguments. The last tests run the
 * built program through the shell: one compares its output on the example data, and one checks
 * which shared libraries the loader maps.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "cli/Commands.h"

namespace {

namespace fs = std::filesystem;

// Exit code plus everything the command wrote to stdout and stderr.
struct TRun {
  int code;
  std::string out, err;
};

TRun Cli(const TCliArgs& args) {
  std::ostringstream out, err;
  const int code = CliMain(args, out, err);
  SetDecimalSeparator('.');  // --decimal changes the process-wide separator
  return {code, out.str(), err.str()};
}

class InfoCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unlike the other fixtures, the folder is not cleared first; create_directories also succeeds
    // when it already exists.
    dir = fs::temp_directory_path() / ("morvex-info-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    // Binary mode writes "\r\n" as given, so tests can feed files with CRLF line ends.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir;
};

TEST_F(InfoCommand, OneTabSeparatedLinePerSpecimen) {
  // Worked example of the columns: the number, the ID, the dimension (2 for LM=, 3 for LM3=), the
  // landmarks, the curves, the curve points (2 + 3 = 5), the outlines, the image and the scale.
  // The ID keeps its inner space and loses its trailing spaces, and the image path keeps its
  // backslashes. A specimen without an ID shows its zero-based position in the file, as the
  // expected lines show: 0 for the first and 1 for the second.
  const std::string f =
      Write("a.lmk",
            "LM=2\r\n1 1\r\n2 2\r\nCURVES=2\r\nPOINTS=2\r\n0 0\r\n1 1\r\nPOINTS=3\r\n"
            "0 0\r\n1 1\r\n2 2\r\nOUTLINES=1\r\nCHAIN=1\r\n0 0\r\n0\r\n"
            "IMAGE=C:\\pics\\a b.jpg\r\nID=wing 7  \r\nSCALE=0.0125\r\nLM3=1\r\n1 2 3\r\n");
  const TRun r = Cli({"info", f});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "1\twing 7\t2\t2\t2\t5\t1\tC:\\pics\\a b.jpg\t0.0125\n"
            "2\t1\t3\t1\t0\t0\t0\t\t0\n"
            "specimens=2\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(InfoCommand, DecimalComma) {
  const std::string f = Write("c.lmk", "LM=1\n1,5 2,5\nSCALE=0,5\n");
  // With a comma separator, "1,5" reads as a number, yet the scale is printed as 0.5: output
  // always uses a period.
  EXPECT_EQ(Cli({"info", "--decimal=,", f}).out, "1\t0\t2\t1\t0\t0\t0\t\t0.5\nspecimens=1\n");
  const TRun period = Cli({"info", f});
  EXPECT_EQ(period.code, 1);
  EXPECT_EQ(period.err, f + ":2: , character found but decimal option set to . Change decimal "
                            "separation character?\n");
  // Only . and , are accepted separators; any other character is a usage error.
  EXPECT_EQ(Cli({"info", "--decimal=;", f}).code, 2);
}

TEST_F(InfoCommand, ErrorsStopsAndBoxesWithTheirLines) {
  struct Case {
    std::string text;
    int code;
    std::string err;  // after "FILE:"
  };
  // Each error case reports only its first problem and exits with 1. The warnings case exits with
  // 0, keeps the last ID and treats a negative count as zero.
  const std::vector<Case> cases = {
      {"LM=1\n1 1\nLM=1\n1 1 1\n", 1, "4: Error in reading coordinates: 1 1 1\n"},
      {"LM=1\n1 1\nLM=\n", 1, "3: reading stopped: LM=: the count is missing\n"},
      {"LM=0\nOUTLINES=1\nRADII=3\n1 2\n", 1,
       "4: reading stopped: RADII=3: the next line must hold x1 y1 xBar yBar\n"},
      {"LM=0\nOUTLINES=2\nPOINTS=1\n1 1\n\nPOINTS=1\n", 1,
       "5: Error in input file, \"=\" not found in the line: \n"},
      {"LM=1\n1 1\nID=a\nID=b\nOUTLINES=-7\n", 0,
       "4: warning: ID given more than once for specimen 1; the last one is kept\n"
       "@5: warning: OUTLINES=-7: a negative count, read as none\n"},
      {"ID=x\n", 1, "1: Invalid format: a lmk file must begin with LM= or LM3=\n"},
  };
  for (const auto& c : cases) {
    const std::string f = Write("e.lmk", c.text);
    const TRun r = Cli({"info", f});
    EXPECT_EQ(r.code, c.code) << c.text;
    std::string expected = f + ":" + c.err;
    // Each '@' marks a further stderr line, which carries its own "FILE:" prefix; the loop expands
    // them until none remain.
    for (std::size_t p; (p = expected.find('@')) != std::string::npos;)
      expected.replace(p, 1, f + ":");
    EXPECT_EQ(r.err, expected) << c.text;
  }
}

TEST_F(InfoCommand, AGoodFileAfterABadOneIsStillListed) {
  const std::string bad = Write("bad.lmk", "LM=x\n");
  const std::string good = Write("good.lmk", "LM=0\n");
  // The bad file gives exit code 1 but no specimen, and the good file is still read, so the total
  // counts only its one specimen.
  const TRun r = Cli({"info", bad, good});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "1\t0\t2\t0\t0\t0\t0\t\t0\nspecimens=1\n");
  EXPECT_EQ(r.err, bad + ":1: Error in file, \"x\" not a valid integer\n");
  const TRun missing = Cli({"info", (dir / "none.lmk").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("Cannot open file"), std::string::npos);
}

TEST_F(InfoCommand, NanMissingOnlyWithTheOption) {
  // Specimen 1 has NaN in its second landmark and specimen 2 has NA in its first.
  const std::string f = Write("n.lmk", "LM=2\n1 1\nNaN NaN\nLM=2\nNA NA\n2 2\n");
  const TRun refused = Cli({"info", f});
  EXPECT_EQ(refused.code, 1);
  // The file is refused as a whole: no specimen line is printed, even for the landmark before the
  // NaN.
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            f + ":3: Error in reading coordinates: NaN NaN \"NaN\" marks a missing "
                "value (not a number) (--nan-missing reads them as missing landmarks)\n");
  const TRun read = Cli({"info", "--nan-missing", f});
  EXPECT_EQ(read.code, 0) << read.err;
  // With the option, both specimens keep two landmarks each, and one stderr note counts the
  // missing ones; the exit code stays 0.
  EXPECT_EQ(read.out, "1\t0\t2\t2\t0\t0\t0\t\t0\n2\t1\t2\t2\t0\t0\t0\t\t0\nspecimens=2\n");
  EXPECT_EQ(read.err, f + ": 2 landmarks written NaN or NA read as missing\n");
  // The option holds for its command only.
  EXPECT_EQ(Cli({"info", f}).code, 1);
}

TEST_F(InfoCommand, RefusesWhatIsNotARegularFile) {
  const fs::path fifo = dir / "pipe.lmk";
  // A named pipe with no writer lets the test check that the file's type is looked at before any
  // open.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const TRun r = Cli({"info", fifo.string()});  // would block for ever on the open or read
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            fifo.string() + ": Cannot open file \"" + fifo.string() + "\": not a regular file\n");
  // A directory is refused in the same way.
  EXPECT_EQ(Cli({"info", dir.string()}).code, 1);
}

TEST(Cli, HelpAndUsage) {
  const TRun help = Cli({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("info [--decimal=.|,] [--nan-missing] FILE..."), std::string::npos);
  EXPECT_NE(help.out.find("--nan-missing   read landmarks written NaN or NA"), std::string::npos);
  // Usage errors, namely no arguments, an unknown command, or info without a file, give 2; asking
  // for help gives 0.
  EXPECT_EQ(Cli({}).code, 2);
  EXPECT_EQ(Cli({"frobnicate"}).code, 2);
  EXPECT_EQ(Cli({"info"}).code, 2);
  EXPECT_EQ(Cli({"info", "--help"}).code, 0);
}

TEST(Cli, TheRealProgramListsTheExampleData) {
  // Runs the built executable from the build tree, so this test needs the program to have been
  // built first.
  const std::string cmd = std::string(MORVEX_BINARY_DIR) + "/cli/morvex2-cli info " +
                          MORVEX_EXAMPLES_DIR + "/specimens.lmk";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // A pclose result of 0 means the shell command ended with exit status 0.
  EXPECT_EQ(::pclose(p), 0);
  EXPECT_EQ(out,
            "1\tleaf-01\t2\t4\t1\t6\t1\tspecimen1.png\t0.05\n"
            "2\tleaf-02\t2\t4\t1\t6\t0\tspecimen2.png\t0.05\n"
            "3\tleaf-03\t2\t4\t0\t0\t0\tspecimen3.png\t0.05\n"
            "specimens=3\n");
}

// What a command line prints on stdout and stderr together, and its exit status.
std::pair<std::string, int> RunShell(const std::string& cmd) {
  // "2>&1" makes the shell merge stderr into the captured output; if popen fails, the result is an
  // empty output with status -1.
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  std::string out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  return {out, ::pclose(p)};
}

// The data commands start without the image libraries (Qt, OpenCV and what their codecs pull
// in), which dominated the run time of a command on a small file.
TEST(Cli, TheDataCommandsStartWithoutTheImageLibraries) {
  const std::string exe = std::string(MORVEX_BINARY_DIR) + "/cli/morvex2-cli";
  const std::string data = std::string(MORVEX_EXAMPLES_DIR) + "/specimens.lmk";
  for (const std::string& command : {"info " + data, "convert " + data + " /dev/null"}) {
    SCOPED_TRACE(command);
    // The loader names every library it maps.
    const auto [log, status] = RunShell("LD_DEBUG=libs " + exe + " " + command);
    // Without libc in the log, the logging did not work, and the missing image libraries below
    // would prove nothing.
    ASSERT_NE(log.find("libc.so"), std::string::npos) << log;
    // Name prefixes, so any version or module of these libraries counts.
    for (const char* lib : {"libopencv", "libQt6", "libdlib", "libraw"})
      EXPECT_EQ(log.find(lib), std::string::npos) << lib;
  }
}

#ifdef MORVEX_HAVE_IMAGING
TEST(Cli, TheImageCommandsRunInTheImageProgram) {
  const std::string exe = std::string(MORVEX_BINARY_DIR) + "/cli/morvex2-cli";
  // Built only with imaging support; the trace output must hold the eight radii and an area line.
  const auto [out, status] = RunShell(exe + " trace " + MORVEX_EXAMPLES_DIR +
                                      "/specimen1.png --at 390,150 --form=radii --count=8");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("RADII=8"), std::string::npos) << out;
  EXPECT_NE(out.find("area="), std::string::npos) << out;
  // Its mistakes are reported as the program's own.
  const auto [bad, badStatus] = RunShell(exe + " trace");
  EXPECT_NE(badStatus, 0);
  // A trace with no arguments must fail, and its message must name morvex2-cli.
  EXPECT_NE(bad.find("morvex2-cli"), std::string::npos) << bad;
}
#endif

}  // namespace
