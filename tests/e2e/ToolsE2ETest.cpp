// The real program under a virtual X server: the image tools window flips the first image left
// to right, the data are saved and the changed image is offered for saving. The saved landmarks
// are mirrored with the image.

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>

#include "E2ETools.h"
#include "common/TestFiles.h"
#include "formats/Reader.h"
#include "gtest/gtest.h"
#include "model/TextFile.h"

namespace {

TEST(ToolsE2E, AFlippedImageTakesItsLandmarksAlong) {
  MORVEX_REQUIRE_TOOLS("xvfb-run", "xdotool");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path d = dir.path().toStdString();
  // The image tools window opens on its Tools page.
  PrepareExampleFolder(d, "[Options]\r\nToolPage=1\r\n");
  const std::string out = (d / "flipped.lmk").string();
  const std::string img = (d / "flipped.png").string();
  const TE2ERun run =
      RunE2EScript(d, TOOLS_E2E_SCRIPT, {MORVEX2_EXE, Q(d / "specimens.lmk"), Q(out), Q(img)});
  const std::string& errors = run.Errors;
  ASSERT_EQ(run.ExitCode, 0) << errors;

  const TdataList before = ReadDataFile((d / "specimens.lmk").string());
  const TdataList after = ReadDataFile(out);
  ASSERT_EQ(after.Count(), 3);
  const TSpecimen& a = *before.Items(0);
  const TSpecimen& b = *after.Items(0);
  ASSERT_EQ(b.nLM(), a.nLM());
  const double W = 400;
  for (std::uint32_t i = 1; i <= a.nLM(); ++i) {
    EXPECT_NEAR(b.GetXY(i).x, W - a.GetXY(i).x, 1.0) << i;
    // The writer keeps seven significant digits.
    EXPECT_NEAR(b.GetXY(i).y, a.GetXY(i).y, 1e-3) << i;
  }
  // The other specimens are untouched.
  EXPECT_NEAR(after.Items(1)->GetXY(1).x, before.Items(1)->GetXY(1).x, 1e-3);
  EXPECT_NEAR(after.Items(1)->GetXY(1).y, before.Items(1)->GetXY(1).y, 1e-3);
  // The image offered for saving is the mirrored one.
  const QImage original(QString::fromStdString((d / "specimen1.png").string()));
  const QImage flipped(QString::fromStdString(img));
  ASSERT_FALSE(flipped.isNull()) << "the flipped image was not saved";
  ASSERT_EQ(flipped.size(), original.size());
  for (int y = 0; y < original.height(); y += 37)
    for (int x = 0; x < original.width(); x += 41)
      EXPECT_EQ(flipped.pixelColor(original.width() - 1 - x, y).rgb(),
                original.pixelColor(x, y).rgb())
          << x << "," << y;
}

}  // namespace
