/*
 * Turns a grey image, from a file or from memory, into a TWorkImage. It records the original size,
 * shrinks the image with area averaging when its longest side exceeds maxSide, and copies the rows
 * into a tightly packed vector.
 */
#include "predict/WorkImage.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "model/Errors.h"

namespace {
TWorkImage FromMat(const cv::Mat& grey, int maxSide) {
  TWorkImage w;
  w.OrigWidth = grey.cols;
  w.OrigHeight = grey.rows;
  const int longest = std::max(grey.cols, grey.rows);
  cv::Mat small;
  // When maxSide is 0 or negative, or the image already fits, its size is kept.
  if (maxSide > 0 && longest > maxSide) {
    // For example, 2000x1000 with maxSide 512 gives f = 0.256 and a 512x256 result.
    const double f = double(maxSide) / longest;
    const cv::Size size(std::max(1, int(std::lround(grey.cols * f))),
                        std::max(1, int(std::lround(grey.rows * f))));
    cv::resize(grey, small, size, 0, 0, cv::INTER_AREA);
  } else {
    small = grey;
  }
  w.Width = small.cols;
  w.Height = small.rows;
  w.Pixels.resize(std::size_t(w.Width) * std::size_t(w.Height));
  // Rows are copied one at a time because a Mat row may be padded beyond its width.
  for (int y = 0; y < w.Height; ++y)
    std::copy_n(small.ptr<std::uint8_t>(y), w.Width, w.Pixels.data() + std::size_t(y) * w.Width);
  return w;
}
}  // namespace

TWorkImage LoadWorkImage(const std::string& path, int maxSide) {
  cv::Mat grey;
  try {
    grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
  } catch (const cv::Exception& e) {
    throw EInOutError("Cannot read the image " + path + ": " + e.what());
  }
  // An empty Mat means imread could not decode the file. Other depths are refused because FromMat
  // reads one byte per pixel.
  if (grey.empty() || grey.depth() != CV_8U) throw EInOutError("Cannot read the image " + path);
  return FromMat(grey, maxSide);
}

TWorkImage MakeWorkImage(const std::uint8_t* grey, int width, int height, int maxSide) {
  // Wraps the caller's buffer without copying, taking rows as width contiguous bytes. FromMat
  // copies the pixels into Pixels, so the buffer need only live for this call.
  const cv::Mat m(height, width, CV_8UC1, const_cast<std::uint8_t*>(grey));
  return FromMat(m, maxSide);
}
