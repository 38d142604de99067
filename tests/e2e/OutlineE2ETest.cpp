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
  for (const char* f : {"specimens.lmk", "specimen1.png", "specimen2.png", "specimen3.png"})
    std::filesystem::copy_file(std::filesystem::path(MORVEX_EXAMPLES_DIR) / f, d / f);
  std::filesystem::create_directories(d / "data/lmk");
  Put(d / "data/lmk/Morvex2.ini", "[Options]\r\nFitImage=False\r\n");
  const std::string out = (d / "traced.lmk").string();

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", QString::fromStdString((d / "data").string()));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("QT_QPA_PLATFORMTHEME");
  p.setProcessEnvironment(env);
  p.start("xvfb-run",
          {"-a", "-s", "-screen 0 1280x1024x24", "bash", OUTLINE_E2E_SCRIPT, MORVEX2_EXE,
           QString::fromStdString((d / "specimens.lmk").string()), QString::fromStdString(out)});
  ASSERT_TRUE(p.waitForFinished(150000));
  const std::string errors = p.readAllStandardError().toStdString();
  ASSERT_EQ(p.exitCode(), 0) << errors;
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
  TdataList list;
  TTextFile f = TTextFile::Open(out);
  TSpecimen* s = nullptr;
  ASSERT_TRUE(ReadLandmarkFile(f, s, list, false));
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
