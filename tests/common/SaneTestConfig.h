#pragma once
// Points SANE at a configuration of the test's own that enables only SANE's `test` backend
// (a grey 157 x 196 test picture at 50 dpi), before the first SANE call of the process.

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <string>

inline void UseSaneTestBackend() {
  static QTemporaryDir dir;
  static bool done = false;
  if (done) return;
  done = true;
  const std::string path = dir.path().toStdString();
  std::ofstream(path + "/dll.conf") << "test\n";
  std::ofstream(path + "/test.conf") << "resolution 50\n";
  setenv("SANE_CONFIG_DIR", path.c_str(), 1);
}

constexpr int kSaneTestWidth = 157, kSaneTestHeight = 196;
