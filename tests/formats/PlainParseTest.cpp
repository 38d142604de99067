// The plain-decimal parse of coordinate lines against the general word-by-word parse, which
// is what the reader did for every line before the plain one existed: both must leave the
// same model, report and messages on every file, and the values must be those of an exact
// conversion of the text.

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "GeneratedLmk.h"
#include "ReaderDump.h"

namespace fs = std::filesystem;

namespace {

// Switches the reader to the general word-by-word parse while the object lives and back to the
// plain parse when it is destroyed; copying is disabled so that the switch back happens once.
class TGeneralParseOnly {
 public:
  TGeneralParseOnly() { SetPlainCoordinateLines(false); }
  ~TGeneralParseOnly() { SetPlainCoordinateLines(true); }
  TGeneralParseOnly(const TGeneralParseOnly&) = delete;
  TGeneralParseOnly& operator=(const TGeneralParseOnly&) = delete;
};

// The same dump as ReadAndDump, but read through the general parse; ReadAndDump on its own uses
// the plain parse.
std::string GeneralDump(const std::string& text, bool checkCounts = false) {
  TGeneralParseOnly general;
  return ReadAndDump(text, checkCounts);
}

// The whole file, read in binary mode so that CR LF pairs and any NUL bytes reach the reader
// unchanged.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(PlainParse, EveryCorpusFileReadsAsThroughTheGeneralParse) {
  int files = 0, read = 0;
  // Every corpus file except .md notes is read under four settings (period or comma, NaN missing
  // or not); the plain and general dumps must agree, and an empty FirstDifference means they are
  // identical.
  for (const auto& entry : fs::recursive_directory_iterator(MORVEX_CORPUS_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().string());
    const std::string text = FileText(entry.path());
    ++files;
    for (char sep : {'.', ','})
      for (bool nan : {false, true}) {
        TDecimalScope decimal(sep);
        TNanMissingScope missing(nan);
        const std::string plain = ReadAndDump(text);
        EXPECT_EQ(FirstDifference(plain, GeneralDump(text)), "")
            << "separator " << sep << ", NaN as missing " << nan;
        // A file is counted as read once, in the period setting with NaN missing, when its dump
        // starts with "ok=1".
        if (sep == '.' && nan && plain.rfind("ok=1\n", 0) == 0) ++read;
      }
  }
  EXPECT_GE(files, 10);
  EXPECT_EQ(read, files);  // every corpus file reads with NaN taken as missing
}

// The value an exact conversion gives for a number as written with separator sep.
double FromChars(std::string word, char sep) {
  // The separator becomes '.', and a leading '+' is dropped because std::from_chars does not take
  // one; so "+1,5" under a comma separator converts as "1.5".
  for (char& c : word)
    if (c == sep) c = '.';
  if (!word.empty() && word[0] == '+') word.erase(0, 1);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // The conversion must take the whole word; a word left partly unread means the generator wrote
  // something that is not a number.
  EXPECT_TRUE(ec == std::errc() && ptr == word.data() + word.size()) << word;
  return v;
}

// Compares bit patterns, so -0.0 and 0.0 count as different and every value must be exactly the
// one the conversion gives.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class GeneratedFiles : public ::testing::TestWithParam<char> {};

// For each separator, 80 seeds of 30 specimens each: the plain and general dumps must agree, then
// every value read must match its word bit for bit.
TEST_P(GeneratedFiles, ReadAsThroughTheGeneralParseWithExactValues) {
  const char sep = GetParam();
  TDecimalScope decimal(sep);
  for (unsigned seed = 1; seed <= 80; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TLmkGenerator gen(seed, sep);
    const TGeneratedLmk g = gen.Make(30);
    EXPECT_EQ(FirstDifference(ReadAndDump(g.Text), GeneralDump(g.Text)), "");

    TdataList data;
    const TRecordedRead r = ReadText(g.Text, data);
    ASSERT_TRUE(r.ok) << r.error << " at line " << r.report.Line;
    ASSERT_EQ(data.Count(), static_cast<int>(g.Numbers.size()));
    for (int k = 0; k < data.Count(); ++k) {
      const TSpecimen& s = *data.Items(k);
      std::vector<double> values;
      // Values are gathered in the order the generator notes its words: landmarks coordinate by
      // coordinate, then the x and y of each curve point.
      for (std::uint32_t i = 1; i <= s.nLM(); ++i)
        for (std::uint32_t j = 1; j <= s.nDims(); ++j) values.push_back(s.getXY3(i, j));
      for (std::uint32_t c = 1; c <= s.nCurves(); ++c)
        for (std::uint32_t i = 1; i <= s.GetNcurvesI(c); ++i) {
          values.push_back(s.getCXY(c, i).x);
          values.push_back(s.getCXY(c, i).y);
        }
      const std::vector<std::string>& words = g.Numbers[static_cast<std::size_t>(k)];
      // A count that differs means a number was lost or split in the read.
      ASSERT_EQ(values.size(), words.size()) << "specimen " << k;
      for (std::size_t w = 0; w < words.size(); ++w)
        EXPECT_TRUE(SameBits(values[w], FromChars(words[w], sep)))
            << words[w] << " read as " << ExactNumber(values[w]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, GeneratedFiles, ::testing::Values('.', ','),
                         [](const ::testing::TestParamInfo<char>& info) {
                           // Names the instances "Period" and "Comma", since a test name cannot
                           // hold the separator itself.
                           return std::string(info.param == '.' ? "Period" : "Comma");
                         });

// Lines the plain parse must hand on, or take exactly as the general parse would, in every
// place a coordinate line can stand.
TEST(PlainParse, OddLinesEverywhereReadAsThroughTheGeneralParse) {
  // Text before and after the odd line; in the 3-D place " 7" is appended to the odd line, so "1
  // 2" becomes a three-number line.
  const std::vector<std::pair<std::string, std::string>> places = {
      {"LM=3\n1 2\n", "\n3 4\nID=x\n"},                      // a landmark line between others
      {"LM3=2\n", " 7\r\n1 2 3\r\nID=x\r\n"},                // a 3-D line, CR LF
      {"LM=1\n1 2\nCURVES=1\nPOINTS=2\n5 6\n", "\nID=y\n"},  // a curve point
      {"LM=2\n1 2\n", ""},                                   // the last line, without its line end
      {"LM=2\r\n1 2\r\n", "\r\n"},                           // the last line, CR LF
  };
  // Each odd line is tried in every place under both separators, with NaN as missing on and off,
  // and with and without the count check.
  for (const std::string& odd : TLmkGenerator::OddLines())
    for (const auto& [before, after] : places)
      for (char sep : {'.', ','})
        for (bool nan : {false, true})
          for (bool checkCounts : {false, true}) {
            TDecimalScope decimal(sep);
            TNanMissingScope missing(nan);
            const std::string text = before + odd + after;
            EXPECT_EQ(
                FirstDifference(ReadAndDump(text, checkCounts), GeneralDump(text, checkCounts)), "")
                << "[" << text << "] separator " << sep << ", NaN as missing " << nan;
          }
}

// One file of a 2-D specimen with two landmarks, the values it must give, and the lines expected
// to warn of a cut number.
struct TPlainLineCase {
  const char* name;
  std::string text;  // one 2-D specimen of two landmarks
  Tcoords first, second;
  std::vector<int> cutLines;  // lines warned of a number cut after its separator
};

// Makes gtest print only the case name, not the whole struct.
void PrintTo(const TPlainLineCase& c, std::ostream* os) {
  *os << c.name;
}

class PlainLines : public ::testing::TestWithParam<TPlainLineCase> {};

TEST_P(PlainLines, GiveTheValuesAndWarnings) {
  const TPlainLineCase& c = GetParam();
  for (bool plain : {true, false}) {
    // The plain parse is switched on again right after the read and before any ASSERT can return,
    // so a failing case never leaves the general parse in force for later tests.
    SetPlainCoordinateLines(plain);
    TdataList data;
    const TRecordedRead r = ReadText(c.text, data);
    SetPlainCoordinateLines(true);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(data.Count(), 1);
    EXPECT_TRUE(SameBits(data.Items(0)->GetXY(1).x, c.first.x)) << plain;
    EXPECT_TRUE(SameBits(data.Items(0)->GetXY(1).y, c.first.y)) << plain;
    EXPECT_TRUE(SameBits(data.Items(0)->GetXY(2).x, c.second.x)) << plain;
    EXPECT_TRUE(SameBits(data.Items(0)->GetXY(2).y, c.second.y)) << plain;
    std::vector<int> cut;
    for (const auto& m : r.report.Messages) cut.push_back(m.Line);
    EXPECT_EQ(cut, c.cutLines) << plain;
    EXPECT_EQ(r.report.Line, 4) << plain;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainLines,
    ::testing::Values(
        TPlainLineCase{"CrLf", "LM=2\r\n1.5 2.25\r\n-3 +4\r\nID=a\r\n", {1.5, 2.25}, {-3, 4}, {}},
        TPlainLineCase{"TabsAndTrailingBlanks",
                       "LM=2\n\t1.5\t 2  \n  -3 \t4\t\nID=a\n",
                       {1.5, 2},
                       {-3, 4},
                       {}},
        TPlainLineCase{"NoFinalLineEnd", "LM=2\n1 2\n3 4\nID=a", {1, 2}, {3, 4}, {}},
        TPlainLineCase{"CutNumbers", "LM=2\n6. 7\r\n1 2.\nID=a\n", {6, 7}, {1, 2}, {2, 3}},
        TPlainLineCase{
            "Exponents", "LM=2\n1e3 -2.5E-2\n1.5e+1 0e0\nID=a\n", {1000, -0.025}, {15, 0}, {}},
        TPlainLineCase{"NegativeZero", "LM=2\n-0 -0.0\n+0 0.\nID=a\n", {-0.0, -0.0}, {0, 0}, {3}},
        TPlainLineCase{"ManyDecimals",
                       "LM=2\n0.1000000000000000055511151231257827 "
                       "1234567890.123456789\n9007199254740993 .000000000000000000000001\n"
                       "ID=a\n",
                       {0.1, 1234567890.123456789},
                       {9007199254740992.0, 1e-24},
                       {}},
        TPlainLineCase{"LeadingZeros",
                       "LM=2\n0000000000000000000012.5 007\n-000.000 1\nID=a\n",
                       {12.5, 7},
                       {-0.0, 1},
                       {}}),
    [](const ::testing::TestParamInfo<TPlainLineCase>& info) { return info.param.name; });

}  // namespace
