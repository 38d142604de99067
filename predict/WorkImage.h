#pragma once
// Images for prediction: grey, reduced so that the longest side is at most a working size
// (a large photo is decoded once and only its reduced copy is kept).

#include <cstdint>
#include <string>
#include <vector>

struct TWorkImage {
  int Width = 0;  // working size
  int Height = 0;
  int OrigWidth = 0;  // the file's size
  int OrigHeight = 0;
  std::vector<std::uint8_t> Pixels;  // Width * Height grey values, rows from the top

  // Working pixels per original pixel, along x and along y.
  double ScaleX() const { return OrigWidth ? double(Width) / OrigWidth : 1.0; }
  double ScaleY() const { return OrigHeight ? double(Height) / OrigHeight : 1.0; }
};

// Reads an image file; raises EInOutError with the file name when it cannot be read.
TWorkImage LoadWorkImage(const std::string& path, int maxSide);
// The same for pixels already in memory (grey, rows from the top).
TWorkImage MakeWorkImage(const std::uint8_t* grey, int width, int height, int maxSide);
