#pragma once
// A synthetic specimen collection for tests and benchmarks: a shape with distinct corners and
// inner features under random rotation, scale, shift, noise and background texture, with its
// true landmarks.

#include <string>
#include <vector>

#include "predict/Predictor.h"

struct TSyntheticSpecimen {
  std::string ImageFile;  // absolute path of the PNG written
  TShape Landmarks;       // bitmap pixels, y down
  int Width = 0;
  int Height = 0;
};

constexpr int kSyntheticLandmarks = 12;

// Writes count images "synth_NNN.png" into folder (which must exist); the same seed gives the
// same images.
std::vector<TSyntheticSpecimen> MakeSyntheticSet(const std::string& folder, int count,
                                                 unsigned seed);
