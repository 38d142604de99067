#pragma once
// The outside programs the end-to-end tests drive. Where one is missing the test is skipped on
// a developer's machine but fails under CI (CI set): there the tools belong to the machine, and
// a skip would let the whole window round go untested unseen.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QtGlobal>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "common/ReadBack.h"
#include "common/TestFiles.h"

enum class TToolCheck { Present, Skip, Fail };

// Whether every tool is on PATH; missing names the first one that is not.
inline TToolCheck CheckTools(std::initializer_list<const char*> tools, std::string& missing) {
  for (const char* tool : tools)
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      missing = tool;
      return qEnvironmentVariableIsSet("CI") ? TToolCheck::Fail : TToolCheck::Skip;
    }
  return TToolCheck::Present;
}

// In a test body: returns from it, skipped or failed, when a tool is missing.
#define MORVEX_REQUIRE_TOOLS(...)                                                \
  do {                                                                           \
    std::string missing_;                                                        \
    switch (CheckTools({__VA_ARGS__}, missing_)) {                               \
      case TToolCheck::Fail:                                                     \
        FAIL() << missing_ << " missing, and CI is set: install it or unset CI"; \
      case TToolCheck::Skip:                                                     \
        GTEST_SKIP() << missing_ << " missing";                                  \
      case TToolCheck::Present:                                                  \
        break;                                                                   \
    }                                                                            \
  } while (false)

// A folder holding the example images (and the example data file unless withData is false)
// and, below data/lmk, the program's settings file with the text ini.
inline void PrepareExampleFolder(const std::filesystem::path& d, const std::string& ini,
                                 bool withData = true) {
  const std::filesystem::path examples(MORVEX_EXAMPLES_DIR);
  for (const char* f : {"specimen1.png", "specimen2.png", "specimen3.png"})
    std::filesystem::copy_file(examples / f, d / f);
  if (withData) std::filesystem::copy_file(examples / "specimens.lmk", d / "specimens.lmk");
  std::filesystem::create_directories(d / "data/lmk");
  Put(d / "data/lmk/Morvex2.ini", ini);
}

struct TE2ERun {
  int ExitCode = -1;  // -1: the script did not finish in time
  std::string Errors;
};

// Runs `bash script args...` under xvfb-run on a 1280 x 1024 screen, the program reading its
// settings from d/data (as PrepareExampleFolder made them) on the X11 platform; extra adds
// variables to the environment.
inline TE2ERun RunE2EScript(const std::filesystem::path& d, const char* script,
                            const QStringList& args,
                            const QProcessEnvironment& extra = QProcessEnvironment()) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", QString::fromStdString((d / "data").string()));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("QT_QPA_PLATFORMTHEME");
  env.insert(extra);
  p.setProcessEnvironment(env);
  p.start("xvfb-run", QStringList{"-a", "-s", "-screen 0 1280x1024x24", "bash", script} + args);
  TE2ERun r;
  if (p.waitForFinished(150000)) r.ExitCode = p.exitCode();
  r.Errors = p.readAllStandardError().toStdString();
  return r;
}

inline QString Q(const std::filesystem::path& p) {
  return QString::fromStdString(p.string());
}
