#pragma once
// Small fixtures for the enhancement tests and the bridge to OpenCV matrices the expected
// results are computed with.

#include <cstring>
#include <opencv2/core.hpp>

#include "imaging/IEBitmap.h"

// A 24 x 16 colour image with gradients in each channel and a brighter square, so that
// filters, colour shifts and edges all have something to act on.
inline TIEBitmap ColourFixture(int w = 24, int h = 16) {
  TIEBitmap b(w, h, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* r = b.WritableScanLine(y);
    for (int x = 0; x < w; ++x) {
      const bool square = x >= w / 3 && x < 2 * w / 3 && y >= h / 4 && y < 3 * h / 4;
      r[3 * x] = std::uint8_t(40 + 7 * x + (square ? 60 : 0));
      r[3 * x + 1] = std::uint8_t(30 + 9 * y);
      r[3 * x + 2] = std::uint8_t((x * 13 + y * 5) % 200 + 20);
    }
  }
  return b;
}

inline TIEBitmap GreyFixture(int w = 24, int h = 16) {
  TIEBitmap b = ColourFixture(w, h);
  b.ConvertTo(TIEPixelFormat::ie8g);
  return b;
}

inline cv::Mat MatOf(const TIEBitmap& b) {
  const int type = b.PixelFormat() == TIEPixelFormat::ie24RGB ? CV_8UC3
                   : b.PixelFormat() == TIEPixelFormat::ie16g ? CV_16UC1
                   : b.PixelFormat() == TIEPixelFormat::ie32f ? CV_32FC1
                                                              : CV_8UC1;
  cv::Mat m(b.Height(), b.Width(), type);
  for (int y = 0; y < b.Height(); ++y)
    std::memcpy(m.ptr(y), b.ScanLine(y), m.elemSize() * std::size_t(b.Width()));
  return m;
}

// Largest difference of any sample, or -1 when size or type differ.
inline double MaxDiff(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.type() != b.type()) return -1;
  cv::Mat d;
  cv::absdiff(a, b, d);
  double lo = 0, hi = 0;
  cv::minMaxLoc(d.reshape(1), &lo, &hi);
  return hi;
}
