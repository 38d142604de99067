/*
 * Tests the LMK reader through ReadText, which appends to a TdataList and records the result flag,
 * the text of any thrown error, the shown boxes and the read report. The cases cover parsing of
 * every keyword, the table of failures (each of which must keep the list as it was before the
 * read), the outline kinds, count checking and line numbers in the report. Some tests compare
 * whole specimens through DumpSpecimen, so equality there means equal to the last bit. Tests that
 * set a CoreHooks member reset it afterwards, so the next test starts with no hook.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ReaderDump.h"

namespace {

TEST(Reader, EmptyAndBlankFilesAddNothing) {
  // An empty text and a text of only blank lines, CR and tabs both succeed without adding a
  // specimen.
  for (const char* text : {"", "\n\n  \r\n\t\n"}) {
    TdataList data;
    auto r = ReadText(text, data);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(data.Count(), 0);
  }
}

// The text uses a lowercase "lm=", a CRLF line end and SCALE with a comma. It ends with a 3-D
// specimen and a final "ID=next" line that has no newline.
TEST(Reader, ASpecimenWithEverything) {
  TdataList data;
  auto r = ReadText(
      "lm=2\n1.5 2\r\n-1 -1\nCURVES=1\nPOINTS=2\n0 0\n1 1\n"
      "IMAGE=  C:\\pics\\a  b.jpg\nID=ab cd\nCOMMENT=abc\nVARIABLES=1 2 3\nSCALE=0,25\n"
      "LM3=1\n1 2 3\nID=next",
      data);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(data.Count(), 2);
  const TSpecimen& s = *data.Items(0);
  EXPECT_EQ(s.nLM(), 2u);
  EXPECT_EQ(s.GetXY(1), (Tcoords{1.5, 2}));
  EXPECT_EQ(s.GetXY(2), (Tcoords{-1, -1}));
  EXPECT_EQ(s.getCXY(1, 2), (Tcoords{1, 1}));
  EXPECT_EQ(s.ImageFn(), "C:\\pics\\a b.jpg");  // only the first gap is reduced
  EXPECT_EQ(s.ID(), "ab cd");
  EXPECT_EQ(s.comment(), "abc ");  // a one-word text keeps its joining blank
  EXPECT_EQ(s.Variables(), "1 2 3");
  EXPECT_EQ(s.scale(), 0.25);
  // The centroid of (1.5, 2) and (-1, -1) is (0.25, 0.5). Both landmarks lie hypot(1.25, 1.5) from
  // it, so the root of their summed squares is that distance times sqrt(2).
  EXPECT_NEAR(s.csize(), std::hypot(1.25, 1.5) * std::sqrt(2.0), 1e-12);
  EXPECT_EQ(s.xMax(), 1.5);
  EXPECT_TRUE(data.AnyImages());
  const TSpecimen& t = *data.Items(1);
  EXPECT_EQ(t.nDims(), 3u);
  EXPECT_EQ(t.getXY3(1, 3), 3);
  // "next" is a single word, so it keeps the same joining blank as the one-word comment above.
  EXPECT_EQ(t.ID(), "next ");
  EXPECT_EQ(t.csize(), 0);  // 3-D specimens get no centroid
}

// Default IDs follow the list's count rather than the read: the specimen from the second read
// becomes "2", not "0".
TEST(Reader, DefaultIdsContinueAcrossAnAppend) {
  TdataList data;
  ASSERT_TRUE(ReadText("LM=1\n1 1\nLM=1\n2 2\n", data).ok);
  ASSERT_TRUE(ReadText("LM=1\n3 3\n", data).ok);
  ASSERT_EQ(data.Count(), 3);
  EXPECT_EQ(data.Items(0)->ID(), "0");
  EXPECT_EQ(data.Items(1)->ID(), "1");
  EXPECT_EQ(data.Items(2)->ID(), "2");
}

// One row of the failure table. name becomes the test's name, and boxes lists the messages the
// reader is expected to show, empty by default.
struct FailCase {
  const char* name;
  std::string text;
  std::string error;  // empty: reading stops without an error
  std::vector<std::string> boxes = {};
};

class ReaderFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(ReaderFailure, GivesTheMessageAndKeepsTheListBefore) {
  const FailCase& c = GetParam();
  TdataList data;
  // The specimen read first gets ID "kept ". The checks below prove that a failed read neither
  // removes it nor leaves partial specimens behind.
  ASSERT_TRUE(ReadText("LM=1\n5 5\nID=kept\n", data).ok);
  auto r = ReadText(c.text, data);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, c.error);
  EXPECT_EQ(r.boxes, c.boxes);
  // Whatever went wrong, the specimen read before is still there and nothing else is.
  ASSERT_EQ(data.Count(), 1);
  EXPECT_EQ(data.Items(0)->ID(), "kept ");
}

// Shared start of the message for a line that has no "=". Some rows add the offending line after
// it.
const std::string kNoEq = "Error in input file, \"=\" not found";

// Each row's name is given to gtest as the suffix of its test name, so names must be unique and
// valid identifiers. Rows with an empty error end the read with ok false but throw nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderFailure,
    ::testing::Values(
        FailCase{"FirstLineNotLm", "ID=x\nLM=1\n1 1\n",
                 "Invalid format: a lmk file must begin with LM= or LM3="},
        FailCase{"BlankBeforeEquals", "LM =2\n1 1\n2 2\n",
                 "Invalid format: a lmk file must begin with LM= or LM3="},
        FailCase{"FirstLineWithoutEquals", "hello\n", kNoEq + "\nin the line: hello"},
        FailCase{"MissingCount", "LM=\n", ""}, FailCase{"CountMinusOne", "LM=1\n1 1\nLM=-1\n", ""},
        FailCase{"NegativeCount", "LM=-2\n", "Range check error: landmark count -2"},
        FailCase{"CountNotInteger", "LM=2x\n", "Error in file,\n\"2x\" not a valid integer"},
        FailCase{"LandmarkWords", "LM=1\n1 2 3\n", "Error in reading coordinates: 1 2 3"},
        FailCase{
            "LandmarkComma", "LM=1\n1,5 2\n",
            ", character found but decimal option set to .\nChange decimal separation character?"},
        FailCase{"LandmarkBadNumber", "LM=1\n1 2a\n",
                 "'2a' is not a valid floating point value\nBad decimal character in coordinates?"},
        FailCase{"BlankLineAmongLandmarks", "LM=2\n1 1\n\n2 2\n",
                 "Error in reading coordinates: empty line (2 numbers expected)"},
        FailCase{"FileEndsInLandmarks", "LM=3\n1 1\n",
                 "Error in reading coordinates: the file ends after 1 of 3 lines"},
        FailCase{"HugeCountInSmallFile", "LM=2000000000\n1 1\n",
                 "Error in reading coordinates: the file ends after 1 of 2000000000 lines"},
        FailCase{"CurvesTwice", "LM=1\n1 1\nCURVES=1\nPOINTS=1\n1 1\nCURVES=1\nPOINTS=1\n1 1\n",
                 "Error in file,\nCURVES given more than once\nfor same specimen"},
        FailCase{"PointsNotFound", "LM=1\n1 1\nCURVES=1\nPOINT=1\n1 1\n",
                 "Error in file,\nPOINTS= not found"},
        FailCase{"CurvePointsMissing", "LM=1\n1 1\nCURVES=1\nPOINTS=\n", ""},
        FailCase{"OutlinesTwice", "LM=0\nOUTLINES=0\nOUTLINES=0\n",
                 "Error in file,\nOUTLINES given more than once\nfor same specimen"},
        FailCase{"OutlineKindUnknown", "LM=0\nOUTLINES=1\nBOX=1\n",
                 "Error in file,\nPOINTS= or CHAIN= or RADII= not found"},
        FailCase{"BlankLineBetweenOutlines", "LM=0\nOUTLINES=2\nPOINTS=1\n1 1\n\nPOINTS=1\n1 1\n",
                 kNoEq + "\nin the line: "},
        FailCase{"RadiiHeaderWords", "LM=0\nOUTLINES=1\nRADII=2\n1 2 3\n1 1\n", ""},
        FailCase{"RadiiMinusOne", "LM=0\nOUTLINES=1\nRADII=-1\n0 0 0 0\n1\n", ""},
        FailCase{"RadiiBadCentre", "LM=0\nOUTLINES=1\nRADII=1\n0 0 1,5 0\n1\n",
                 "'1,5' is not a valid floating point value\nBad decimal character in radii? "
                 "should be:."},
        FailCase{"RadiiBadStart", "LM=0\nOUTLINES=1\nRADII=1\n0.5 0 1 0\n1\n",
                 "Error in file,\n\"0.5\" not a valid integer\nBad decimal character in radii? "
                 "should be:."},
        FailCase{"TooManyRadiiOnALine", "LM=0\nOUTLINES=1\nRADII=2\n0 0 0 0\n1 2 3\n",
                 "Error in file,\nRADII=2 at line 3: more radii than its count at line 5"},
        FailCase{"PointsOutlineOneWord", "LM=0\nOUTLINES=1\nPOINTS=1\n7\n",
                 "Error in reading outline points: 7\ntwo numbers x y expected"},
        FailCase{"PointsOutlineBadNumber", "LM=0\nOUTLINES=1\nPOINTS=1\n7 y\n",
                 "'y' is not a valid floating point value\nBad decimal character in XY points? "
                 "should be:."},
        FailCase{"RadiiXYTooFewTokens", "LM=0\nOUTLINES=1\nRADIIXY=1\n7\n",
                 "Error in reading outline points: 7\ntwo numbers x y expected"},
        FailCase{"ChainTooLong", "LM=0\nOUTLINES=1\nCHAIN=12001\n0 0\n0\n",
                 "Range check error: a chain holds at most 12000 codes, not 12001"},
        FailCase{"PointsAtSpecimenLevel", "LM=1\n1 1\nPOINTS=3\n",
                 "Error in file,\nunrecognized parameter: POINTS"},
        FailCase{"ImageTwice", "LM=1\n1 1\nIMAGE=a\nIMAGE=b\n",
                 "Error in file,\nIMAGE given more than once\nfor same specimen"},
        FailCase{"CommentTwice", "LM=1\n1 1\nCOMMENT=a\nCOMMENT=b\n",
                 "Error in file,\nCOMMENT given more than once\nfor same specimen"},
        FailCase{"VariablesTwice", "LM=1\n1 1\nVARIABLES=a\nVARIABLES=b\n",
                 "Error in file,\nVARIABLES given more than once\nfor same specimen"},
        FailCase{"ScaleTwice", "LM=1\n1 1\nSCALE=1\nSCALE=2\n",
                 "Error in file,\nSCALE given more than once\nfor same specimen"},
        FailCase{"ScaleNotANumber", "LM=1\n1 1\nSCALE=big\n",
                 "'big' is not a valid floating point value"},
        FailCase{"RoundedPointOutOfRange", "LM=0\nOUTLINES=1\nPOINTS=1\n3e10 0\n",
                 "Error in file,\noutline coordinate 3.000000E+10 is outside the range of whole "
                 "numbers"}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return info.param.name; });

// The second specimen has no ID line before its chain fails, so the message shows its default ID
// "1". Only the first specimen, with ID "0", stays.
TEST(Reader, BrokenChainStartDropsOnlyItsSpecimen) {
  TdataList data;
  auto r = ReadText("LM=1\n1 1\nLM=0\nOUTLINES=1\nCHAIN=3\n1.5 0\n012\nID=x\n", data);
  EXPECT_EQ(r.error,
            "Error in reading outline for specimen 2 (ID=1\nCHAIN=3 at line 5: the start point x y "
            "must be two whole numbers (Invalid numeric input: 1.5)");
  ASSERT_EQ(data.Count(), 1);  // the specimen before the broken one stays
  EXPECT_EQ(data.Items(0)->ID(), "0");
}

// The first read leaves one specimen, and this read adds "a" before "b" fails. KeptBefore reports
// that specimens from earlier in the failed read were kept, so the list ends with two: the old one
// and "a ".
TEST(Reader, BrokenOutlineBlockDropsOnlyItsSpecimen) {
  TdataList data;
  ASSERT_TRUE(ReadText("LM=1\n9 9\n", data).ok);
  auto r = ReadText("LM=1\n1 1\nID=a\nLM=0\nID=b\nOUTLINES=1\nRADII=3\n0 0 1 1\n1 2\n", data);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error,
            "Error in reading outline for specimen 2 (ID=b \nRADII=3 at line 7 holds only 2 radii "
            "before the end of the file");
  EXPECT_TRUE(r.report.KeptBefore);
  ASSERT_EQ(data.Count(), 2);
  EXPECT_EQ(data.Items(1)->ID(), "a ");
}

TEST(Reader, OutlineBlocksOfAllFourKinds) {
  TdataList data;
  // A negative radii count marks the outline as clockwise with 40 radii. The header gives the
  // start x 3 and the centre y 20.25.
  std::string radii = "RADII=-40\n3 4 10.5 20.25\n";
  for (int line = 0; line < 2; ++line) {
    // Two lines of 20 radii each, valued line*20+k plus one half, so radius 40 is 40.5.
    for (int k = 1; k <= 20; ++k) radii += " " + std::to_string(line * 20 + k) + ".5";
    radii += line == 0 ? "\n\n" : "\n";  // a blank line between radii lines is ignored
  }
  auto r =
      ReadText("LM=0\nOUTLINES=5\nPOINTS=2\n1.5 2.5 extra\n-3.5 4\n" + radii +
                   "RADIIXY=1\n7.4 -8.6\nCHAIN=5\n10 20 ignored\n01 23\n4 trailing\nCHAIN=0\n1 2\n"
                   "ID=after\n",
               data);
  ASSERT_TRUE(r.ok) << r.error;
  const TOutlineList& list = *data.Items(0)->OutlineList();
  ASSERT_EQ(list.Count(), 5);
  const TOutline& p = *list.Items(0);
  EXPECT_EQ(p.kind(), OutlineXY);
  EXPECT_EQ(p.getPij(1, 1), 2);  // ties to even
  EXPECT_EQ(p.getPij(1, 2), 2);
  EXPECT_EQ(p.getPij(2, 1), -4);
  const TOutline& rd = *list.Items(1);
  EXPECT_EQ(rd.kind(), OutlineRadii);
  EXPECT_TRUE(rd.clockwise());
  EXPECT_EQ(rd.n(), 40u);
  EXPECT_EQ(rd.x1(), 3);
  EXPECT_EQ(rd.yBar(), 20.25);
  EXPECT_EQ(rd.getri(40), 40.5);
  const TOutline& rx = *list.Items(2);
  // RADIIXY points are rounded to whole numbers: 7.4 gives 7 and -8.6 gives -9.
  EXPECT_EQ(rx.getRij(1, 1), 7);
  EXPECT_EQ(rx.getRij(1, 2), -9);
  const TOutline& c = *list.Items(3);
  EXPECT_EQ(c.kind(), OutlineChain);
  // The word after the start point is ignored. The codes "01 23" and "4 trailing" supply the five
  // codes 0 to 4 across two lines; blanks between codes are skipped and the word after the fifth
  // code is ignored.
  EXPECT_EQ(c.x1(), 10);
  EXPECT_EQ(c.y1(), 20);
  ASSERT_EQ(c.n(), 5u);
  for (std::uint32_t i = 1; i <= 5; ++i) EXPECT_EQ(c.geti(i), i - 1);
  // CHAIN=0 still takes its start-point line "1 2" but reads no code line.
  EXPECT_EQ(list.Items(4)->n(), 0u);
  EXPECT_EQ(data.Items(0)->ID(), "after ");  // CHAIN=0 leaves the next keyword line in place
}

// Negative CURVES and OUTLINES counts give no curves and an outline list that exists but is empty.
// RADII=0 with its header makes an outline of zero radii, and reading goes on to "ID=y".
TEST(Reader, CountsThatMeanNothing) {
  TdataList data;
  auto r = ReadText(
      "LM=0\nCURVES=-2\nOUTLINES=-2\nID=x\nLM=0\nOUTLINES=1\nRADII=0\n0 0 0 0\nID=y\n", data);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(data.Items(0)->nCurves(), 0u);
  ASSERT_NE(data.Items(0)->OutlineList(), nullptr);
  EXPECT_EQ(data.Items(0)->OutlineList()->Count(), 0);
  EXPECT_EQ(data.Items(1)->OutlineList()->Items(0)->n(), 0u);
  EXPECT_EQ(data.Items(1)->ID(), "y ");
}

TEST(Reader, ChainCodesMissingFromTheFileAreAnErrorNotZeros) {
  TdataList data;
  // "77" supplies two codes, since each character is one code. With four expected, the file ends
  // early, and the only specimen is dropped, leaving the list empty.
  auto r = ReadText("LM=0\nOUTLINES=1\nCHAIN=4\n0 0\n77", data);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error,
            "Error in reading outline for specimen 1 (ID=0\nCHAIN=4 at line 3 holds only 2 codes "
            "before the end of the file");
  EXPECT_EQ(data.Count(), 0);
}

TEST(Reader, RadiiThatRunOutWithTheFileFailInsteadOfHanging) {
  TdataList data;
  auto r = ReadText("LM=0\nOUTLINES=1\nRADII=3\n0 0 0 0\n1 2", data);
  EXPECT_EQ(r.error,
            "Error in reading outline for specimen 1 (ID=0\nRADII=3 at line 3 holds only 2 radii "
            "before the end of the file");
  EXPECT_EQ(data.Count(), 0);
}

// SCALE=0 followed by SCALE=2 is accepted, unlike the table row with 1 then 2, so a zero scale
// counts as not given. Of two ID lines, the last one is kept.
TEST(Reader, ScaleZeroTwiceAndIdTwice) {
  TdataList data;
  auto r = ReadText("LM=1\n1 1\nSCALE=0\nSCALE=2\nID=a\nID=b\n", data);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(data.Items(0)->scale(), 2);
  EXPECT_EQ(data.Items(0)->ID(), "b ");
}

TEST(Reader, LongTextsAreKeptWhole) {
  const std::string comment(5000, 'c');
  TdataList data;
  ASSERT_TRUE(ReadText("LM=0\nCOMMENT=x " + comment + "\n", data).ok);
  // A text of two or more words is stored without the trailing blank that one-word texts keep.
  EXPECT_EQ(data.Items(0)->comment(), "x " + comment);
}

TEST(Reader, CommaSeparator) {
  // While this scope object lives, ',' is the decimal character for coordinates, and '.' in a
  // landmark line becomes an error.
  TDecimalScope comma(',');
  TdataList data;
  auto r = ReadText("LM=1\n1,5 -2,25\nSCALE=0.5\n", data);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(data.Items(0)->GetXY(1), (Tcoords{1.5, -2.25}));
  EXPECT_EQ(data.Items(0)->scale(), 0.5);  // the other character is taken in the scale
  auto bad = ReadText("LM=1\n1.5 2\n", data);
  EXPECT_EQ(bad.error,
            ". character found but decimal option set to ,\nChange decimal separation character?");
}

// With checkCounts true, a 2-D specimen of 2 landmarks and a 3-D one of 2 are too few. Later
// specimens must match the first one's count. A failing case leaves the list empty, so the read
// adds all or nothing.
TEST(Reader, CheckCounts) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"LM=2\n1 1\n2 2\n", "Error in specimen 1 (ID=),\ntoo few landmarks (2)"},
      {"LM3=2\n1 1 1\n2 2 2\n", "Error in specimen 1 (ID=),\ntoo few landmarks"},
      {"LM=3\n1 1\n2 2\n3 3\nLM=4\n",
       "Error in specimen 2, number of landmarks (4)\nnot the same as for previous specimen (3)"},
      {"LM3=3\n1 1 1\n2 2 2\n3 3 3\nLM3=2\n",
       "Error in specimen 2 (ID=),\nnumber of landmarks not\nthe same as for previous specimen"},
      {"LM=3\n1 1\n2 2\n3 3\nLM=3\n1 1\n2 2\n3 3\n", ""},
  };
  for (const auto& c : cases) {
    TdataList data;
    auto r = ReadText(c.text, data, true);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(data.Count(), c.error.empty() ? 2 : 0);
  }
}

TEST(Reader, LineNumbersOfStopsErrorsAndBoxes) {
  TdataList data;
  auto r = ReadText("LM=1\n1 1\nLM=2\n1 1\nx y\n", data);
  EXPECT_EQ(r.report.Line, 5);
  auto s = ReadText("LM=0\nOUTLINES=2\nPOINTS=1\n1 1\nno equals\n", data);
  EXPECT_EQ(s.report.Line, 5);
  EXPECT_EQ(s.error, kNoEq + "\nin the line: no equals");
  auto w = ReadText("LM=1\n1 1\nID=a\n\nID=b\n", data);
  ASSERT_EQ(w.report.Messages.size(), 1u);
  EXPECT_EQ(w.report.Messages[0].Line, 5);
  EXPECT_TRUE(w.report.Messages[0].Warning);
}

TEST(Reader, YieldsBeforeEachTwoDimensionalSpecimen) {
  int yields = 0;
  // The hook counts calls: two LM= specimens give 2, and the LM3= one adds none.
  CoreHooks().ProcessMessages = [&] { ++yields; };
  TdataList data;
  ReadText("LM=0\nLM3=0\nLM=0\n", data);
  CoreHooks().ProcessMessages = nullptr;
  EXPECT_EQ(yields, 2);
}

TEST(Reader, ListLessModeReadsTheFirstSpecimenAsRef) {
  // ReadReferenceSpecimen reads only the first specimen and keeps its ID. A specimen without an ID
  // line becomes "Ref". A parse error throws and leaves ref null even though it held a specimen
  // before.
  TTextFile f("LM=2\n1 1\n2 2\nID=first\nLM=1\n3 3\n");
  std::unique_ptr<TSpecimen> ref;
  EXPECT_TRUE(ReadReferenceSpecimen(f, ref));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->nLM(), 2u);
  EXPECT_EQ(ref->ID(), "first ");
  TTextFile g("LM=1\n1 1\n");
  EXPECT_TRUE(ReadReferenceSpecimen(g, ref));
  EXPECT_EQ(ref->ID(), "Ref");
  TTextFile bad("LM=1\nx\n");
  EXPECT_THROW(ReadReferenceSpecimen(bad, ref), ElmkException);
  EXPECT_EQ(ref, nullptr);
}

TEST(Reader, SpecRefersToTheFirstSpecimen) {
  TdataList data;
  TTextFile f("LM=1\n1 1\nLM=1\n2 2\n");
  TSpecimen* specimen = nullptr;
  // The specimen out-parameter is set to the list's first item, not to a separate copy.
  ASSERT_TRUE(ReadLandmarkFile(f, specimen, data, false));
  EXPECT_EQ(specimen, data.Items(0));
}

// A read specimen keeps its landmarks in its own allocation; every edit must still act on it
// as on a specimen made in the program.
TEST(Reader, ReadSpecimensEditLikeMadeOnes) {
  const std::vector<std::pair<const char*, std::function<void(TSpecimen&)>>> edits = {
      {"none", [](TSpecimen&) {}},
      {"center", [](TSpecimen& s) { s.Center(); }},
      {"normalize", [](TSpecimen& s) { s.Normalize(); }},
      {"mult", [](TSpecimen& s) { s.Mult(2.5); }},
      {"reflect", [](TSpecimen& s) { s.Reflect(); }},
      {"keep", [](TSpecimen& s) { s.KeepLandmarks(TSetOfByte().set(1).set(3)); }},
      {"keep none", [](TSpecimen& s) { s.KeepLandmarks(TSetOfByte()); }},
      {"set xy",
       [](TSpecimen& s) {
         // A two-point Txy replaces the four read landmarks, so the edit also changes the landmark
         // count.
         auto xy = std::make_unique<Txy>(2);
         xy->PutXY(2, {7, 7});
         s.SetXY(std::move(xy));
       }},
      {"put",
       [](TSpecimen& s) {
         s.PutXY(4, {-1, -1});
       }},
      {"copy to",
       [](TSpecimen& s) {
         std::unique_ptr<TSpecimen> copy;
         s.CopyTo(copy);
         s.PutXY(1, {0, 0});  // the copy keeps its own points
         // Copying back from the copy restores point 1, so both specimens end where they began. A
         // copy that shared storage with its source would already have lost the original point.
         s.Copy(*copy);
       }},
  };
  for (const auto& [name, edit] : edits) {
    TdataList data;
    ASSERT_TRUE(ReadText("LM=4\n1 2\n3 4\n5 6.5\n-7 8\nID=a\n", data).ok);
    TSpecimen& read = *data.Items(0);
    TSpecimen made(4, 2);
    for (std::uint32_t i = 1; i <= 4; ++i) made.PutXY(i, read.GetXY(i));
    made.SetID(read.ID());
    // A read specimen comes with its centroid and extent computed. The made one needs these calls
    // for even the "none" edit to dump the same.
    made.Centroids();
    made.MinMax();
    edit(read);
    edit(made);
    EXPECT_EQ(DumpSpecimen(read), DumpSpecimen(made)) << name;
  }
}

TEST(Reader, CentroidsAndExtentInOnePassAsInTwo) {
  // The cases cover curves, a 3-D specimen, a single landmark and no landmarks. For each, the
  // combined call must match the two separate calls bit for bit.
  for (const char* text : {"LM=3\n1 2\n-3 4\n5 -6.5\nCURVES=1\nPOINTS=2\n9 -9\n-10 10\n",
                           "LM3=2\n1 2 3\n-4 5 -6\n", "LM=1\n7 7\n", "LM=0\n"}) {
    TdataList data;
    ASSERT_TRUE(ReadText(text, data).ok) << text;
    TSpecimen& s = *data.Items(0);
    std::unique_ptr<TSpecimen> two, one;
    s.CopyTo(two);
    s.CopyTo(one);
    two->Centroids();
    two->MinMax();
    one->CentroidsAndMinMax();
    EXPECT_EQ(DumpSpecimen(*one), DumpSpecimen(*two)) << text;
  }
}

TEST(Reader, PointsOfAReadSpecimenCopyAndMoveIntoTheirOwn) {
  TdataList data;
  ASSERT_TRUE(ReadText("LM=2\n1 2\n3 4\n", data).ok);
  TSpecimen& s = *data.Items(0);
  // The copy constructor, move constructor, copy assignment and move assignment all give point
  // sets independent of the specimen's own. Writing to them leaves s unchanged, and move
  // assignment takes the source's size, 2 rather than 3.
  Txy copy(*s.xy());
  copy.PutXY(1, {9, 9});
  EXPECT_EQ(s.GetXY(1), (Tcoords{1, 2}));
  Txy moved(std::move(copy));
  EXPECT_EQ(moved.GetXY(1), (Tcoords{9, 9}));
  EXPECT_EQ(moved.GetXY(2), (Tcoords{3, 4}));
  Txy assigned(1);
  assigned = *s.xy();
  assigned.PutXY(2, {0, 0});
  EXPECT_EQ(s.GetXY(2), (Tcoords{3, 4}));
  Txy moveAssigned(3);
  moveAssigned = std::move(assigned);
  EXPECT_EQ(moveAssigned.n(), 2);
  EXPECT_EQ(moveAssigned.GetXY(2), (Tcoords{0, 0}));
  std::vector<Tcoords> seen(s.xy()->Points().begin(), s.xy()->Points().end());
  EXPECT_EQ(seen, (std::vector<Tcoords>{{1, 2}, {3, 4}}));
}

TEST(TokenHelpers, CountTokensGetTokenStrToIntChecked) {
  std::string s = "  a  b\tc  ";
  // CountTokens trims the string in place and splits only on blanks, so "a  b\tc" counts as 2.
  EXPECT_EQ(CountTokens(s), 2);  // a tab joins its neighbours
  EXPECT_EQ(s, "a  b\tc");
  std::vector<std::string> boxes;
  CoreHooks().ShowError = [&](const std::string& m) { boxes.push_back(m); };
  EXPECT_EQ(GetToken(" x   y ", 2), "y");
  // Tokens are numbered from 1. Index 0 returns empty silently, while an index past the last token
  // returns empty and shows one error box.
  EXPECT_EQ(GetToken("x", 0), "");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(GetToken("x", 2), "");
  CoreHooks().ShowError = nullptr;
  EXPECT_EQ(boxes, (std::vector<std::string>{"Too few tokens in input parameter line"}));
  // An empty string gives -1 instead of throwing; text that is not a whole number such as "1.0"
  // throws ElmkException.
  EXPECT_EQ(StrToIntChecked(""), -1);
  EXPECT_EQ(StrToIntChecked("-7"), -7);
  try {
    StrToIntChecked("1.0");
    FAIL();
  } catch (const ElmkException& e) {
    EXPECT_STREQ(e.what(), "Error in file,\n\"1.0\" not a valid integer");
  }
}

TEST(TokenHelpers, ReadKeyLineSplitsValueAndRest) {
  TTextFile f("id=  one  two  three \nnoequals\n");
  std::string key = "old", value, rest;
  // The key is upper-cased, value is the first word after "=", and rest is the remaining words
  // with outer blanks trimmed and inner blanks kept.
  ReadKeyLine(f, key, value, rest);
  EXPECT_EQ(key, "ID");
  EXPECT_EQ(value, "one");
  EXPECT_EQ(rest, "two  three");
  // A line without "=" is an error, never more text of the previous key.
  EXPECT_THROW(ReadKeyLine(f, key, value, rest), ElmkException);
  EXPECT_EQ(key, "ID");
  EXPECT_EQ(value, "one");
}

}  // namespace
