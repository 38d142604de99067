#pragma once
// A data file the program wrote, read back by the core reader (a failed read is a test
// failure).

#include <gtest/gtest.h>

#include <string>

#include "formats/Reader.h"
#include "model/TextFile.h"

inline TdataList ReadDataFile(const std::string& path) {
  TdataList list;
  TTextFile f = TTextFile::Open(path);
  TSpecimen* s = nullptr;
  EXPECT_TRUE(ReadLandmarkFile(f, s, list, false)) << path;
  return list;
}
