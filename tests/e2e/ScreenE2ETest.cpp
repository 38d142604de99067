// The real program under a virtual X server: it opens the example data, the screen is saved
// as PNG through the File menu and the save dialog, and the file shows the landmark markers.

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

#include "common/TestFiles.h"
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
  for (const char* tool : {"xvfb-run", "xdotool"}) {
    if (!QStandardPaths::findExecutable(tool).isEmpty()) continue;
    // On CI the tools belong to the installed set: their absence is a failure.
    if (std::getenv("CI")) FAIL() << tool << " missing";
    GTEST_SKIP() << tool << " missing";
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path d = dir.path().toStdString();
  for (const char* f : {"specimens.lmk", "specimen1.png", "specimen2.png", "specimen3.png"})
    std::filesystem::copy_file(std::filesystem::path(MORVEX_EXAMPLES_DIR) / f, d / f);
  std::filesystem::create_directories(d / "data/lmk");
  Put(d / "data/lmk/Morvex2.ini", "[Options]\r\nFitImage=False\r\n");
  const std::string out = (d / "screen.png").string();

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", QString::fromStdString((d / "data").string()));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("QT_QPA_PLATFORMTHEME");
  p.setProcessEnvironment(env);
  p.start("xvfb-run",
          {"-a", "-s", "-screen 0 1280x1024x24", "bash", SCREEN_E2E_SCRIPT, MORVEX2_EXE,
           QString::fromStdString((d / "specimens.lmk").string()), QString::fromStdString(out)});
  ASSERT_TRUE(p.waitForFinished(150000));
  const std::string errors = p.readAllStandardError().toStdString();
  ASSERT_EQ(p.exitCode(), 0) << errors;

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
