// The real program under a virtual X server: it opens the example data, the screen is saved
// as PNG through the File menu and the save dialog, and the file shows the landmark markers.

#include <QImage>
#include <QTemporaryDir>
#include <filesystem>

#include "E2ETools.h"
#include "gtest/gtest.h"

namespace {

bool Red(QRgb c) {
  return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// Some pixel within one of (x, y) is the markers' red.
bool RedNear(const QImage& img, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (Red(img.pixel(x + dx, y + dy))) return true;
  return false;
}

TEST(ScreenE2E, SavedScreenShowsTheMarkersAtTheLandmarks) {
  MORVEX_REQUIRE_TOOLS("xvfb-run", "xdotool");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path d = dir.path().toStdString();
  PrepareExampleFolder(d, "[Options]\r\nFitImage=False\r\n");
  const std::string out = (d / "screen.png").string();
  const TE2ERun run =
      RunE2EScript(d, SCREEN_E2E_SCRIPT, {MORVEX2_EXE, Q(d / "specimens.lmk"), Q(out)});
  const std::string& errors = run.Errors;
  ASSERT_EQ(run.ExitCode, 0) << errors;

  const QImage shot(QString::fromStdString(out));
  ASSERT_FALSE(shot.isNull()) << errors;
  ASSERT_EQ(shot.size(), QSize(400, 300));
  // Specimen 1's landmarks (data y grows upwards from the image's bottom row); the fourth
  // of the file's first specimen is at (169.33, 106.44).
  const struct {
    double x, y;
  } landmarks[] = {{314, 164}, {169.33333, 221.55556}, {98, 164}, {169.33333, 106.44444}};
  for (const auto& lm : landmarks) {
    const int x = static_cast<int>(lm.x), y = 300 - static_cast<int>(lm.y);
    EXPECT_TRUE(RedNear(shot, x, y)) << lm.x << ", " << lm.y;
  }
  // Far from every object the image is its own grey.
  EXPECT_FALSE(Red(shot.pixel(5, 5)));
}

}  // namespace
