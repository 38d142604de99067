// Installs the build into a temporary prefix as `cmake --install` does for the package, then
// asks the desktop's tools about it: the entry validates, `.lmk` files resolve to our type and
// our entry, and the program started by the entry's Exec line opens the file it is given.
// Without the tools the tests are skipped on a workstation and fail in CI.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "gtest/gtest.h"

namespace {

// Code stays -1 when the process timed out or did not exit normally, so it can never be mistaken
// for a successful exit 0.
struct TResult {
  int Code = -1;
  QString Out, Err;
};

// Waits up to msecs, one minute by default. On timeout the process is killed and waited for before
// the QProcess goes out of scope, and only Err is filled.
TResult RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                int msecs = 60000) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  TResult r;
  if (!p.waitForFinished(msecs)) {
    p.kill();
    p.waitForFinished();
    r.Err = "timed out";
    return r;
  }
  // A crash gives an exit code that means nothing, so it is mapped to -1.
  r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.Err += QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

// Answers the tools that are missing; in CI a missing tool is a failure, not a skip.
QStringList Missing(const QStringList& tools) {
  QStringList missing;
  for (const QString& t : tools)
    if (QStandardPaths::findExecutable(t).isEmpty()) missing << t;
  return missing;
}

// The do-while(false) wrapper makes the macro one statement. FAIL and GTEST_SKIP return from the
// enclosing function, so the macro must appear directly in a test body. CI counts as set whatever
// its value.
#define REQUIRE_TOOLS(...)                                                  \
  do {                                                                      \
    const QStringList missing = Missing({__VA_ARGS__});                     \
    if (!missing.isEmpty()) {                                               \
      if (qEnvironmentVariableIsSet("CI"))                                  \
        FAIL() << "missing tools: " << missing.join(' ').toStdString();     \
      GTEST_SKIP() << "missing tools: " << missing.join(' ').toStdString(); \
    }                                                                       \
  } while (false)

// Each test gets a fresh temporary directory and a fresh install into its prefix subdirectory. The
// install gets two minutes, and an ASSERT failure in SetUp stops the test before its body runs.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    Prefix = FDir.filePath("prefix");
    const TResult r = RunTool(MORVEX_CMAKE, {"--install", MORVEX_BINARY_DIR, "--prefix", Prefix},
                              QProcessEnvironment::systemEnvironment(), 120000);
    ASSERT_EQ(r.Code, 0) << r.Out.toStdString() << r.Err.toStdString();
  }
  QString Share(const QString& rel) const { return Prefix + "/share/" + rel; }
  // The desktop's view of the world: our prefix first, then the system's data.
  QProcessEnvironment DesktopEnv() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Putting the prefix first makes its MIME and applications data win over the system's. HOME,
    // the data home and the config home all point inside the temporary directory, so user
    // associations and settings from the machine do not take part.
    env.insert("XDG_DATA_DIRS", Prefix + "/share:/usr/share");
    env.insert("XDG_DATA_HOME", FDir.filePath("home/data"));
    env.insert("XDG_CONFIG_HOME", FDir.filePath("home/config"));
    env.insert("HOME", FDir.filePath("home"));
    env.remove("XDG_CURRENT_DESKTOP");
    // The temporary directory starts empty, so the data and config homes are created before any
    // tool writes to them.
    QDir().mkpath(FDir.filePath("home/data"));
    QDir().mkpath(FDir.filePath("home/config"));
    return env;
  }
  QString Temp(const QString& name) const { return FDir.filePath(name); }

  QString Prefix;

 private:
  // QTemporaryDir removes the directory and everything in it when the fixture is destroyed.
  QTemporaryDir FDir;
};

TEST_F(Installed, EverythingIsInItsUsualPlace) {
  for (const QString& f :
       {QString("bin/Morvex2"), QString("bin/morvex2-cli"),
        QString("share/applications/morvex2.desktop"), QString("share/mime/packages/morvex2.xml"),
        QString("share/icons/hicolor/scalable/apps/morvex2.svg"),
        QString("share/icons/hicolor/48x48/apps/morvex2.png"),
        QString("share/icons/hicolor/256x256/apps/morvex2.png"),
        QString("share/icons/hicolor/scalable/mimetypes/application-x-morvex2-lmk.svg"),
        QString("share/man/man1/Morvex2.1.gz"), QString("share/man/man1/morvex2-cli.1.gz"),
        QString("share/doc/morvex2/html/contents.html"),
        QString("share/doc/morvex2/html/first-steps.html"),
        QString("share/morvex2/examples/specimens.lmk"),
        QString("share/morvex2/examples/specimen1.png")})
    EXPECT_TRUE(QFile::exists(Prefix + "/" + f)) << f.toStdString();
  EXPECT_TRUE(QFileInfo(Prefix + "/bin/Morvex2").isExecutable());
  // Every raster icon must decode as an image of exactly its nominal square size. A missing file
  // decodes to a null image and fails too.
  for (const int size : {16, 32, 48, 128, 256}) {
    const QString png = Share(QString("icons/hicolor/%1x%1/apps/morvex2.png").arg(size));
    EXPECT_EQ(QImage(png).size(), QSize(size, size)) << png.toStdString();
  }
  const TResult v =
      RunTool(Prefix + "/bin/Morvex2", {"--version"}, QProcessEnvironment::systemEnvironment());
  EXPECT_EQ(v.Out, "Morvex2 2.32\n");
}

TEST_F(Installed, DesktopEntryValidates) {
  REQUIRE_TOOLS("desktop-file-validate");
  const TResult r =
      RunTool("desktop-file-validate", {Share("applications/morvex2.desktop")}, DesktopEnv());
  EXPECT_EQ(r.Code, 0) << r.Out.toStdString() << r.Err.toStdString();
  // The validator prints its warnings and hints on standard output, so any output fails even when
  // the exit code is 0.
  EXPECT_TRUE(r.Out.trimmed().isEmpty()) << r.Out.toStdString();
}

TEST_F(Installed, LmkFilesResolveToOurTypeAndOurEntry) {
  REQUIRE_TOOLS("xdg-mime", "update-mime-database", "mimetype");
  const QProcessEnvironment env = DesktopEnv();
  // What the shared-mime-info package's trigger runs after an install.
  const TResult db = RunTool("update-mime-database", {Share("mime")}, env);
  ASSERT_EQ(db.Code, 0) << db.Err.toStdString();
  // The lower-case and upper-case names check that the extension match ignores case. The content
  // uses CRLF lines like real files.
  for (const QString& name : {QString("leaves.lmk"), QString("OLD.LMK")}) {
    QFile f(Temp(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("LM=1\r\n1.0 2.0\r\nID=a\r\n");
    f.close();
    const TResult t = RunTool("xdg-mime", {"query", "filetype", Temp(name)}, env);
    EXPECT_EQ(t.Out.trimmed(), "application/x-morvex2-lmk") << t.Err.toStdString();
  }
  {
    QFile f(Temp("m.mxt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1 2\r\n");
  }
  EXPECT_EQ(RunTool("xdg-mime", {"query", "filetype", Temp("m.mxt")}, env).Out.trimmed(),
            "application/x-morvex2-mxt");
  const TResult d = RunTool("xdg-mime", {"query", "default", "application/x-morvex2-lmk"}, env);
  EXPECT_EQ(d.Out.trimmed(), "morvex2.desktop") << d.Err.toStdString();
  // Without our prefix nothing claims the type: the answer above comes from the install (unless
  // the package is installed on this machine too).
  if (QFile::exists("/usr/share/mime/packages/morvex2.xml")) return;
  // Keeps the full desktop environment but leaves the prefix out of the data directories.
  QProcessEnvironment bare = env;
  bare.insert("XDG_DATA_DIRS", "/usr/share");
  EXPECT_NE(RunTool("xdg-mime", {"query", "filetype", Temp("leaves.lmk")}, bare).Out.trimmed(),
            "application/x-morvex2-lmk");
}

// The Exec line with its field code %f replaced by the file, as a launcher does.
QStringList ExecLine(const QString& desktopFile, const QString& file) {
  QFile f(desktopFile);
  // An unreadable entry gives an empty list, which then fails the size check in the caller.
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QRegularExpression exec("^Exec=(.*)$", QRegularExpression::MultilineOption);
  const QString line = exec.match(QString::fromUtf8(f.readAll())).captured(1).trimmed();
  // The first Exec line is split on spaces with empty words dropped, and each field code is
  // replaced by the file.
  QStringList words = line.split(' ', Qt::SkipEmptyParts);
  for (QString& w : words)
    if (w == "%f" || w == "%F" || w == "%u" || w == "%U") w = file;
  return words;
}

TEST_F(Installed, TheDesktopEntryStartsTheProgramOnTheFileItIsGiven) {
  REQUIRE_TOOLS("xvfb-run");
  QDir().mkpath(Temp("data"));
  for (const char* f : {"specimens.lmk", "specimen1.png", "specimen2.png", "specimen3.png"})
    ASSERT_TRUE(QFile::copy(Share(QString("morvex2/examples/") + f), Temp(QString("data/") + f)));
  const QString lmk = Temp("data/specimens.lmk");
  const QStringList command = ExecLine(Share("applications/morvex2.desktop"), lmk);
  // Exactly two words are expected: the program name and the file.
  ASSERT_EQ(command.size(), 2) << command.join(' ').toStdString();
  EXPECT_EQ(command[0], "Morvex2") << "the entry starts the program found on the PATH";

  QProcessEnvironment env = DesktopEnv();
  // The prefix's bin directory goes first on PATH, so the bare name Morvex2 resolves to the
  // installed program.
  env.insert("PATH", Prefix + "/bin:" + env.value("PATH"));
  env.insert("QT_QPA_PLATFORM", "xcb");
  const QString shot = QString(MORVEX_BINARY_DIR) + "/package-desktop-entry.png";
  // Any screenshot from an earlier run is removed first, so a stale image cannot pass the check.
  QFile::remove(shot);
  env.insert("MORVEX_SCREENSHOT", shot);
  const TResult r =
      RunTool("xvfb-run", QStringList{"-a", "-s", "-screen 0 1280x1024x24"} + command, env, 120000);
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QImage img(shot);
  ASSERT_FALSE(img.isNull()) << "no screenshot " << shot.toStdString();
  EXPECT_GE(img.width(), 400);
  // The program noted the folder of the file it opened in its settings at close.
  QFile ini(Temp("home/data/lmk/Morvex2.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << r.Err.toStdString();
  const QString text = QString::fromUtf8(ini.readAll());
  EXPECT_TRUE(text.contains("Directory=" + Temp("data"))) << text.toStdString();
}

TEST_F(Installed, ASecondStartHandsItsFileToTheRunningWindow) {
  REQUIRE_TOOLS("xvfb-run", "xdotool");
  QDir().mkpath(Temp("data"));
  for (const char* f : {"specimen1.png", "specimen2.png", "specimen3.png"})
    ASSERT_TRUE(QFile::copy(Share(QString("morvex2/examples/") + f), Temp(QString("data/") + f)));
  // The example marks file is copied under a new name next to the images it is opened with.
  ASSERT_TRUE(QFile::copy(Share("morvex2/examples/specimens.lmk"), Temp("data/second.lmk")));
  QProcessEnvironment env = DesktopEnv();
  env.insert("QT_QPA_PLATFORM", "xcb");
  const QString shot = QString(MORVEX_BINARY_DIR) + "/package-second-start.png";
  QFile::remove(shot);
  env.insert("MORVEX_SCREENSHOT_AT_EXIT", shot);
  // The script is given the program's full path and the file. It is allowed two and a half
  // minutes, and the screenshot named in MORVEX_SCREENSHOT_AT_EXIT must exist once it has
  // finished.
  const TResult r = RunTool("xvfb-run",
                            {"-a", "-s", "-screen 0 1280x1024x24", "bash", SECOND_START_SCRIPT,
                             Prefix + "/bin/Morvex2", Temp("data/second.lmk")},
                            env, 150000);
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_FALSE(QImage(shot).isNull()) << "no screenshot at exit";
  QFile ini(Temp("home/data/lmk/Morvex2.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  // The folder of second.lmk must be saved as the program's directory setting at close.
  EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains("Directory=" + Temp("data")));
}

}  // namespace
