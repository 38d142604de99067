// The OpenCV bridge: JPEG 2000, float TIFF and deep netpbm files through imgcodecs, and the
// conversions between its matrices and our bitmap.
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstring>

#include "imaging/ImageFileParts.h"

namespace imagefiles {

namespace {

// Single-channel matrices keep their depth class: float and double become 32-bit float, 16-bit and
// wider integers become 16-bit grey, and everything else becomes 8-bit grey. Matrices with more
// than one channel become 24-bit RGB.
TIEBitmap MatToBitmap(const cv::Mat& m0) {
  TIEBitmap bmp;
  cv::Mat m = m0;
  const int ch = m.channels();
  if (ch == 1) {
    if (m.depth() == CV_32F || m.depth() == CV_64F) {
      m.convertTo(m, CV_32F);
      bmp.Allocate(m.cols, m.rows, TIEPixelFormat::ie32f);
      for (int y = 0; y < m.rows; ++y)
        std::memcpy(bmp.WritableScanLine(y), m.ptr(y), 4 * std::size_t(m.cols));
    } else if (m.depth() == CV_16U || m.depth() == CV_16S || m.depth() == CV_32S) {
      // convertTo saturates, so negative signed samples become 0 and 32-bit values above 65535
      // become 65535.
      if (m.depth() != CV_16U) m.convertTo(m, CV_16U);
      bmp.Allocate(m.cols, m.rows, TIEPixelFormat::ie16g);
      for (int y = 0; y < m.rows; ++y)
        std::memcpy(bmp.WritableScanLine(y), m.ptr(y), 2 * std::size_t(m.cols));
    } else {
      if (m.depth() != CV_8U) m.convertTo(m, CV_8U);
      bmp.Allocate(m.cols, m.rows, TIEPixelFormat::ie8g);
      for (int y = 0; y < m.rows; ++y)
        std::memcpy(bmp.WritableScanLine(y), m.ptr(y), std::size_t(m.cols));
    }
    return bmp;
  }
  // Scales 16-bit samples by 1/257, so 65535 maps to 255. Scales float samples by 255, so 0..1
  // maps to 0..255, with values outside that range saturated by convertTo.
  if (m.depth() == CV_16U)
    m.convertTo(m, CV_8U, 1.0 / 257.0);
  else if (m.depth() == CV_32F || m.depth() == CV_64F)
    m.convertTo(m, CV_8U, 255.0);
  else if (m.depth() != CV_8U)
    m.convertTo(m, CV_8U);
  bmp.Allocate(m.cols, m.rows, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < m.rows; ++y) {
    const unsigned char* in = m.ptr(y);
    std::uint8_t* o = bmp.WritableScanLine(y);
    for (int x = 0; x < m.cols; ++x) {
      // OpenCV stores colour as B, G, R, so channel 2 goes to our first byte. The ch stride steps
      // over any further channel, such as alpha.
      o[3 * x] = in[ch * x + 2];
      o[3 * x + 1] = in[ch * x + 1];
      o[3 * x + 2] = in[ch * x];
    }
  }
  return bmp;
}

// Mirrors MatToBitmap: float and 16-bit grey rows are copied as they are. 1-bit and 8-bit grey are
// read one pixel at a time through PixelRGB. Every other format becomes a 3-channel matrix in
// OpenCV's B, G, R order.
cv::Mat BitmapToMat(const TIEBitmap& bmp) {
  const int w = bmp.Width(), h = bmp.Height();
  switch (bmp.PixelFormat()) {
    case TIEPixelFormat::ie32f: {
      cv::Mat m(h, w, CV_32FC1);
      for (int y = 0; y < h; ++y) std::memcpy(m.ptr(y), bmp.ScanLine(y), 4 * std::size_t(w));
      return m;
    }
    case TIEPixelFormat::ie16g: {
      cv::Mat m(h, w, CV_16UC1);
      for (int y = 0; y < h; ++y) std::memcpy(m.ptr(y), bmp.ScanLine(y), 2 * std::size_t(w));
      return m;
    }
    case TIEPixelFormat::ie8g:
    case TIEPixelFormat::ie1g: {
      cv::Mat m(h, w, CV_8UC1);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.at<unsigned char>(y, x) = bmp.PixelRGB(x, y).r;
      return m;
    }
    default: {
      cv::Mat m(h, w, CV_8UC3);
      for (int y = 0; y < h; ++y) {
        unsigned char* o = m.ptr(y);
        for (int x = 0; x < w; ++x) {
          const TIERGB c = bmp.PixelRGB(x, y);
          o[3 * x] = c.b;
          o[3 * x + 1] = c.g;
          o[3 * x + 2] = c.r;
        }
      }
      return m;
    }
  }
}

}  // namespace

// Reads the whole file into memory first so that the path never reaches imdecode, and so a file
// that cannot be opened gets its own message.
bool LoadWithOpenCV(const std::string& path, TIEBitmap& bmp, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!ReadFileBytes(path, bytes)) {
    error = "Cannot open image file: " + path;
    return false;
  }
  cv::Mat m;
  try {
    // These flags keep the file's own channel count and bit depth instead of forcing 8-bit BGR.
    // MatToBitmap then chooses the bitmap format.
    m = cv::imdecode(bytes, cv::IMREAD_UNCHANGED | cv::IMREAD_ANYDEPTH);
  } catch (const cv::Exception& e) {
    error = "Cannot read image file: " + path + "\n" + e.what();
    return false;
  }
  // imdecode returns an empty matrix instead of throwing when no decoder accepts the bytes.
  if (m.empty()) {
    error = "Cannot read image file: " + path + "\nthe file is damaged or not of its type";
    return false;
  }
  bmp = MatToBitmap(m);
  return true;
}

// ext picks the encoder by extension, such as ".jp2" or ".tiff". Both a false return and a thrown
// cv::Exception end up in error.
bool EncodeWithOpenCV(const TIEBitmap& bmp, const char* ext, std::vector<unsigned char>& bytes,
                      std::string& error) {
  try {
    if (!cv::imencode(ext, BitmapToMat(bmp), bytes)) {
      error = std::string("Cannot encode image as ") + ext;
      return false;
    }
  } catch (const cv::Exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Asks imgcodecs, by file name alone, whether a JPEG 2000 encoder is built in. No file is touched.
bool OpenCvWritesJpeg2000() {
  return cv::haveImageWriter("x.jp2");
}

}  // namespace imagefiles
