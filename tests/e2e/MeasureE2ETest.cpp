// The real program under a virtual X server: a scale from a line as long as the example's scale
// bar, the leaf of specimen 1 measured and added as a variable through the Measure page, the
// data saved; the file is then read by the command-line tool and by the reader.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <sstream>

#include "E2ETools.h"
#include "common/TestFiles.h"
#include "formats/Reader.h"
#include "gtest/gtest.h"
#include "model/Text.h"
#include "model/TextFile.h"

namespace {

// The example without its scales, so that a scale in the saved file comes from the window.
std::string WithoutScales(const std::string& lmk) {
  std::istringstream in(lmk);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("SCALE=", 0) != 0) out += line + "\n";
  return out;
}

TEST(MeasureE2E, ScaleBarAndLeafLengthAreSavedAsScaleAndVariable) {
  MORVEX_REQUIRE_TOOLS("xvfb-run", "xdotool");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path d = dir.path().toStdString();
  // At 100 % a line of 100 screen pixels is 100 image pixels.
  PrepareExampleFolder(d, "[Options]\r\nFitImage=False\r\nUnits=5\r\n", false);
  const std::string comment = "COMMENT=synthetic example, scale bar 5 mm";
  const std::string lmk = Slurp(std::filesystem::path(MORVEX_EXAMPLES_DIR) / "specimens.lmk");
  ASSERT_NE(lmk.find(comment), std::string::npos) << "the script's 5 mm comes from here";
  Put(d / "specimens.lmk", WithoutScales(lmk));
  const std::string out = (d / "measured.lmk").string();
  const TE2ERun run =
      RunE2EScript(d, MEASURE_E2E_SCRIPT, {MORVEX2_EXE, Q(d / "specimens.lmk"), Q(out)});
  const std::string& errors = run.Errors;
  ASSERT_EQ(run.ExitCode, 0) << errors;
  ASSERT_TRUE(std::filesystem::exists(out)) << errors;

  // The command-line tool sees the scale (its last column).
  QProcess cli;
  cli.start(MORVEX2_CLI, {"info", QString::fromStdString(out)});
  ASSERT_TRUE(cli.waitForFinished(30000));
  ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  const QStringList rows = QString::fromUtf8(cli.readAllStandardOutput()).split('\n');
  ASSERT_GE(rows.size(), 4);
  const QStringList first = rows[0].split('\t');
  ASSERT_EQ(first.size(), 9) << rows[0].toStdString();
  EXPECT_EQ(first[8].toStdString(), "0.05");
  EXPECT_EQ(rows[3].toStdString(), "specimens=3");

  const std::string text = Slurp(out);
  EXPECT_NE(text.find("SCALE=0.050000"), std::string::npos) << text;
  EXPECT_NE(text.find("VARIABLES=M1=11.00"), std::string::npos) << text;
  const TdataList list = ReadDataFile(out);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_DOUBLE_EQ(list.Items(0)->scale(), 0.05);
  EXPECT_EQ(Trim(list.Items(0)->Variables()), "M1=11.00");
  // The landmarks nobody touched are saved as they were read.
  EXPECT_EQ(list.Items(0)->nLM(), 4u);
  EXPECT_NEAR(list.Items(0)->GetXY(1).x, 314, 1e-9);
  EXPECT_NEAR(list.Items(0)->GetXY(1).y, 164, 1e-9);
}

}  // namespace
