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

TdataList ReadData(const std::string& path) {
  TdataList list;
  TTextFile f = TTextFile::Open(path);
  TSpecimen* s = nullptr;
  EXPECT_TRUE(ReadLandmarkFile(f, s, list, false)) << path;
  return list;
}

TEST(ToolsE2E, AFlippedImageTakesItsLandmarksAlong) {
  MORVEX_REQUIRE_TOOLS("xvfb-run", "xdotool");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path d = dir.path().toStdString();
  for (const char* f : {"specimens.lmk", "specimen1.png", "specimen2.png", "specimen3.png"})
    std::filesystem::copy_file(std::filesystem::path(MORVEX_EXAMPLES_DIR) / f, d / f);
  // The image tools window opens on its Tools page.
  std::filesystem::create_directories(d / "data/lmk");
  Put(d / "data/lmk/Morvex2.ini", "[Options]\r\nToolPage=1\r\n");
  const std::string out = (d / "flipped.lmk").string();
  const std::string img = (d / "flipped.png").string();

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", QString::fromStdString((d / "data").string()));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("QT_QPA_PLATFORMTHEME");
  p.setProcessEnvironment(env);
  p.start("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", "bash", TOOLS_E2E_SCRIPT, MORVEX2_EXE,
                       QString::fromStdString((d / "specimens.lmk").string()),
                       QString::fromStdString(out), QString::fromStdString(img)});
  ASSERT_TRUE(p.waitForFinished(150000));
  const std::string errors = p.readAllStandardError().toStdString();
  ASSERT_EQ(p.exitCode(), 0) << errors;

  const TdataList before = ReadData((d / "specimens.lmk").string());
  const TdataList after = ReadData(out);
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
