/*
 * Tests the outlines and trace commands through CliMain, each test in a fresh folder named after
 * it. outlines reads a landmark file and writes its outlines to a target whose extension picks the
 * layout (.txt, .mxt, .m); when a target is refused, it is left as it was or is not created. trace
 * is built only with imaging support: it loads an image, follows a boundary from each --at point
 * and prints an LMK fragment. The fragment is followed by area, perimeter and centroid lines, and
 * the fragment alone reads back as a landmark file. BlockPng makes small grey images with one dark
 * rectangle, so expected chains stay short and exact.
 */
#include <gtest/gtest.h>

#include "common/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#ifdef MORVEX_HAVE_IMAGING
#include "imaging/ImageFiles.h"
#endif

namespace {

namespace fs = std::filesystem;

struct TRun {
  int Code;
  std::string Out, Err;
};

TRun Cli(const TCliArgs& args) {
  std::ostringstream out, err;
  const int rc = CliMain(args, out, err);
  return {rc, out.str(), err.str()};
}

class OutlineCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps tests in one process apart, and the folder is removed first so that
    // files left by an aborted run cannot affect the result.
    FDir = fs::temp_directory_path() /
           (std::string("morvex-cli-outline-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string File(const std::string& name) const { return (FDir / name).string(); }
  fs::path FDir;
};

const std::string Corpus = std::string(MORVEX_CORPUS_DIR) + "/outlines_points.lmk";
const std::string Examples = MORVEX_EXAMPLES_DIR;

TEST_F(OutlineCommands, ExportsCorpusOutlinesToEveryLayout) {
  for (const char* ext : {".txt", ".mxt", ".m"}) {
    const std::string out = File(std::string("out") + ext);
    const TRun r = Cli({"outlines", Corpus, out});
    ASSERT_EQ(r.Code, 0) << ext << r.Err;
    EXPECT_EQ(r.Err, "");
    std::istringstream lines(r.Out);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first, "Outlines saved to file " + out);
    // The first outline of the corpus has 200 points and runs counter clockwise.
    EXPECT_EQ(second, "Specimen = 1, XY = 1, n = 200 Direction = Counter clockwise");
    EXPECT_NE(r.Out.find("2 outlines saved for 2 specimens.\n"), std::string::npos) << r.Out;
    const std::string text = Slurp(out);
    if (std::string(ext) == ".txt") {
      // The TXT layout begins with an "O" header, the point count and then the first point, all
      // with CRLF line ends.
      EXPECT_EQ(text.rfind("O 1\r\n200\r\n592 1494\r\n", 0), 0u);
    }
    if (std::string(ext) == ".mxt") {
      // The MXT layout holds the same first point (592 1494) as the TXT one, followed by the next
      // point (584 1486) on the same line.
      EXPECT_EQ(text.rfind("\" specimen 1, outlineXY 1\r\n1 1 400 0\r\n592 1494  584 1486", 0), 0u);
    }
    if (std::string(ext) == ".m") {
      // The .m layout gives each specimen and outline one named array; it begins with the x values
      // in point order (592, 584, ...).
      EXPECT_EQ(text.rfind("OutlineXY_1_1 = [592 584 575 ", 0), 0u);
      EXPECT_NE(text.find("OutlineXY_2_1 = ["), std::string::npos);
    }
  }
}

TEST_F(OutlineCommands, RefusedTargetsAreLeftAlone) {
  const std::string lmk = File("keep.lmk");
  { std::ofstream(lmk, std::ios::binary) << "LM=0\r\n"; }
  TRun r = Cli({"outlines", Corpus, lmk});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err, lmk + ": Cannot save just outlines to LMK files.\n");
  // The refused LMK target keeps its bytes.
  EXPECT_EQ(Slurp(lmk), "LM=0\r\n");

  // The examples hold one chain only: not for MXT.
  const std::string mxt = File("chains.mxt");
  r = Cli({"outlines", Examples + "/specimens.lmk", mxt});
  EXPECT_EQ(r.Code, 1);
  // A chain cannot go to MXT: the run reports 0 outlines saved, exits with 1 and creates no file.
  EXPECT_NE(r.Out.find("Cannot write chain code to this file type.\n0 outlines saved for 3 "
                       "specimens.\n"),
            std::string::npos)
      << r.Out;
  EXPECT_EQ(r.Err, mxt + ": No outlines that could be saved.\n");
  EXPECT_FALSE(fs::exists(mxt));

  // ... but for TXT.
  const std::string txt = File("chains.txt");
  r = Cli({"outlines", Examples + "/specimens.lmk", txt});
  // The TXT layout accepts chain code; the file starts with its fixed header lines and then "C 1".
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(
      Slurp(txt).rfind("F    1   1\r\nMorvex version: 2.32\r\nMorvex dummy line\r\nC 1\r\n", 0),
      0u);
}

TEST_F(OutlineCommands, BadArguments) {
  // A missing target or an unknown option gives 2, while an unreadable input gives 1 and does not
  // create the target.
  EXPECT_EQ(Cli({"outlines", Corpus}).Code, 2);
  EXPECT_EQ(Cli({"outlines", "--bogus", Corpus, File("a.txt")}).Code, 2);
  const TRun r = Cli({"outlines", File("missing.lmk"), File("a.txt")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_FALSE(r.Err.empty());
  EXPECT_FALSE(fs::exists(File("a.txt")));
}

#ifdef MORVEX_HAVE_IMAGING

// A light image with a dark block of bw x bh pixels at (bx, by).
std::string BlockPng(const std::string& path, int w, int h, int bx, int by, int bw, int bh) {
  // An 8-bit grey image: pixels in the block are 0 and all others 255, and the block covers
  // columns bx to bx+bw-1 and rows by to by+bh-1.
  TIEBitmap bmp(w, h, TIEPixelFormat::ie8g);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = bmp.WritableScanLine(y);
    for (int x = 0; x < w; ++x)
      row[x] = (x >= bx && x < bx + bw && y >= by && y < by + bh) ? 0 : 255;
  }
  std::string error;
  EXPECT_TRUE(SaveImageFile(path, bmp, error)) << error;
  return path;
}

TEST_F(OutlineCommands, TraceFourByFourBlock) {
  // A 10 x 10 image whose dark block covers columns 3-6 and rows 3-6, pressed at (8,5) to its
  // right.
  const std::string png = BlockPng(File("block.png"), 10, 10, 3, 3, 4, 4);
  TRun r = Cli({"trace", png, "--at", "8,5"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  // The fragment is a chain of 12 codes starting at 3 5, followed by the measured area, perimeter
  // and centroid.
  EXPECT_EQ(r.Out,
            "LM=0\nOUTLINES=1\nCHAIN=12\n3 5\n660002224446\n"
            "area=9.0\nperimeter=12.0000\ncentroid=4.385, 4.538\n");
  // "--at=8,5" is the same as "--at 8,5"; the xy form with --count=4 prints four points.
  r = Cli({"trace", png, "--at=8,5", "--clockwise", "--form=xy", "--count=4"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("LM=0\nOUTLINES=1\nPOINTS=4\n", 0), 0u) << r.Out;
}

TEST_F(OutlineCommands, TraceSeveralPointsAndMisses) {
  const std::string png = BlockPng(File("block.png"), 10, 10, 3, 3, 4, 4);
  // The press at (2,5) finds no outline, so the run exits with 1, yet the outline found from (8,5)
  // is still printed.
  const TRun r = Cli({"trace", png, "--at", "2,5", "--at", "8,5"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err, "no outline!\n");
  EXPECT_NE(r.Out.find("CHAIN=12\n"), std::string::npos);
  // Light objects: the block is dark, so nothing light is found left of the press... except
  // the ground, which touches the left edge.
  EXPECT_EQ(Cli({"trace", png, "--at", "2,5", "--light"}).Code, 1);
  // Exit code 1 is for run-time failures (a count of 13, an image that is missing); exit code 2 is
  // for bad arguments (no --at, a point without y, an unknown form).
  EXPECT_EQ(Cli({"trace", png, "--at", "8,5", "--count=13"}).Code, 1);
  EXPECT_EQ(Cli({"trace", png}).Code, 2);
  EXPECT_EQ(Cli({"trace", png, "--at", "8"}).Code, 2);
  EXPECT_EQ(Cli({"trace", png, "--at", "8,5", "--form=polar"}).Code, 2);
  EXPECT_EQ(Cli({"trace", File("none.png"), "--at", "8,5"}).Code, 1);
}

TEST_F(OutlineCommands, TraceExampleLeafAsRadii) {
  const TRun r =
      Cli({"trace", Examples + "/specimen1.png", "--at", "390,150", "--form=radii", "--count=32"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("LM=0\nOUTLINES=1\nRADII=32\n", 0), 0u) << r.Out;
  EXPECT_NE(r.Out.find("\narea="), std::string::npos);
  // What was printed reads back as an LMK file.
  const std::string lmk = File("traced.lmk");
  { std::ofstream(lmk, std::ios::binary) << r.Out.substr(0, r.Out.find("area=")); }
  const TRun info = Cli({"info", lmk});
  EXPECT_EQ(info.Code, 0) << info.Err;
}

TEST_F(OutlineCommands, TraceReproducesTheExampleChain) {
  // The example file's chain was made by the example generator's own boundary follower.
  TdataList data;
  std::ostringstream readErr;
  ASSERT_TRUE(CliReadDataFile(Examples + "/specimens.lmk", data, readErr)) << readErr.str();
  // The first outline of the first example specimen, which must be a chain.
  const TOutline& expected = *data.Items(0)->OutlineList()->Items(0);
  ASSERT_EQ(expected.kind(), OutlineChain);
  // Image row 135, the example's start row, is traced by a press on row 136.
  const TRun r = Cli({"trace", Examples + "/specimen1.png", "--at", "300,136"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const std::string lmk = File("traced.lmk");
  { std::ofstream(lmk, std::ios::binary) << r.Out.substr(0, r.Out.find("area=")); }
  TdataList traced;
  ASSERT_TRUE(CliReadDataFile(lmk, traced, readErr)) << readErr.str();
  const TOutline& got = *traced.Items(0)->OutlineList()->Items(0);
  ASSERT_EQ(got.n(), expected.n());
  EXPECT_EQ(got.x1(), expected.x1());
  EXPECT_EQ(got.y1(), expected.y1());
  // Codes are numbered from 1, and every one must match after the count and the start point have
  // matched.
  for (std::uint32_t i = 1; i <= got.n(); ++i) ASSERT_EQ(got.geti(i), expected.geti(i)) << i;
}

TEST_F(OutlineCommands, ACutOffTraceIsAFailureWithoutArea) {
  // The boundary of a 1900 x 1400 block is longer than the tracer's 6000 codes.
  const std::string png = BlockPng(File("big.png"), 2000, 1500, 50, 50, 1900, 1400);
  const TRun r = Cli({"trace", png, "--at", "1000,700"});
  EXPECT_EQ(r.Code, 1);
  // A cut-off trace is an error: neither a chain nor an area is printed.
  EXPECT_EQ(r.Err, png + ": outline cutoff at 6000\n");
  EXPECT_EQ(r.Out.find("area="), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("CHAIN="), std::string::npos) << r.Out;
}

TEST_F(OutlineCommands, APressOnTheBottomRowFindsNoOutline) {
  // A 20 x 10 image whose block (rows 5-9) reaches the bottom edge, pressed at y 10.
  const std::string png = BlockPng(File("low.png"), 20, 10, 5, 5, 10, 5);
  const TRun r = Cli({"trace", png, "--at", "10,10"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err, "no outline!\n");
}

#endif

}  // namespace
