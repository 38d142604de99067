// The real program under a virtual X server, driven by real pointer and key events: a leaf of
// the example data traced in Outline mode and kept as 64 radii, a curve drawn, the data saved
// through the save dialog and the saved file read back by morvex2-cli info and by the reader.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>

#include "E2ETools.h"
#include "common/TestFiles.h"
#include "formats/Reader.h"
#include "gtest/gtest.h"
#include "model/TextFile.h"

namespace {

TEST(OutlineE2E, ATracedLeafKeptAsRadiiAndADrawnCurveAreSaved) {
  MORVEX_REQUIRE_TOOLS("xvfb-run", "xdotool");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path d = dir.path().toStdString();
  PrepareExampleFolder(d, "[Options]\r\nFitImage=False\r\n");
  const std::string out = (d / "traced.lmk").string();
  const TE2ERun run =
      RunE2EScript(d, OUTLINE_E2E_SCRIPT, {MORVEX2_EXE, Q(d / "specimens.lmk"), Q(out)});
  const std::string& errors = run.Errors;
  ASSERT_EQ(run.ExitCode, 0) << errors;
  ASSERT_TRUE(std::filesystem::exists(out)) << errors;

  // morvex2-cli info: specimen 3 had no curve and no outline; now one of each.
  QProcess info;
  info.start(MORVEX2_CLI_EXE, {"info", QString::fromStdString(out)});
  ASSERT_TRUE(info.waitForFinished(30000));
  ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
  const QStringList lines = QString(info.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  const QStringList s3 = lines[2].split('\t');
  ASSERT_EQ(s3.size(), 9) << lines[2].toStdString();
  EXPECT_EQ(s3[0], "3");
  EXPECT_EQ(s3[4], "1") << "curves";
  EXPECT_EQ(s3[5], "3") << "curve points";
  EXPECT_EQ(s3[6], "1") << "outlines";
  // The outline is 64 radii.
  const TdataList list = ReadDataFile(out);
  ASSERT_EQ(list.Count(), 3);
  const TSpecimen& third = *list.Items(2);
  ASSERT_TRUE(third.OutlineList());
  ASSERT_EQ(third.OutlineList()->Count(), 1);
  EXPECT_EQ(third.OutlineList()->Items(0)->kind(), TOutlineKind::OutlineRadii);
  EXPECT_EQ(third.OutlineList()->Items(0)->n(), 64u);
  // The other specimens are as they were read.
  EXPECT_EQ(list.Items(0)->OutlineList()->Count(), 1);
  EXPECT_EQ(list.Items(0)->OutlineList()->Items(0)->n(), 448u);
}

}  // namespace
