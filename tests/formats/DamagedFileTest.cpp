// Damaged and unusual files: for each, the exact message and the line it names, and that the
// list read before stays as it was.

#include <gtest/gtest.h>

#include "ReaderTestUtil.h"

namespace {

// One damaged or unusual file: its text, the error it must give or none, the line named, and any
// single warning.
struct DamagedCase {
  const char* name;
  std::string text;
  std::string error;  // empty: the file reads
  int line;           // the line the error names (report.Line), or of the one warning
  std::string warning = {};
  int specimens = 0;  // read from the file (when it reads, or kept before a block error)
};

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, GivesTheMessageAndLineAndKeepsTheListBefore) {
  const DamagedCase& c = GetParam();
  TdataList data;
  // Each case is read into a list that already holds one specimen; the checks at the end show that
  // a failing or warning read leaves that specimen as it was, its ID coming back as "kept " with a
  // trailing blank.
  ASSERT_TRUE(ReadText("LM=1\n5 5\nID=kept\n", data).ok);
  auto r = ReadText(c.text, data);
  // r.boxes gathers message boxes; none may appear, so every problem must come through r.error or
  // the report.
  EXPECT_TRUE(r.boxes.empty());  // never a box per line
  EXPECT_EQ(r.error, c.error);
  if (!c.error.empty()) {
    EXPECT_FALSE(r.ok);
    // On an error report.Line names the line given in the row and no message is also logged, so
    // the error is not reported twice.
    EXPECT_EQ(r.report.Line, c.line);
    EXPECT_TRUE(r.report.Messages.empty());
  } else {
    EXPECT_TRUE(r.ok);
    if (c.warning.empty()) {
      EXPECT_TRUE(r.report.Messages.empty());
    } else {
      // A warning case must produce exactly one message, marked as a warning, with the row's text
      // and line.
      ASSERT_EQ(r.report.Messages.size(), 1u);
      EXPECT_TRUE(r.report.Messages[0].Warning);
      EXPECT_EQ(r.report.Messages[0].Text, c.warning);
      EXPECT_EQ(r.report.Messages[0].Line, c.line);
    }
  }
  // The row's specimens are those added by the read; in ChainCountLargerThanItsCodesAtTheEnd the
  // specimen "a" read before the broken one is kept, giving 1 + 1.
  ASSERT_EQ(data.Count(), 1 + c.specimens);
  EXPECT_EQ(data.Items(0)->ID(), "kept ");
  // The kept specimen's landmark keeps its x of 5, so a later read never overwrites earlier data.
  EXPECT_EQ(data.Items(0)->getXY3(1, 1), 5);
}

// A word of ten million characters: messages quote only its first 40 characters, followed by a
// note giving the full length.
const std::string kHugeWord(10'000'000, 'x');

// In the chain cases CHAIN=40 is followed by only 10 codes ("0123456701"), so the error names the
// line where the next keyword stands, or the last line when the file ends; NanNamed, NaNamed and
// InfNamed name the word that is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFile,
    ::testing::Values(
        DamagedCase{"ChainCountLargerThanItsCodesStopsAtTheNextSpecimen",
                    "LM=1\n1 1\nOUTLINES=1\nCHAIN=40\n0 0\n0123456701\nLM=1\n2 2\nID=second\n",
                    "Error in reading outline for specimen 1 (ID=1\nCHAIN=40 at line 4 holds only "
                    "10 codes before line 7: LM=1",
                    7},
        DamagedCase{"ChainCountLargerThanItsCodesAtTheEnd",
                    "LM=1\n1 1\nID=a\nLM=0\nOUTLINES=1\nCHAIN=40\n0 0\n0123456701\n",
                    "Error in reading outline for specimen 2 (ID=2\nCHAIN=40 at line 6 holds only "
                    "10 codes before the end of the file",
                    8, "", 1},
        DamagedCase{"RadiiEndAtAKeywordLine", "LM=0\nOUTLINES=1\nRADII=5\n0 0 1 1\n1 2 3\nLM=0\n",
                    "Error in reading outline for specimen 1 (ID=1\nRADII=5 at line 3 holds only 3 "
                    "radii before line 6: LM=0",
                    6},
        DamagedCase{"RadiiXYEndAtAKeywordLine", "LM=0\nOUTLINES=1\nRADIIXY=3\n1 1\nLM=0\n",
                    "Error in reading outline for specimen 1 (ID=1\nRADIIXY=3 at line 3 holds only "
                    "1 points before line 5: LM=0",
                    5},
        DamagedCase{"OutlinePointsEndAtAKeywordLine", "LM=0\nOUTLINES=1\nPOINTS=3\n1 1\nID=x\n",
                    "Error in reading outline for specimen 1 (ID=1\nPOINTS=3 at line 3 holds only "
                    "1 points before line 5: ID=x",
                    5},
        DamagedCase{"CurvePointsEndAtAKeywordLine", "LM=0\nCURVES=1\nPOINTS=3\n1 1\nLM=0\n",
                    "Error in reading coordinates: LM=0", 5},
        DamagedCase{"CurvePointsEndWithTheFile", "LM=0\nCURVES=1\nPOINTS=3\n1 1\n",
                    "Error in reading coordinates: the file ends after 1 of 3 lines", 4},
        DamagedCase{"LineWithoutEqualsAfterId", "LM=1\n1 1\nID=abc\nsecond line of the id\n",
                    "Error in input file, \"=\" not found\nin the line: second line of the id", 4},
        DamagedCase{"FileOfNulBytes", std::string(64, '\0'),
                    "Error in file,\nnot a text file: a NUL byte at line 1", 1},
        DamagedCase{"NulBytesAfterTheData", "LM=1\n1 1\n" + std::string(8, '\0'),
                    "Error in file,\nnot a text file: a NUL byte at line 3", 3},
        DamagedCase{"NegativeOutlineCount", "LM=0\nID=a\nOUTLINES=-7\n", "", 3,
                    "OUTLINES=-7: a negative count, read as none", 1},
        DamagedCase{"NegativeCurveCount", "LM=0\nCURVES=-2\n", "", 2,
                    "CURVES=-2: a negative count, read as none", 1},
        DamagedCase{"SecondScale", "LM=0\nSCALE=0\nSCALE=2\n", "", 3,
                    "SCALE given more than once for specimen 1;\nthe last one is kept", 1},
        DamagedCase{"SecondId", "LM=0\nLM=0\nID=a\nID=b\n", "", 4,
                    "ID given more than once for specimen 2;\nthe last one is kept", 2},
        DamagedCase{"NumberCutOffAfterItsSeparator", "LM=1\n1.5 6.", "", 2,
                    "a number ends with its decimal separator (cut off?)", 1},
        DamagedCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFLM=1\n1 1\n", "", 0, "", 1},
        DamagedCase{"NanNamed", "LM=2\n1 1\nnan 1\n",
                    "Error in reading coordinates: nan 1\n\"nan\" marks a missing value (not a "
                    "number)",
                    3},
        DamagedCase{"NaNamed", "LM=1\nNA NA\n",
                    "Error in reading coordinates: NA NA\n\"NA\" marks a missing value (not a "
                    "number)",
                    2},
        DamagedCase{"InfNamed", "LM=1\n1 -inf\n",
                    "Error in reading coordinates: 1 -inf\n\"-inf\" is an infinite value, not a "
                    "coordinate",
                    2},
        DamagedCase{"RadiiCountBeyondRange", "LM=0\nOUTLINES=1\nRADII=-2147483648\n0 0 0 0\n1\n",
                    "Range check error: RADII=-2147483648, count out of range", 4},
        DamagedCase{"OutlinePointBeyondRange", "LM=0\nOUTLINES=1\nPOINTS=1\n1e308 0\n",
                    "Error in file,\noutline coordinate 1.000000E+308 is outside the range of "
                    "whole numbers",
                    4},
        DamagedCase{"HugeWordInACoordinateLine", "LM=1\n1 " + kHugeWord + "\n",
                    "'" + std::string(40, 'x') +
                        "... (cut; 10000000 characters in all)' is not a "
                        "valid floating point value\nBad decimal "
                        "character in coordinates?",
                    2},
        DamagedCase{"HugeKeyword", "LM=0\n" + kHugeWord + "=1\n",
                    "Error in file,\nunrecognized parameter: " + std::string(40, 'X') +
                        "... (cut; 10000000 characters in all)",
                    2},
        DamagedCase{"HugeLineWithoutEquals", "LM=0\n" + kHugeWord + "\n",
                    "Error in input file, \"=\" not found\nin the line: " + std::string(40, 'x') +
                        "... (cut; 10000000 characters in all)",
                    2},
        DamagedCase{"EmptyCoordinateLine", "LM=1\n\n",
                    "Error in reading coordinates: empty line (2 numbers expected)", 2}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// Reading NaN as missing is switched on only inside the braces; a landmark with NaN in any
// coordinate is stored as missing in both coordinates, so "NA 2" leaves landmark 3 with y = -1.
TEST(DamagedFile, NanAsMissingOnlyWithTheOption) {
  TdataList data;
  {
    TNanMissingScope on(true);
    // Three landmark lines hold NaN ("nan NaN", "NA 2", "-nan 4"), and each counts once, giving
    // NanLandmarks = 3.
    auto r = ReadText("LM=3\n1 1\nnan NaN\nNA 2\nLM=1\n-nan 4\n", data);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.report.NanLandmarks, 3);
  }
  // The specimens read while the option was on stay in the list after its scope has ended.
  ASSERT_EQ(data.Count(), 2);
  EXPECT_EQ(data.Items(0)->getXY3(2, 1), -1);
  EXPECT_EQ(data.Items(0)->getXY3(2, 2), -1);
  EXPECT_EQ(data.Items(0)->getXY3(3, 2), -1);
  EXPECT_EQ(data.Items(1)->getXY3(1, 1), -1);
  // A NaN beside something that is no number does not make the line a missing landmark.
  {
    TdataList other;
    TNanMissingScope on(true);
    // "LM=+Na Na" stands where a coordinate line is expected; because "+Na" is no NaN, the line is
    // an error and the message quotes it.
    auto g = ReadText("LM=2\nLM=+Na Na\n1 1\n", other);
    EXPECT_FALSE(g.ok);
    EXPECT_NE(g.error.find("LM=+Na"), std::string::npos) << g.error;
  }
  // Curve points are not landmarks: NaN there stays an error.
  TNanMissingScope on(true);
  // This read goes into the list that already holds two specimens, with the option on from the
  // scope opened just above.
  auto c = ReadText("LM=0\nCURVES=1\nPOINTS=1\nnan 1\n", data);
  EXPECT_EQ(c.error,
            "Error in reading coordinates: nan 1\n\"nan\" marks a missing value (not a number)");
  // The scope opened for the curve read lives until the end of the test, so the option still reads
  // as on here.
  EXPECT_FALSE(NanAsMissing() == false);
}

TEST(DamagedFile, StopsSayWhyAndWhere) {
  TdataList data;
  auto r = ReadText("LM=1\n1 1\nLM=-1\n", data);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.report.Stop, "LM=-1: the count is missing");
  EXPECT_EQ(r.report.Line, 3);
  auto h = ReadText("LM=0\nOUTLINES=1\nRADII=2\n0 0 1\n", data);
  EXPECT_EQ(h.report.Stop, "RADII=2: the next line must hold x1 y1 xBar yBar");
  EXPECT_EQ(h.report.Line, 4);
  // Both stops leave the list that started empty with nothing, not even the complete specimen read
  // before LM=-1.
  EXPECT_EQ(data.Count(), 0);
}

// Only "LM=" and "LM3=" at the start of a line count, in either case, after a byte order mark or
// leading blanks: in the second text "lm=1" and "  LM3=0" count but "ID=LM=2" does not; in the
// third, "LM =1" and a bare "LM" do not count.
TEST(DamagedFile, SpecimenLinesCountedAtLineStarts) {
  EXPECT_EQ(CountSpecimenLines(""), 0);
  EXPECT_EQ(CountSpecimenLines("\xEF\xBB\xBFlm=1\n1 1\n  LM3=0\r\nID=LM=2\nCOMMENT=x\n"), 2);
  EXPECT_EQ(CountSpecimenLines("LM=1\n1 1\nLM =1\nLM"), 1);
}

}  // namespace
