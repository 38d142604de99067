// The real program under a virtual X server, driven by real pointer and key events: it opens
// the example data named on its command line, takes two clicked landmarks, saves through the
// save dialog and quits. The saved file is read back.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>

#include "E2ETools.h"
#include "common/TestFiles.h"
#include "formats/Reader.h"
#include "gtest/gtest.h"
#include "model/TextFile.h"

namespace {

TEST(DigitizeE2E, ClickedLandmarksAreSavedToTheChosenFile) {
  MORVEX_REQUIRE_TOOLS("xvfb-run", "xdotool");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path d = dir.path().toStdString();
  // At 100 % the clicks fall where the script expects the image.
  PrepareExampleFolder(d, "[Options]\r\nFitImage=False\r\n");
  const std::string out = (d / "digitized.lmk").string();
  const QString shot = QString(MORVEX_BINARY_DIR) + "/e2e-digitize.png";
  QFile::remove(shot);
  QProcessEnvironment extra;
  extra.insert("MORVEX_SCREENSHOT_AT_EXIT", shot);
  const TE2ERun run =
      RunE2EScript(d, E2E_SCRIPT, {MORVEX2_EXE, Q(d / "specimens.lmk"), Q(out)}, extra);
  const std::string& errors = run.Errors;
  ASSERT_EQ(run.ExitCode, 0) << errors;

  ASSERT_TRUE(std::filesystem::exists(out)) << errors;
  const TdataList list = ReadDataFile(out);
  ASSERT_EQ(list.Count(), 3);
  const TSpecimen& first = *list.Items(0);
  ASSERT_EQ(first.nLM(), 6u);
  EXPECT_NEAR(first.GetXY(1).x, 314, 0.01);
  EXPECT_NEAR(first.GetXY(1).y, 164, 0.01);
  const Tcoords a = first.GetXY(5), b = first.GetXY(6);
  // 20 pixels right and 20 down on screen: y grows upwards in the data.
  EXPECT_EQ(b.x - a.x, 20);
  EXPECT_EQ(b.y - a.y, -20);
  EXPECT_GT(a.x, 200);
  EXPECT_LT(a.x, 400);
  EXPECT_GT(a.y, 150);
  EXPECT_LT(a.y, 300);
  EXPECT_EQ(list.Items(1)->GetXY(4), (Tcoords{-1, -1}));
  ASSERT_TRUE(first.OutlineList());
  EXPECT_EQ(first.OutlineList()->Items(0)->n(), 448u);
  const QImage img(shot);
  EXPECT_FALSE(img.isNull()) << "no screenshot at exit";
}

}  // namespace
