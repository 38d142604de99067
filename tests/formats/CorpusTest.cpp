/*
 * Reads every file of a corpus directory with ReadLandmarkFile and checks either its counts or the
 * exact error it must give. A parameter table drives one test per file: the counts cover
 * specimens, landmarks and curves, the points summed over all curves, and outlines, while an error
 * is compared as "line: message" built from the read report. Two more tests read the failing NaN
 * file with NaN taken as missing and check IDs, image names and an outline as stored.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ReaderTestUtil.h"

namespace {

// One table row: the counts of a file that reads, or, for a file that fails, its error text with
// every count left at zero.
struct CorpusCase {
  const char* file;
  int specimens;
  std::uint32_t landmarks;  // of every specimen
  std::uint32_t curves;
  std::uint32_t curvePoints;  // over all curves of one specimen
  int outlines;
  std::string error;  // the exact outcome of a file that breaks the format
};

class Corpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(Corpus, ReadsWithTheCountsOrTheExactError) {
  const CorpusCase& c = GetParam();
  // MORVEX_CORPUS_DIR is prefixed to the name; checking that the file exists makes a missing
  // corpus file fail here and not as a confusing read error.
  const std::string path = std::string(MORVEX_CORPUS_DIR) + "/" + c.file;
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  TTextFile f = TTextFile::Open(path);
  TdataList data;
  TSpecimen* specimen = nullptr;
  TReadReport report;
  std::string error;
  bool ok = false;
  try {
    ok = ReadLandmarkFile(f, specimen, data, false, &report);
  } catch (const std::exception& e) {
    error = std::to_string(report.Line) + ": " + e.what();
  }
  EXPECT_EQ(error, c.error);
  // A failed read must leave the list empty: no specimen read before the error stays behind, since
  // data started empty.
  if (!c.error.empty()) {
    EXPECT_EQ(data.Count(), 0);
    return;
  }
  EXPECT_TRUE(ok);
  // A file that reads must do so without a single warning or note in the report.
  EXPECT_TRUE(report.Messages.empty());
  ASSERT_EQ(data.Count(), c.specimens);
  for (int k = 0; k < data.Count(); ++k) {
    const TSpecimen& s = *data.Items(k);
    ASSERT_EQ(s.nLM(), c.landmarks) << k;
    ASSERT_EQ(s.nCurves(), c.curves) << k;
    std::uint32_t points = 0;
    // Curves are counted from 1 and GetNcurvesI(i) gives the points of curve i; for
    // natricine_curves the two curves of each specimen must sum to 32 points.
    for (std::uint32_t i = 1; i <= s.nCurves(); ++i) points += s.GetNcurvesI(i);
    ASSERT_EQ(points, c.curvePoints) << k;
    // A specimen without outlines may have a null OutlineList, which is counted as zero outlines.
    ASSERT_EQ(s.OutlineList() ? s.OutlineList()->Count() : 0, c.outlines) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Corpus,
    ::testing::Values(
        CorpusCase{"ambystoma.lmk", 155, 8, 0, 0, 0, ""},
        CorpusCase{"bee_wings.lmk", 445, 9, 0, 0, 0, ""},
        CorpusCase{"lithics.lmk", 1158, 9, 0, 0, 0, ""},
        CorpusCase{"natricine_curves.lmk", 240, 13, 2, 32, 0, ""},
        CorpusCase{"orthetrum_wings.lmk", 120, 20, 0, 0, 0, ""},
        CorpusCase{"otoliths.lmk", 138, 19, 0, 0, 0, ""},
        CorpusCase{"outlines_points.lmk", 2, 0, 0, 0, 1, ""},
        CorpusCase{"points28.lmk", 376, 28, 0, 0, 0, ""},
        CorpusCase{"small_lm.lmk", 2, 5, 0, 0, 0, ""},
        CorpusCase{"trilobite_curves.lmk", 0, 0, 0, 0, 0,
                   "873: Error in reading coordinates: nan nan\n\"nan\" marks a missing value "
                   "(not a number)"}),
    [](const ::testing::TestParamInfo<CorpusCase>& info) {
      // The test is named after the file up to its first dot, so "bee_wings.lmk" becomes
      // "bee_wings".
      std::string n = info.param.file;
      return n.substr(0, n.find('.'));
    });

TEST(CorpusDetails, NanFileReadsWithNanAsMissing) {
  // With NaN read as missing for this scope, the same file that fails in the table reads all 301
  // specimens and counts 34 NaN landmarks.
  TNanMissingScope on(true);
  TTextFile f = TTextFile::Open(std::string(MORVEX_CORPUS_DIR) + "/trilobite_curves.lmk");
  TdataList data;
  TSpecimen* specimen = nullptr;
  TReadReport report;
  ASSERT_TRUE(ReadLandmarkFile(f, specimen, data, false, &report));
  EXPECT_EQ(data.Count(), 301);
  EXPECT_EQ(report.NanLandmarks, 34);
  EXPECT_TRUE(report.Messages.empty());
  int missing = 0;
  for (int k = 0; k < data.Count(); ++k)
    for (std::uint32_t j = 1; j <= data.Items(k)->nLM(); ++j)
      if (data.Items(k)->getXY3(j, 1) == -1 && data.Items(k)->getXY3(j, 2) == -1) ++missing;
  EXPECT_GE(missing, 34);
}

TEST(CorpusDetails, TextsImagesAndScalesAsStored) {
  const std::string dir = MORVEX_CORPUS_DIR;
  TdataList bees;
  TTextFile b = TTextFile::Open(dir + "/bee_wings.lmk");
  TSpecimen* specimen = nullptr;
  // The report argument is left out here, as these checks need only the model.
  ASSERT_TRUE(ReadLandmarkFile(b, specimen, bees, false));
  EXPECT_EQ(bees.Items(0)->ID(), "0 ");  // "ID=0 " with its trailing blank
  EXPECT_TRUE(bees.AnyImages());

  TdataList small;
  TTextFile s = TTextFile::Open(dir + "/small_lm.lmk");
  ASSERT_TRUE(ReadLandmarkFile(s, specimen, small, false));
  EXPECT_EQ(small.Items(0)->ID(), "0");  // no ID line: the default
  EXPECT_EQ(small.Items(1)->ImageFn(), "plop2.jpg");

  TdataList oto;
  TTextFile o = TTextFile::Open(dir + "/otoliths.lmk");
  ASSERT_TRUE(ReadLandmarkFile(o, specimen, oto, false));
  // Non-ASCII bytes and blanks inside a Windows path stay as read.
  EXPECT_EQ(oto.Items(0)->ImageFn().rfind("C:\\Users\\M\xC3\xB4nica Albuquerque\\", 0), 0u);

  TdataList outl;
  TTextFile p = TTextFile::Open(dir + "/outlines_points.lmk");
  ASSERT_TRUE(ReadLandmarkFile(p, specimen, outl, false));
  // The first outline of the first specimen must be an XY outline of 200 points.
  const TOutline& first = *outl.Items(0)->OutlineList()->Items(0);
  EXPECT_EQ(first.kind(), OutlineXY);
  EXPECT_EQ(first.n(), 200u);
}

}  // namespace
