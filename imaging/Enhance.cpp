/*
 * Applies one enhancement page to a TIEBitmap through OpenCV. ApplyEnhance checks the image, sends
 * Crop, Rotate and Resize to code that takes any pixel format, and requires 8-bit samples for
 * every other page. Per-pixel pages run through PointOp, which works on the bitmap's rows band by
 * band; the other pages convert the whole image with ToMat, work on a cv::Mat and convert back
 * with FromMat. Rotate, Resize and Crop also report an affine from source to result coordinates,
 * and ScaledSettings and Downscaled let the same settings run on a smaller preview.
 */
#include "imaging/Enhance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>

namespace {

// Indexed by the TEnhancePage value; EnhancePageName returns an empty string for any value past
// the end.
const char* const kPageNames[] = {
    "Contrast", "HSV",    "HSL", "RGB",   "User filter", "Equalize", "Bump map",     "Lens", "Wave",
    "Morph",    "Rotate", "FFT", "Gamma", "Sharpen",     "Resize",   "Auto-enhance", "Crop",
};

// Gives the matrix type ToMat fills: 1-bit grey widens to one byte per pixel and a palette image
// to three bytes of RGB, while ieNone falls out of the switch to the empty-image error.
int CvTypeOf(TIEPixelFormat f) {
  switch (f) {
    case TIEPixelFormat::ie1g:
    case TIEPixelFormat::ie8g:
      return CV_8UC1;
    case TIEPixelFormat::ie8p:
    case TIEPixelFormat::ie24RGB:
      return CV_8UC3;
    case TIEPixelFormat::ie16g:
      return CV_16UC1;
    case TIEPixelFormat::ie32f:
      return CV_32FC1;
    case TIEPixelFormat::ieNone:
      break;
  }
  throw EEnhanceError("The image is empty.");
}

// Used for results, so a 1-bit or palette source comes back as 8-bit grey or 24-bit RGB.
TIEPixelFormat FormatOf(int cvType) {
  switch (cvType) {
    case CV_8UC1:
      return TIEPixelFormat::ie8g;
    case CV_8UC3:
      return TIEPixelFormat::ie24RGB;
    case CV_16UC1:
      return TIEPixelFormat::ie16g;
    case CV_32FC1:
      return TIEPixelFormat::ie32f;
    default:
      throw EEnhanceError("Internal error: an enhancement made an image of an unknown kind.");
  }
}

// The pixels in one contiguous matrix: 1 bit becomes 0/255 grey, a palette its colours.
cv::Mat ToMat(const TIEBitmap& b) {
  if (b.IsEmpty()) throw EEnhanceError("The image is empty.");
  const int w = b.Width(), h = b.Height();
  cv::Mat m(h, w, CvTypeOf(b.PixelFormat()));
  const auto& pal = b.Palette();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = b.ScanLine(y);
    std::uint8_t* o = m.ptr<std::uint8_t>(y);
    switch (b.PixelFormat()) {
      case TIEPixelFormat::ie1g:
        // Bits are read most significant first: for x = 10 the byte is in[1] and the mask is 0x80
        // >> 2 = 0x20.
        for (int x = 0; x < w; ++x) o[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        break;
      case TIEPixelFormat::ie8p:
        for (int x = 0; x < w; ++x) {
          // Palette entries are written in r, g, b order, the channel order the RGB conversions in
          // this file expect.
          const TIERGB c = pal[in[x]];
          o[3 * x] = c.r, o[3 * x + 1] = c.g, o[3 * x + 2] = c.b;
        }
        break;
      default:
        // Copied row by row because each bitmap row is fetched through ScanLine, while the new
        // matrix is contiguous.
        std::memcpy(o, in, m.elemSize() * static_cast<std::size_t>(w));
        break;
    }
  }
  return m;
}

// Copies each row of m into a new bitmap of the matching format; ptr(y) follows m's own step, so m
// may be a view into a larger matrix.
TIEBitmap FromMat(const cv::Mat& m) {
  TIEBitmap b(m.cols, m.rows, FormatOf(m.type()));
  const std::size_t bytes = m.elemSize() * static_cast<std::size_t>(m.cols);
  for (int y = 0; y < m.rows; ++y) std::memcpy(b.WritableScanLine(y), m.ptr(y), bytes);
  return b;
}

// 1-bit and palette images count as eight-bit because ToMat widens them to 8-bit samples.
bool EightBit(TIEPixelFormat f) {
  return f != TIEPixelFormat::ie16g && f != TIEPixelFormat::ie32f;
}

void RequireEightBit(const TIEBitmap& b, TEnhancePage page) {
  if (b.IsEmpty()) throw EEnhanceError("The image is empty.");
  if (!EightBit(b.PixelFormat()))
    throw EEnhanceError(std::string("\"") + EnhancePageName(page) +
                        "\" works on 8-bit grey and colour images; this image has " +
                        (b.PixelFormat() == TIEPixelFormat::ie16g ? "16-bit" : "floating-point") +
                        " grey samples. Rotate, resize and crop take it as it is.");
}

// A per-pixel operation, run band by band on the rows in place so that a large image is
// not copied into one matrix first. f gets the input rows (8UC1 or 8UC3) and fills the output
// rows of outType.
template <class F>
TIEBitmap PointOp(const TIEBitmap& src, int outType, F f) {
  // 1-bit and palette sources take one full ToMat copy, since their rows must be widened before f
  // can read them as 8UC1 or 8UC3.
  const TIEPixelFormat pf = src.PixelFormat();
  if (pf != TIEPixelFormat::ie8g && pf != TIEPixelFormat::ie24RGB) {
    const cv::Mat in = ToMat(src);
    cv::Mat out(in.size(), outType);
    f(in, out);
    return FromMat(out);
  }
  const int w = src.Width(), h = src.Height();
  TIEBitmap out(w, h, FormatOf(outType));
  const int inType = CvTypeOf(pf);
  // Each chunk ends at the nearest band end of either bitmap; with source bands of 64 rows and
  // output bands of 100, the chunks start at rows 0, 64, 100, 128, 192 and 200.
  for (int y = 0; y < h;) {
    // Rows are contiguous up to the next band end of either bitmap.
    const int end = std::min(
        {h, (y / src.BandRows() + 1) * src.BandRows(), (y / out.BandRows() + 1) * out.BandRows()});
    // Both matrices wrap the bitmaps' own rows with their row strides, so f writes straight into
    // out with no copy; the const_cast only lets cv::Mat wrap input rows that f receives as const.
    const cv::Mat a(end - y, w, inType, const_cast<std::uint8_t*>(src.ScanLine(y)),
                    src.RowStride());
    cv::Mat b(end - y, w, outType, out.WritableScanLine(y), out.RowStride());
    f(a, b);
    y = end;
  }
  return out;
}

// Gives grey input three equal channels, so the hue and RGB operations can run on an 8-bit grey
// image and produce colour.
cv::Mat AsRGB(const cv::Mat& in) {
  if (in.channels() == 3) return in;
  cv::Mat c;
  cv::cvtColor(in, c, cv::COLOR_GRAY2RGB);
  return c;
}

int InterpolationFlag(TInterpolation i) {
  switch (i) {
    case TInterpolation::Nearest:
      return cv::INTER_NEAREST;
    case TInterpolation::Cubic:
      return cv::INTER_CUBIC;
    case TInterpolation::Linear:
      break;
  }
  return cv::INTER_LINEAR;
}

// White is the top of the sample range: 255 for 8-bit, 65535 for 16-bit and 1.0 for float samples.
cv::Scalar Background(const cv::Mat& m, bool white) {
  if (!white) return cv::Scalar::all(0);
  switch (m.depth()) {
    case CV_16U:
      return cv::Scalar::all(65535);
    case CV_32F:
      return cv::Scalar::all(1.0);
    default:
      return cv::Scalar::all(255);
  }
}

void CheckRange(double v, double lo, double hi, const char* what) {
  // Written as a negated range test so that NaN fails too, since every comparison with NaN is
  // false.
  if (!(v >= lo && v <= hi)) {
    std::ostringstream m;
    m << what << " must lie between " << lo << " and " << hi << ".";
    throw EEnhanceError(m.str());
  }
}

TIEBitmap Contrast(const TIEBitmap& src, const TContrastSettings& s) {
  CheckRange(s.Brightness, -255, 255, "Brightness");
  CheckRange(s.Contrast, -100, 100, "Contrast");
  // The slope doubles every 25 steps of Contrast, so 25 gives alpha 2 and -100 gives 1/16; beta
  // keeps mid-grey fixed before Brightness is added, as with alpha 2, 2*128 - 128 = 128.
  const double alpha = std::pow(2.0, s.Contrast / 25.0);
  const double beta = 128.0 * (1.0 - alpha) + s.Brightness;
  // convertTo with type -1 keeps the input type and saturates, so results past the range clip to 0
  // or 255.
  return PointOp(src, CvTypeOf(src.PixelFormat()),
                 [&](const cv::Mat& a, cv::Mat& b) { a.convertTo(b, -1, alpha, beta); });
}

// Shift of hue (0..255 = full circle), scaling of the other two channels of an HSV or HLS
// matrix.
void AdjustHueAnd(cv::Mat& m, int hueDegrees, int c1Percent, int c1, int c2Percent, int c2) {
  // Degrees become steps of the _FULL conversions, whose hue spans 0..255: 90 degrees gives 64 and
  // -180 gives -128.
  const int shift = static_cast<int>(std::lround(hueDegrees * 256.0 / 360.0));
  std::uint8_t lut[3][256];
  for (int i = 0; i < 256; ++i) {
    // The double modulo wraps negative shifts: with shift -128, hue 10 becomes ((10 - 128) % 256 +
    // 256) % 256 = 138.
    lut[0][i] = static_cast<std::uint8_t>(((i + shift) % 256 + 256) % 256);
    // The other two channels are scaled by 1 + percent/100 and clamped by saturate_cast, so -100
    // sends a channel to 0 and +100 doubles it up to 255.
    lut[1][i] = cv::saturate_cast<std::uint8_t>(i * (1.0 + c1Percent / 100.0));
    lut[2][i] = cv::saturate_cast<std::uint8_t>(i * (1.0 + c2Percent / 100.0));
  }
  for (int y = 0; y < m.rows; ++y) {
    std::uint8_t* p = m.ptr<std::uint8_t>(y);
    for (int x = 0; x < m.cols; ++x, p += 3) {
      p[0] = lut[0][p[0]];
      // c1 and c2 are the positions of the two scaled channels, which lets HSV and HLS share this
      // loop.
      p[c1] = lut[1][p[c1]];
      p[c2] = lut[2][p[c2]];
    }
  }
}

TIEBitmap HueOp(const TIEBitmap& src, int toCode, int fromCode, int hue, int p1, int c1, int p2,
                int c2) {
  return PointOp(src, CV_8UC3, [&](const cv::Mat& a, cv::Mat& b) {
    cv::Mat hsx;
    // Grey rows are made RGB first, so the output is three-channel in every case.
    cv::cvtColor(AsRGB(a), hsx, toCode);
    AdjustHueAnd(hsx, hue, p1, c1, p2, c2);
    cv::cvtColor(hsx, b, fromCode);
  });
}

TIEBitmap HSV(const TIEBitmap& src, const THSVSettings& s) {
  CheckRange(s.Hue, -180, 180, "Hue");
  CheckRange(s.Saturation, -100, 100, "Saturation");
  CheckRange(s.Value, -100, 100, "Value");
  return HueOp(src, cv::COLOR_RGB2HSV_FULL, cv::COLOR_HSV2RGB_FULL, s.Hue, s.Saturation, 1, s.Value,
               2);
}

TIEBitmap HSL(const TIEBitmap& src, const THSLSettings& s) {
  CheckRange(s.Hue, -180, 180, "Hue");
  CheckRange(s.Saturation, -100, 100, "Saturation");
  CheckRange(s.Lightness, -100, 100, "Lightness");
  // OpenCV orders the channels hue, lightness, saturation.
  return HueOp(src, cv::COLOR_RGB2HLS_FULL, cv::COLOR_HLS2RGB_FULL, s.Hue, s.Lightness, 1,
               s.Saturation, 2);
}

TIEBitmap RGB(const TIEBitmap& src, const TRGBSettings& s) {
  CheckRange(s.Red, -255, 255, "Red");
  CheckRange(s.Green, -255, 255, "Green");
  CheckRange(s.Blue, -255, 255, "Blue");
  return PointOp(src, CV_8UC3, [&](const cv::Mat& a, cv::Mat& b) {
    // cv::add saturates each channel, so Red +100 takes a red sample of 200 to 255 and -255 takes
    // any sample to 0.
    cv::add(AsRGB(a), cv::Scalar(s.Red, s.Green, s.Blue), b);
  });
}

TIEBitmap Gamma(const TIEBitmap& src, const TGammaSettings& s) {
  CheckRange(s.Gamma, 0.1, 10, "Gamma");
  // A 256-entry table that cv::LUT applies to every channel: gamma 2 maps 64 to 255*sqrt(64/255),
  // about 128, brightening the darker tones.
  cv::Mat lut(1, 256, CV_8U);
  for (int i = 0; i < 256; ++i)
    lut.at<std::uint8_t>(i) =
        cv::saturate_cast<std::uint8_t>(255.0 * std::pow(i / 255.0, 1.0 / s.Gamma));
  return PointOp(src, CvTypeOf(src.PixelFormat()),
                 [&](const cv::Mat& a, cv::Mat& b) { cv::LUT(a, lut, b); });
}

TIEBitmap UserFilter(const cv::Mat& in, const TUserFilterSettings& s) {
  // Weights are given row by row; each is divided by Divisor before filtering, and Bias is added
  // to every result.
  if (s.Size != 3 && s.Size != 5 && s.Size != 7)
    throw EEnhanceError("The filter kernel must be 3 x 3, 5 x 5 or 7 x 7.");
  if (s.Kernel.size() != static_cast<std::size_t>(s.Size * s.Size))
    throw EEnhanceError("The filter kernel needs " + std::to_string(s.Size * s.Size) + " weights.");
  if (s.Divisor == 0) throw EEnhanceError("The filter's divisor must not be 0.");
  cv::Mat k(s.Size, s.Size, CV_32F);
  for (int i = 0; i < s.Size * s.Size; ++i)
    k.at<float>(i / s.Size, i % s.Size) = static_cast<float>(s.Kernel[i]) / float(s.Divisor);
  cv::Mat out;
  // Depth -1 keeps the 8-bit type with saturation, and the anchor (-1, -1) is the kernel's centre.
  cv::filter2D(in, out, -1, k, cv::Point(-1, -1), s.Bias);
  return FromMat(out);
}

TIEBitmap Equalize(const cv::Mat& in) {
  cv::Mat out;
  if (in.channels() == 1) {
    cv::equalizeHist(in, out);
  } else {
    // The brightness only, so that the colours keep their hue.
    cv::Mat ycc;
    cv::cvtColor(in, ycc, cv::COLOR_RGB2YCrCb);
    std::vector<cv::Mat> ch;
    cv::split(ycc, ch);
    cv::equalizeHist(ch[0], ch[0]);
    cv::merge(ch, ycc);
    cv::cvtColor(ycc, out, cv::COLOR_YCrCb2RGB);
  }
  return FromMat(out);
}

TIEBitmap BumpMap(const cv::Mat& in, const TBumpMapSettings& s) {
  CheckRange(s.Elevation, 1, 90, "Elevation");
  CheckRange(s.Depth, 1, 20, "Depth");
  cv::Mat grey, gx, gy;
  // The shading comes from the grey image's slopes, and every channel of a colour image is
  // multiplied by the same shade.
  if (in.channels() == 3)
    cv::cvtColor(in, grey, cv::COLOR_RGB2GRAY);
  else
    grey = in;
  cv::Sobel(grey, gx, CV_32F, 1, 0, 3);
  cv::Sobel(grey, gy, CV_32F, 0, 1, 3);
  const double az = s.Azimuth * std::numbers::pi / 180, el = s.Elevation * std::numbers::pi / 180;
  // Light from the azimuth, y pointing down the image.
  const float lx = float(std::cos(el) * std::cos(az)), ly = float(-std::cos(el) * std::sin(az)),
              lz = float(std::sin(el));
  // A 3x3 Sobel reaches 4*255 across a full black-to-white edge, so k turns the gradient into a
  // surface slope of at most Depth.
  const float k = float(s.Depth) / (4.0f * 255.0f);
  cv::Mat shade(in.size(), CV_32F);
  for (int y = 0; y < in.rows; ++y) {
    const float* px = gx.ptr<float>(y);
    const float* py = gy.ptr<float>(y);
    float* o = shade.ptr<float>(y);
    for (int x = 0; x < in.cols; ++x) {
      const float nx = -k * px[x], ny = -k * py[x];
      // d is the cosine between the unit surface normal, built from (nx, ny, 1), and the light
      // direction.
      const float d = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.0f);
      // A flat surface keeps its brightness.
      o[x] = std::clamp(d / lz, 0.0f, 2.0f);
    }
  }
  cv::Mat out;
  if (in.channels() == 3) {
    cv::Mat s3;
    cv::cvtColor(shade, s3, cv::COLOR_GRAY2RGB);
    // multiply with scale 1 and CV_8U output saturates, so a shade of up to 2 can brighten a
    // sample to 255.
    cv::multiply(in, s3, out, 1.0, CV_8U);
  } else {
    cv::multiply(in, shade, out, 1.0, CV_8U);
  }
  return FromMat(out);
}

TIEBitmap Remapped(const cv::Mat& in, const cv::Mat& mx, const cv::Mat& my) {
  cv::Mat out;
  // Each map gives the source position sampled for its output pixel; reflected borders keep
  // positions outside the image from reading black.
  cv::remap(in, out, mx, my, cv::INTER_LINEAR, cv::BORDER_REFLECT);
  return FromMat(out);
}

TIEBitmap Lens(const cv::Mat& in, const TLensSettings& s) {
  CheckRange(s.Refraction, 1, 5, "Refraction");
  if (s.Radius < 1) throw EEnhanceError("The lens radius must be at least 1 pixel.");
  // CentreX and CentreY are fractions of the width and height; Radius is in pixels.
  const double cx = s.CentreX * in.cols, cy = s.CentreY * in.rows, r = s.Radius;
  cv::Mat mx(in.size(), CV_32F), my(in.size(), CV_32F);
  for (int y = 0; y < in.rows; ++y) {
    float* ox = mx.ptr<float>(y);
    float* oy = my.ptr<float>(y);
    for (int x = 0; x < in.cols; ++x) {
      // Pixel centres; the map is in pixel indices.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
      // Inside the radius the sampled point is pulled toward the centre by (d/r)^(Refraction-1):
      // with Refraction 2 and r 100, an output pixel 50 from the centre samples the source 25 from
      // it, magnifying; at the centre and outside, f = 1 leaves pixels in place.
      const double f = d < r && d > 0 ? std::pow(d / r, s.Refraction - 1.0) : 1.0;
      // Subtracting 0.5 turns the pixel-centre position back into the pixel index remap expects.
      ox[x] = float(cx + dx * f - 0.5);
      oy[x] = float(cy + dy * f - 0.5);
    }
  }
  return Remapped(in, mx, my);
}

TIEBitmap Wave(const cv::Mat& in, const TWaveSettings& s) {
  if (s.Wavelength < 2) throw EEnhanceError("The wavelength must be at least 2 pixels.");
  if (s.Amplitude < 0) throw EEnhanceError("The amplitude must not be negative.");
  const double k = 2 * std::numbers::pi / s.Wavelength, ph = s.Phase * std::numbers::pi / 180;
  cv::Mat mx(in.size(), CV_32F), my(in.size(), CV_32F);
  for (int y = 0; y < in.rows; ++y) {
    float* ox = mx.ptr<float>(y);
    float* oy = my.ptr<float>(y);
    for (int x = 0; x < in.cols; ++x) {
      // Horizontal moves each row sideways by an amount that varies with y; otherwise each column
      // moves up or down by an amount that varies with x.
      const double shift = s.Amplitude * std::sin(k * (s.Horizontal ? y : x) + ph);
      ox[x] = float(s.Horizontal ? x + shift : x);
      oy[x] = float(s.Horizontal ? y : y + shift);
    }
  }
  return Remapped(in, mx, my);
}

TIEBitmap Morph(const cv::Mat& in, const TMorphSettings& s) {
  if (s.Size < 1 || s.Size > 31 || s.Size % 2 == 0)
    throw EEnhanceError("The structuring element must be an odd size from 1 to 31 pixels.");
  CheckRange(s.Iterations, 1, 20, "Iterations");
  // s.Op is used as an index into this table, in the order erode, dilate, open, close.
  static const int ops[] = {cv::MORPH_ERODE, cv::MORPH_DILATE, cv::MORPH_OPEN, cv::MORPH_CLOSE};
  cv::Mat out;
  // A square element of Size pixels centred on each pixel, applied Iterations times.
  cv::morphologyEx(in, out, ops[static_cast<int>(s.Op)],
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(s.Size, s.Size)),
                   cv::Point(-1, -1), s.Iterations);
  return FromMat(out);
}

// The index-space matrix warpAffine wants from a continuous-coordinate affine.
cv::Mat IndexMatrix(const double a[2][3]) {
  cv::Mat m(2, 3, CV_64F);
  for (int r = 0; r < 2; ++r) {
    m.at<double>(r, 0) = a[r][0];
    m.at<double>(r, 1) = a[r][1];
    // With pixel centres at index + 0.5, x' = a x + b y + t becomes i' = a i + b j + t + 0.5(a +
    // b) - 0.5; for a scale of 2 with t = 0, index 0 maps to 0.5.
    m.at<double>(r, 2) = a[r][2] + 0.5 * (a[r][0] + a[r][1]) - 0.5;
  }
  return m;
}

TEnhanceResult Rotate(const cv::Mat& in, const TRotateSettings& s) {
  if (!std::isfinite(s.Angle)) throw EEnhanceError("The angle must be a number.");
  const double t = s.Angle * std::numbers::pi / 180, c = std::cos(t), sn = std::sin(t);
  const double w = in.cols, h = in.rows;
  // The bounding box of the turned image, without a pixel of rounding noise.
  const int nw = std::max(1, int(std::ceil(std::abs(w * c) + std::abs(h * sn) - 1e-6)));
  const int nh = std::max(1, int(std::ceil(std::abs(w * sn) + std::abs(h * c) - 1e-6)));
  TEnhanceResult r;
  r.Moved = true;
  // Counter-clockwise on the screen, where y points down.
  const double a[2][3] = {{c, sn, nw / 2.0 - (c * w / 2 + sn * h / 2)},
                          {-sn, c, nh / 2.0 - (-sn * w / 2 + c * h / 2)}};
  // The affine maps source coordinates to output coordinates, taking the centre (w/2, h/2) to
  // (nw/2, nh/2); it is kept in continuous coordinates for the caller and turned into indices only
  // for warpAffine.
  std::memcpy(r.Affine, a, sizeof a);
  cv::Mat out;
  // Corners the turned image does not cover are filled with black or with the format's white.
  cv::warpAffine(in, out, IndexMatrix(a), cv::Size(nw, nh), InterpolationFlag(s.Interpolation),
                 cv::BORDER_CONSTANT, Background(in, s.WhiteBackground));
  r.Image = FromMat(out);
  return r;
}

cv::Mat FFTChannel(const cv::Mat& ch, const TFFTSettings& s) {
  // Each channel is padded to sizes the DFT handles quickly, filtered in the frequency domain and
  // cropped back to its own size.
  const int pw = cv::getOptimalDFTSize(ch.cols), ph = cv::getOptimalDFTSize(ch.rows);
  cv::Mat f;
  ch.convertTo(f, CV_32F);
  // Mirrored padding keeps the borders from ringing.
  cv::copyMakeBorder(f, f, 0, ph - ch.rows, 0, pw - ch.cols, cv::BORDER_REFLECT);
  cv::Mat spectrum;
  cv::dft(f, spectrum, cv::DFT_COMPLEX_OUTPUT);
  const double d0 = s.Cutoff / 100.0;
  for (int v = 0; v < ph; ++v) {
    // Frequencies fold around the middle, running from 0 at the DC term to 1 at the Nyquist
    // frequency: pw 8 gives 0, .25, .5, .75, 1, .75, .5, .25.
    const double fv = std::min(v, ph - v) * 2.0 / ph;
    cv::Vec2f* row = spectrum.ptr<cv::Vec2f>(v);
    for (int u = 0; u < pw; ++u) {
      const double fu = std::min(u, pw - u) * 2.0 / pw;
      // A Gaussian low pass whose width d0 is Cutoff percent of the Nyquist frequency; Cutoff 100
      // leaves a gain of exp(-0.5), about 0.61, at fu = 1.
      const double low = std::exp(-(fu * fu + fv * fv) / (2 * d0 * d0));
      // The high pass keeps the mean, so the result is edges on the image's mean grey.
      const double gain = s.HighPass ? (u == 0 && v == 0 ? 1.0 : 1.0 - low) : low;
      row[u] *= float(gain);
    }
  }
  cv::Mat back;
  // DFT_SCALE divides by the number of samples, so unfiltered data comes back at its own level;
  // the CV_8U conversion below rounds and clips.
  cv::dft(spectrum, back, cv::DFT_INVERSE | cv::DFT_SCALE | cv::DFT_REAL_OUTPUT);
  cv::Mat out;
  back(cv::Rect(0, 0, ch.cols, ch.rows)).convertTo(out, CV_8U);
  return out;
}

TIEBitmap FFT(const cv::Mat& in, const TFFTSettings& s) {
  CheckRange(s.Cutoff, 0.1, 100, "Cutoff");
  std::vector<cv::Mat> ch;
  cv::split(in, ch);
  for (auto& c : ch) c = FFTChannel(c, s);
  cv::Mat out;
  cv::merge(ch, out);
  return FromMat(out);
}

TIEBitmap Sharpen(const cv::Mat& in, const TSharpenSettings& s) {
  CheckRange(s.Amount, 0, 500, "Amount");
  CheckRange(s.Radius, 0.1, 20, "Radius");
  cv::Mat blur, out;
  // Unsharp masking, out = in + a (in - blur), where Amount 100 gives a = 1; addWeighted saturates
  // to the input type.
  cv::GaussianBlur(in, blur, cv::Size(0, 0), s.Radius);
  const double a = s.Amount / 100.0;
  cv::addWeighted(in, 1 + a, blur, -a, 0, out);
  return FromMat(out);
}

TEnhanceResult Resize(const cv::Mat& in, const TResizeSettings& s) {
  if (s.Width < 1 || s.Height < 1 || s.Width > 65535 || s.Height > 65535)
    throw EEnhanceError("The new size must be from 1 to 65535 pixels each way.");
  TEnhanceResult r;
  r.Moved = true;
  // The affine scales coordinates by the size ratio, so going from 200 to 100 pixels wide gives sx
  // 0.5.
  const double sx = double(s.Width) / in.cols, sy = double(s.Height) / in.rows;
  const double a[2][3] = {{sx, 0, 0}, {0, sy, 0}};
  std::memcpy(r.Affine, a, sizeof a);
  cv::Mat out;
  cv::resize(in, out, cv::Size(s.Width, s.Height), 0, 0, InterpolationFlag(s.Interpolation));
  r.Image = FromMat(out);
  return r;
}

TIEBitmap AutoEnhance(const cv::Mat& in, const TAutoEnhanceSettings& s) {
  CheckRange(s.Clip, 0, 25, "Clip");
  std::vector<cv::Mat> ch;
  cv::split(in, ch);
  const double total = double(in.total());
  for (auto& c : ch) {
    // One channel's histogram; clip is the number of pixels each end may lose to the stretch.
    long hist[256] = {};
    for (int y = 0; y < c.rows; ++y) {
      const std::uint8_t* p = c.ptr<std::uint8_t>(y);
      for (int x = 0; x < c.cols; ++x) ++hist[p[x]];
    }
    const double clip = total * s.Clip / 100.0;
    int lo = 0, hi = 255;
    // lo moves up while the count from the dark end stays within clip, stopping at the first level
    // that would pass it; hi does the same from the bright end.
    for (double n = 0; lo < 255 && (n += hist[lo]) <= clip;) ++lo;
    for (double n = 0; hi > 0 && (n += hist[hi]) <= clip;) --hi;
    if (hi <= lo) continue;  // a flat channel stays as it is
    // Stretches lo..hi to 0..255: lo 50 and hi 200 give alpha 1.7, so 50 becomes 0 and 200 becomes
    // 255, with convertTo clipping the levels outside.
    const double alpha = 255.0 / (hi - lo);
    c.convertTo(c, -1, alpha, -lo * alpha);
  }
  cv::Mat out;
  cv::merge(ch, out);
  return FromMat(out);
}

TEnhanceResult Crop(const TIEBitmap& src, const TCropSettings& s) {
  // The rectangle is clipped to 0..Width and 0..Height before it is checked.
  const TIERect r{std::max(0, s.Rect.Left), std::max(0, s.Rect.Top),
                  std::min(src.Width(), s.Rect.Right), std::min(src.Height(), s.Rect.Bottom)};
  if (r.IsEmpty()) throw EEnhanceError("The crop rectangle holds no part of the image.");
  TEnhanceResult out;
  out.Moved = true;
  // Only the translation is set: cropping moves every point by the rectangle's top-left corner.
  out.Affine[0][2] = -r.Left;
  out.Affine[1][2] = -r.Top;
  out.Image = src.Copy(r);
  return out;
}

}  // namespace

const char* EnhancePageName(TEnhancePage page) {
  const auto i = static_cast<std::size_t>(page);
  return i < std::size(kPageNames) ? kPageNames[i] : "";
}

TEnhanceResult ApplyEnhance(const TIEBitmap& source, TEnhancePage page, const TEnhanceSettings& s) {
  // Checked first, so an empty image gets the same message whichever page is chosen.
  if (source.IsEmpty()) throw EEnhanceError("The image is empty.");
  TEnhanceResult r;
  // Crop, Rotate and Resize take any pixel format; every other page passes RequireEightBit before
  // its own code runs.
  switch (page) {
    case TEnhancePage::Crop:
      r = Crop(source, s.Crop);
      break;
    case TEnhancePage::Rotate:
      r = Rotate(ToMat(source), s.Rotate);
      break;
    case TEnhancePage::Resize:
      r = Resize(ToMat(source), s.Resize);
      break;
    default:
      RequireEightBit(source, page);
      switch (page) {
        case TEnhancePage::Contrast:
          r.Image = Contrast(source, s.Contrast);
          break;
        case TEnhancePage::HSV:
          r.Image = HSV(source, s.HSV);
          break;
        case TEnhancePage::HSL:
          r.Image = HSL(source, s.HSL);
          break;
        case TEnhancePage::RGB:
          r.Image = RGB(source, s.RGB);
          break;
        case TEnhancePage::Gamma:
          r.Image = Gamma(source, s.Gamma);
          break;
        case TEnhancePage::UserFilter:
          r.Image = UserFilter(ToMat(source), s.UserFilter);
          break;
        case TEnhancePage::Equalize:
          r.Image = Equalize(ToMat(source));
          break;
        case TEnhancePage::BumpMap:
          r.Image = BumpMap(ToMat(source), s.BumpMap);
          break;
        case TEnhancePage::Lens:
          r.Image = Lens(ToMat(source), s.Lens);
          break;
        case TEnhancePage::Wave:
          r.Image = Wave(ToMat(source), s.Wave);
          break;
        case TEnhancePage::Morph:
          r.Image = Morph(ToMat(source), s.Morph);
          break;
        case TEnhancePage::FFT:
          r.Image = FFT(ToMat(source), s.FFT);
          break;
        case TEnhancePage::Sharpen:
          r.Image = Sharpen(ToMat(source), s.Sharpen);
          break;
        case TEnhancePage::AutoEnhance:
          r.Image = AutoEnhance(ToMat(source), s.AutoEnhance);
          break;
        default:
          throw EEnhanceError("Unknown enhancement.");
      }
  }
  // The caption is the page name, set only after the page's code has returned without an error.
  r.Caption = EnhancePageName(page);
  return r;
}

// Rescales the settings measured in pixels by f for an image scaled by f, leaving angles and
// percentages as they are; each length is rounded and held within the range its page checks.
TEnhanceSettings ScaledSettings(const TEnhanceSettings& s0, double f) {
  TEnhanceSettings s = s0;
  auto len = [f](int v, int least) { return std::max(least, int(std::lround(v * f))); };
  s.Lens.Radius = len(s.Lens.Radius, 1);
  s.Wave.Amplitude = std::max(0, int(std::lround(s.Wave.Amplitude * f)));
  s.Wave.Wavelength = len(s.Wave.Wavelength, 2);
  // OR-ing with 1 makes the size odd by rounding an even value up, so 6 becomes 7; the min then
  // holds it at 31 at most.
  s.Morph.Size = len(s.Morph.Size, 1) | 1;
  s.Morph.Size = std::min(s.Morph.Size, 31);
  s.Sharpen.Radius = std::clamp(s.Sharpen.Radius * f, 0.1, 20.0);
  s.Resize.Width = std::clamp(int(std::lround(s.Resize.Width * f)), 1, 65535);
  s.Resize.Height = std::clamp(int(std::lround(s.Resize.Height * f)), 1, 65535);
  const TIERect& r = s0.Crop.Rect;
  // The preview's rectangle covers at least the pixels the image's rectangle touches.
  s.Crop.Rect = {int(std::floor(r.Left * f)), int(std::floor(r.Top * f)),
                 int(std::ceil(r.Right * f)), int(std::ceil(r.Bottom * f))};
  // When rounding leaves the preview rectangle empty though the original was not, it is widened to
  // one column.
  if (!r.IsEmpty() && s.Crop.Rect.IsEmpty()) s.Crop.Rect.Right = s.Crop.Rect.Left + 1;
  return s;
}

// Makes a preview whose longer side is at most maxSide and answers the scale used; sources other
// than 8-bit grey or RGB at full size go through ToMat, which widens 1-bit and palette images.
double Downscaled(const TIEBitmap& source, int maxSide, TIEBitmap& out) {
  if (source.IsEmpty()) {
    out.Clear();
    return 1.0;
  }
  const int big = std::max(source.Width(), source.Height());
  // A 4000 x 3000 image with maxSide 1000 gives f 0.25.
  const double f = big > maxSide ? double(maxSide) / big : 1.0;
  if (f == 1.0 && EightBit(source.PixelFormat()) && source.PixelFormat() != TIEPixelFormat::ie1g &&
      source.PixelFormat() != TIEPixelFormat::ie8p) {
    out = source;
    return f;
  }
  const int w = std::max(1, int(std::lround(source.Width() * f)));
  const int h = std::max(1, int(std::lround(source.Height() * f)));
  if (f == 1.0) {
    out = FromMat(ToMat(source));
    return f;
  }
  cv::Mat m;
  cv::resize(ToMat(source), m, cv::Size(w, h), 0, 0, cv::INTER_AREA);
  out = FromMat(m);
  // Answers the width ratio reached after rounding, not f: a 3 x 1000 image at maxSide 100 has f
  // 0.1 but w 1, so it answers 1/3.
  return double(w) / source.Width();
}
