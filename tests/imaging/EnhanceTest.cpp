/*
 * Checks ApplyEnhance against reference results built directly with OpenCV on the shared colour
 * and grey fixtures. Table-driven suites cover each page's output, the Affine that the geometric
 * pages report, and the settings each page refuses with its exact message. Single tests cover the
 * wave, lens, bump map and FFT effects, pixel-format handling, banded large images, and the
 * preview's downscaling with ScaledSettings. The per-page suite also checks that the source keeps
 * its pixels.
 */
#include "imaging/Enhance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "EnhanceTestUtil.h"

namespace {

// HSV and HLS adjustments as the pages define them, on OpenCV's full-range conversions.
cv::Mat HueShifted(const cv::Mat& rgb, int to, int from, int hue, int c1, double f1, int c2,
                   double f2) {
  // to converts RGB into HSV or HLS with hue spread over 0..255; channel 0 is hue, and channels c1
  // and c2 are scaled by f1 and f2.
  cv::Mat m;
  cv::cvtColor(rgb, m, to);
  // Degrees become steps of 256 per turn: 90 gives 64 and −45 gives −32.
  const int shift = int(std::lround(hue * 256.0 / 360.0));
  for (int y = 0; y < m.rows; ++y)
    for (int x = 0; x < m.cols; ++x) {
      cv::Vec3b& p = m.at<cv::Vec3b>(y, x);
      // % of a negative sum is negative in C++, so 256 is added and the remainder taken again: 10
      // − 32 = −22 ends as 234.
      p[0] = std::uint8_t(((p[0] + shift) % 256 + 256) % 256);
      // saturate_cast clamps to 0..255, so 200 × 1.4 = 280 gives 255.
      p[c1] = cv::saturate_cast<std::uint8_t>(p[c1] * f1);
      p[c2] = cv::saturate_cast<std::uint8_t>(p[c2] * f2);
    }
  cv::Mat out;
  cv::cvtColor(m, out, from);
  return out;
}

struct TOpCase {
  const char* Name;
  // Picks GreyFixture instead of ColourFixture.
  bool Grey;
  TEnhancePage Page;
  std::function<void(TEnhanceSettings&)> Set;
  std::function<cv::Mat(const cv::Mat&)> Expected;
  // MaxDiff must equal this exactly; every case here leaves it at 0.
  double Tolerance = 0;
};

void PrintTo(const TOpCase& c, std::ostream* os) {
  *os << c.Name;
}

const TOpCase kOpCases[] = {
    {"Contrast", false, TEnhancePage::Contrast,
     [](TEnhanceSettings& s) {
       // Contrast 25 gives the gain 2^(25/25) = 2 around mid-grey 128, and then brightness 20 is
       // added.
       s.Contrast = {20, 25};
     },
     [](const cv::Mat& m) {
       cv::Mat o;
       m.convertTo(o, -1, 2.0, 128.0 * (1 - 2.0) + 20);
       return o;
     }},
    {"ContrastGrey", true, TEnhancePage::Contrast,
     [](TEnhanceSettings& s) {
       // Contrast −50 gives 2^(−2) = 0.25, so the offset is 128 × 0.75 − 30 = 66.
       s.Contrast = {-30, -50};
     },
     [](const cv::Mat& m) {
       cv::Mat o;
       m.convertTo(o, -1, 0.25, 128.0 * 0.75 - 30);
       return o;
     }},
    {"HSV", false, TEnhancePage::HSV,
     [](TEnhanceSettings& s) {
       // Hue turns by 90 degrees, saturation is scaled by 1 + 40/100 = 1.4 and value by 1 − 20/100
       // = 0.8.
       s.HSV = {90, 40, -20};
     },
     [](const cv::Mat& m) {
       return HueShifted(m, cv::COLOR_RGB2HSV_FULL, cv::COLOR_HSV2RGB_FULL, 90, 1, 1.4, 2, 0.8);
     }},
    {"HSL", false, TEnhancePage::HSL,
     [](TEnhanceSettings& s) {
       // In HLS order channel 1 is lightness and channel 2 saturation: the 10 scales lightness by
       // 1.1 and the −50 halves saturation.
       s.HSL = {-45, -50, 10};
     },
     [](const cv::Mat& m) {
       return HueShifted(m, cv::COLOR_RGB2HLS_FULL, cv::COLOR_HLS2RGB_FULL, -45, 1, 1.1, 2, 0.5);
     }},
    {"RGB", false, TEnhancePage::RGB,
     [](TEnhanceSettings& s) {
       // Each channel gets its own offset, clamped to 0..255.
       s.RGB = {50, -40, 200};
     },
     [](const cv::Mat& m) {
       cv::Mat o;
       cv::add(m, cv::Scalar(50, -40, 200), o);
       return o;
     }},
    {"RGBMakesGreyColour", true, TEnhancePage::RGB,
     [](TEnhanceSettings& s) {
       // A grey source is widened to three channels before the offsets, so unequal offsets give a
       // colour result.
       s.RGB = {10, 0, -10};
     },
     [](const cv::Mat& m) {
       cv::Mat c, o;
       cv::cvtColor(m, c, cv::COLOR_GRAY2RGB);
       cv::add(c, cv::Scalar(10, 0, -10), o);
       return o;
     }},
    {"UserFilter5x5", false, TEnhancePage::UserFilter,
     [](TEnhanceSettings& s) {
       // A 5 x 5 box of ones with 5 at the centre, index 12; the weights sum to 24 + 5 = 29, the
       // divisor, so flat areas keep their level before the bias of 7.
       s.UserFilter.Size = 5;
       s.UserFilter.Kernel.assign(25, 1);
       s.UserFilter.Kernel[12] = 5;
       s.UserFilter.Divisor = 29;
       s.UserFilter.Bias = 7;
     },
     [](const cv::Mat& m) {
       cv::Mat k(5, 5, CV_32F, cv::Scalar(1.0f / 29));
       k.at<float>(2, 2) = 5.0f / 29;
       cv::Mat o;
       // filter2D's last argument is the delta, the reference's form of the bias.
       cv::filter2D(m, o, -1, k, cv::Point(-1, -1), 7);
       return o;
     }},
    {"EqualizeGrey", true, TEnhancePage::Equalize, [](TEnhanceSettings&) {},
     [](const cv::Mat& m) {
       cv::Mat o;
       cv::equalizeHist(m, o);
       return o;
     }},
    {"EqualizeColourByLuma", false, TEnhancePage::Equalize, [](TEnhanceSettings&) {},
     [](const cv::Mat& m) {
       // Colour is equalised on the YCrCb luma only, so the chroma channels pass through as they
       // were.
       cv::Mat y;
       cv::cvtColor(m, y, cv::COLOR_RGB2YCrCb);
       std::vector<cv::Mat> ch;
       cv::split(y, ch);
       cv::equalizeHist(ch[0], ch[0]);
       cv::merge(ch, y);
       cv::Mat o;
       cv::cvtColor(y, o, cv::COLOR_YCrCb2RGB);
       return o;
     }},
    {"Erode", false, TEnhancePage::Morph,
     [](TEnhanceSettings& s) {
       // The third field is the iteration count: a 3 x 3 element applied twice.
       s.Morph = {TMorphOp::Erode, 3, 2};
     },
     [](const cv::Mat& m) {
       cv::Mat o;
       cv::erode(m, o, cv::Mat::ones(3, 3, CV_8U), cv::Point(-1, -1), 2);
       return o;
     }},
    {"Dilate", true, TEnhancePage::Morph,
     [](TEnhanceSettings& s) {
       // A 5 x 5 element in a single pass.
       s.Morph = {TMorphOp::Dilate, 5, 1};
     },
     [](const cv::Mat& m) {
       cv::Mat o;
       cv::dilate(m, o, cv::Mat::ones(5, 5, CV_8U));
       return o;
     }},
    {"Open", false, TEnhancePage::Morph,
     [](TEnhanceSettings& s) {
       s.Morph = {TMorphOp::Open, 3, 1};
     },
     [](const cv::Mat& m) {
       cv::Mat o;
       cv::morphologyEx(m, o, cv::MORPH_OPEN, cv::Mat::ones(3, 3, CV_8U));
       return o;
     }},
    {"Close", true, TEnhancePage::Morph,
     [](TEnhanceSettings& s) {
       s.Morph = {TMorphOp::Close, 3, 1};
     },
     [](const cv::Mat& m) {
       cv::Mat o;
       cv::morphologyEx(m, o, cv::MORPH_CLOSE, cv::Mat::ones(3, 3, CV_8U));
       return o;
     }},
    {"Gamma", false, TEnhancePage::Gamma, [](TEnhanceSettings& s) { s.Gamma.Gamma = 2.2; },
     [](const cv::Mat& m) {
       // Each level is raised to 1/2.2, which brightens: 64 becomes about 136.
       cv::Mat lut(1, 256, CV_8U), o;
       for (int i = 0; i < 256; ++i)
         lut.at<std::uint8_t>(i) =
             cv::saturate_cast<std::uint8_t>(255.0 * std::pow(i / 255.0, 1 / 2.2));
       cv::LUT(m, lut, o);
       return o;
     }},
    {"Sharpen", false, TEnhancePage::Sharpen,
     [](TEnhanceSettings& s) {
       // Amount 150% with sigma 1.5: source × 2.5 minus blur × 1.5, an unsharp mask.
       s.Sharpen = {150, 1.5};
     },
     [](const cv::Mat& m) {
       cv::Mat b, o;
       cv::GaussianBlur(m, b, cv::Size(0, 0), 1.5);
       cv::addWeighted(m, 2.5, b, -1.5, 0, o);
       return o;
     }},
    {"ResizeCubic", false, TEnhancePage::Resize,
     [](TEnhanceSettings& s) {
       s.Resize = {37, 11, TInterpolation::Cubic};
     },
     [](const cv::Mat& m) {
       cv::Mat o;
       cv::resize(m, o, cv::Size(37, 11), 0, 0, cv::INTER_CUBIC);
       return o;
     }},
    {"Rotate90", false, TEnhancePage::Rotate,
     [](TEnhanceSettings& s) {
       // A positive angle turns counter-clockwise.
       s.Rotate = {90, TInterpolation::Nearest, false};
     },
     [](const cv::Mat& m) {
       cv::Mat o;
       cv::rotate(m, o, cv::ROTATE_90_COUNTERCLOCKWISE);
       return o;
     }},
    {"RotateMinus90", true, TEnhancePage::Rotate,
     [](TEnhanceSettings& s) {
       // A quarter turn must match cv::rotate exactly even with Linear sampling, since every pixel
       // centre lands on another.
       s.Rotate = {-90, TInterpolation::Linear, true};
     },
     [](const cv::Mat& m) {
       cv::Mat o;
       cv::rotate(m, o, cv::ROTATE_90_CLOCKWISE);
       return o;
     }},
    {"Crop", false, TEnhancePage::Crop,
     [](TEnhanceSettings& s) {
       // Rect holds left, top, right and bottom, right and bottom exclusive: {3, 2, 20, 9} is 17 x
       // 7 from (3, 2).
       s.Crop.Rect = {3, 2, 20, 9};
     },
     [](const cv::Mat& m) { return m(cv::Rect(3, 2, 17, 7)).clone(); }},
    {"AutoEnhanceStretchesEachChannel", false, TEnhancePage::AutoEnhance,
     [](TEnhanceSettings& s) { s.AutoEnhance.Clip = 0; },
     [](const cv::Mat& m) {
       // With Clip 0 each channel's own minimum goes to 0 and its maximum to 255; a channel
       // spanning 40..200 is scaled by 255/160.
       std::vector<cv::Mat> ch;
       cv::split(m, ch);
       for (auto& c : ch) {
         double lo = 0, hi = 0;
         cv::minMaxLoc(c, &lo, &hi);
         c.convertTo(c, -1, 255 / (hi - lo), -lo * 255 / (hi - lo));
       }
       cv::Mat o;
       cv::merge(ch, o);
       return o;
     }},
    {"WaveOfNoAmplitudeChangesNothing", false, TEnhancePage::Wave,
     [](TEnhanceSettings& s) { s.Wave.Amplitude = 0; }, [](const cv::Mat& m) { return m; }},
    {"LensWithoutRefractionChangesNothing", false, TEnhancePage::Lens,
     [](TEnhanceSettings& s) {
       // The fourth field, 1.0, means no refraction, so every pixel must stay where it was.
       s.Lens = {0.5, 0.5, 8, 1.0};
     },
     [](const cv::Mat& m) { return m; }},
};

class EnhanceOps : public ::testing::TestWithParam<TOpCase> {};

TEST_P(EnhanceOps, MatchesTheOpenCvCallAndLeavesTheSourceAlone) {
  const TOpCase& c = GetParam();
  const TIEBitmap src = c.Grey ? GreyFixture() : ColourFixture();
  // before also feeds Expected, so the reference is always built from the unchanged pixels.
  const cv::Mat before = MatOf(src);
  TEnhanceSettings s;
  c.Set(s);
  const TEnhanceResult r = ApplyEnhance(src, c.Page, s);
  EXPECT_EQ(r.Caption, EnhancePageName(c.Page));
  // With Tolerance 0 the output and reference must match pixel for pixel.
  EXPECT_EQ(MaxDiff(MatOf(r.Image), c.Expected(before)), c.Tolerance);
  EXPECT_EQ(MaxDiff(MatOf(src), before), 0) << "the source changed";
}

INSTANTIATE_TEST_SUITE_P(Pages, EnhanceOps, ::testing::ValuesIn(kOpCases),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST(EnhanceOp, EveryPageChangesTheFixture) {
  const TIEBitmap src = ColourFixture();
  TEnhanceSettings s;
  // Each value differs from its default so that every page has something to change.
  s.Contrast.Contrast = 10;
  s.HSV.Hue = 30;
  s.HSL.Lightness = 20;
  s.RGB.Red = 9;
  // A 3 x 3 box with divisor 9, an average blur.
  s.UserFilter.Kernel = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  s.UserFilter.Divisor = 9;
  s.Lens.Radius = 8;
  s.Rotate.Angle = 30;
  s.Gamma.Gamma = 1.5;
  // Half the 24 x 16 fixture each way.
  s.Resize = {12, 8, TInterpolation::Linear};
  s.Crop.Rect = {1, 1, 10, 10};
  // Walks the pages by enum value from 0 up to Crop.
  for (int p = 0; p <= int(TEnhancePage::Crop); ++p) {
    const auto page = static_cast<TEnhancePage>(p);
    const TEnhanceResult r = ApplyEnhance(src, page, s);
    EXPECT_FALSE(SamePixels(r.Image, src)) << EnhancePageName(page);
  }
}

// Where a pixel went is where the affine says; centres are at (i + 0.5, j + 0.5).
struct TMoveCase {
  const char* Name;
  TEnhancePage Page;
  std::function<void(TEnhanceSettings&)> Set;
  int W, H;  // the result's expected size
};

void PrintTo(const TMoveCase& c, std::ostream* os) {
  *os << c.Name;
}

const TMoveCase kMoveCases[] = {
    {"Rotate30", TEnhancePage::Rotate,
     [](TEnhanceSettings& s) {
       // On 60 x 40, the 30-degree box is 60 cos 30 + 40 sin 30 = 71.96, rounded up to 72, by 60
       // sin 30 + 40 cos 30 = 64.64, rounded up to 65.
       s.Rotate = {30, TInterpolation::Nearest, false};
     },
     int(std::ceil(60 * std::cos(std::numbers::pi / 6) + 40 * 0.5)),
     int(std::ceil(60 * 0.5 + 40 * std::cos(std::numbers::pi / 6)))},
    {"Rotate90", TEnhancePage::Rotate,
     [](TEnhanceSettings& s) {
       s.Rotate = {90, TInterpolation::Nearest, false};
     },
     40, 60},
    {"Rotate180", TEnhancePage::Rotate,
     [](TEnhanceSettings& s) {
       s.Rotate = {180, TInterpolation::Nearest, false};
     },
     60, 40},
    {"RotateMinus135", TEnhancePage::Rotate,
     [](TEnhanceSettings& s) {
       // At −135 degrees both sides are (60 + 40) × √2/2 = 70.7, rounded up to 71.
       s.Rotate = {-135, TInterpolation::Nearest, false};
     },
     int(std::ceil(100 * std::numbers::sqrt2 / 2)), int(std::ceil(100 * std::numbers::sqrt2 / 2))},
    {"ResizeUp", TEnhancePage::Resize,
     [](TEnhanceSettings& s) {
       s.Resize = {120, 120, TInterpolation::Nearest};
     },
     120, 120},
    {"ResizeDown", TEnhancePage::Resize,
     [](TEnhanceSettings& s) {
       s.Resize = {30, 20, TInterpolation::Nearest};
     },
     30, 20},
    {"Crop", TEnhancePage::Crop,
     [](TEnhanceSettings& s) {
       // {10, 5, 50, 35} leaves 40 x 30.
       s.Crop.Rect = {10, 5, 50, 35};
     },
     40, 30},
};

class EnhanceMoves : public ::testing::TestWithParam<TMoveCase> {};

TEST_P(EnhanceMoves, TheAffineFindsAMarkedPixel) {
  const TMoveCase& c = GetParam();
  // A white 3 x 3 square on black, away from the middle so that every turn moves it; nearest
  // sampling at the mapped centre of its middle pixel must land inside it.
  TIEBitmap src(60, 40, TIEPixelFormat::ie8g);
  // The square covers columns 15 to 17 and rows 10 to 12, with (16, 11) in the middle.
  const int px = 16, py = 11;
  for (int y = py - 1; y <= py + 1; ++y) std::memset(src.WritableScanLine(y) + px - 1, 255, 3);
  TEnhanceSettings s;
  c.Set(s);
  const TEnhanceResult r = ApplyEnhance(src, c.Page, s);
  // Without Moved the Affine is not expected to mean anything.
  ASSERT_TRUE(r.Moved);
  EXPECT_EQ(r.Image.Width(), c.W);
  EXPECT_EQ(r.Image.Height(), c.H);
  // The middle pixel's centre, (16.5, 11.5).
  const double x = px + 0.5, y = py + 0.5;
  const double nx = r.Affine[0][0] * x + r.Affine[0][1] * y + r.Affine[0][2];
  const double ny = r.Affine[1][0] * x + r.Affine[1][1] * y + r.Affine[1][2];
  ASSERT_GE(nx, 0);
  ASSERT_GE(ny, 0);
  // int() truncates to the containing pixel; the ASSERTs above stop a small negative like −0.5
  // from truncating to 0.
  EXPECT_EQ(r.Image.PixelRGB(int(nx), int(ny)).r, 255) << nx << ", " << ny;
  // The whole image's corners land inside the result.
  for (double cx : {0.0, 60.0})
    for (double cy : {0.0, 40.0}) {
      const double ex = r.Affine[0][0] * cx + r.Affine[0][1] * cy + r.Affine[0][2];
      const double ey = r.Affine[1][0] * cx + r.Affine[1][1] * cy + r.Affine[1][2];
      // A crop cuts the corners away, so they lie outside the result and are not checked.
      if (c.Page == TEnhancePage::Crop) continue;
      EXPECT_GE(ex, -1e-9);
      EXPECT_LE(ex, c.W + 1e-9);
      EXPECT_GE(ey, -1e-9);
      EXPECT_LE(ey, c.H + 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Geometry, EnhanceMoves, ::testing::ValuesIn(kMoveCases),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST(EnhanceOp, PageWithoutGeometryMovesNothing) {
  // Sharpen only changes values, so Moved stays false.
  const TEnhanceResult r = ApplyEnhance(ColourFixture(), TEnhancePage::Sharpen, {});
  EXPECT_FALSE(r.Moved);
}

TEST(EnhanceOp, WaveShiftsRowsBySine) {
  TIEBitmap src(32, 4, TIEPixelFormat::ie8g);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 32; ++x) src.WritableScanLine(y)[x] = std::uint8_t(5 * x);
  TEnhanceSettings s;
  s.Wave = {2, 4, 90, true};  // row 0: +2, row 1: 0, row 2: -2, row 3: 0
  const cv::Mat out = MatOf(ApplyEnhance(src, TEnhancePage::Wave, s).Image);
  // Columns 4 to 27 keep x ± 2 inside the 32-pixel row, so edge handling never enters; row 0 shows
  // what lay 2 columns to its right.
  for (int x = 4; x < 28; ++x) {
    EXPECT_EQ(out.at<std::uint8_t>(0, x), 5 * (x + 2)) << x;
    EXPECT_EQ(out.at<std::uint8_t>(1, x), 5 * x) << x;
    EXPECT_EQ(out.at<std::uint8_t>(2, x), 5 * (x - 2)) << x;
  }
}

TEST(EnhanceOp, LensMagnifiesTowardsItsCentre) {
  TIEBitmap src(32, 32, TIEPixelFormat::ie8g);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) src.WritableScanLine(y)[x] = std::uint8_t(6 * x);
  TEnhanceSettings s;
  s.Lens = {0.5, 0.5, 10, 2.0};
  const cv::Mat out = MatOf(ApplyEnhance(src, TEnhancePage::Lens, s).Image);
  // On the row through the centre a pixel at distance d shows what lay at d * d / radius.
  const int y = 15;
  for (int x = 8; x < 24; ++x) {
    // For x = 20: dx = 4.5, dy = −0.5 and d ≈ 4.53, so the source lies at 16 + 4.5 × 0.453 − 0.5 ≈
    // 17.54 and the value is near 105; the − 0.5 turns a coordinate back into a column.
    const double dx = x + 0.5 - 16, dy = y + 0.5 - 16, d = std::hypot(dx, dy);
    const double sx = 16 + dx * d / 10 - 0.5;
    // A tolerance of 1 allows for sampling between columns.
    EXPECT_NEAR(out.at<std::uint8_t>(y, x), 6 * sx, 1.0) << x;
  }
  // Outside the lens nothing moves.
  EXPECT_EQ(out.at<std::uint8_t>(y, 2), 12);
  // Column 2 on row 15 is 13.5 from the centre and row 0 is 15.5, both beyond radius 10, so they
  // keep 12 and 6 × 16 = 96.
  EXPECT_EQ(out.at<std::uint8_t>(0, 16), 96);
}

TEST(EnhanceOp, BumpMapLightsTheEdgeThatFacesTheLight) {
  TIEBitmap src(20, 10, TIEPixelFormat::ie8g);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) src.WritableScanLine(y)[x] = x < 10 ? 100 : 200;
  TEnhanceSettings s;
  s.BumpMap = {180, 45, 3};  // light from the left: the rise at x = 10 faces it
  const cv::Mat lit = MatOf(ApplyEnhance(src, TEnhancePage::BumpMap, s).Image);
  s.BumpMap.Azimuth = 0;
  const cv::Mat away = MatOf(ApplyEnhance(src, TEnhancePage::BumpMap, s).Image);
  EXPECT_GT(lit.at<std::uint8_t>(5, 10), 200);
  EXPECT_LT(away.at<std::uint8_t>(5, 10), 200);
  // Flat parts keep their level.
  EXPECT_EQ(lit.at<std::uint8_t>(5, 3), 100);
  EXPECT_EQ(away.at<std::uint8_t>(5, 16), 200);
}

TEST(EnhanceOp, FFTLowPassSmoothsAndHighPassKeepsOnlyEdges) {
  // A checkerboard of 2-pixel squares on a flat field.
  TIEBitmap src(32, 32, TIEPixelFormat::ie8g);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) src.WritableScanLine(y)[x] = ((x / 2 + y / 2) % 2) ? 180 : 60;
  auto spread = [](const cv::Mat& m) {
    cv::Scalar mean, dev;
    cv::meanStdDev(m, mean, dev);
    return std::pair(mean[0], dev[0]);
  };
  const auto [m0, d0] = spread(MatOf(src));
  TEnhanceSettings s;
  s.FFT = {false, 10};
  // The low pass must keep the mean within 1 and bring the deviation below 6.
  const auto [m1, d1] = spread(MatOf(ApplyEnhance(src, TEnhancePage::FFT, s).Image));
  EXPECT_NEAR(m1, m0, 1.0);
  EXPECT_LT(d1, d0 / 10);
  // A flat image has nothing but its mean, which the high pass keeps.
  TIEBitmap flat(16, 16, TIEPixelFormat::ie8g);
  for (int y = 0; y < 16; ++y) std::memset(flat.WritableScanLine(y), 77, 16);
  s.FFT = {true, 10};
  const auto [m2, d2] = spread(MatOf(ApplyEnhance(flat, TEnhancePage::FFT, s).Image));
  EXPECT_NEAR(m2, 77, 0.5);
  EXPECT_LT(d2, 0.5);
  // The checkerboard's squares are all high frequency: the high pass keeps their contrast.
  const auto [m3, d3] = spread(MatOf(ApplyEnhance(src, TEnhancePage::FFT, s).Image));
  // The high pass must keep more than 30 of the 60.
  EXPECT_GT(d3, d0 / 2);
}

// Settings the operations refuse, with the message the user sees.
struct TRefusal {
  const char* Name;
  TEnhancePage Page;
  std::function<void(TEnhanceSettings&)> Set;
  const char* Message;
};

void PrintTo(const TRefusal& c, std::ostream* os) {
  *os << c.Name;
}

const TRefusal kRefusals[] = {
    {"ZeroDivisor", TEnhancePage::UserFilter, [](TEnhanceSettings& s) { s.UserFilter.Divisor = 0; },
     "The filter's divisor must not be 0."},
    {"KernelOfWrongSize", TEnhancePage::UserFilter,
     [](TEnhanceSettings& s) { s.UserFilter.Size = 4; },
     "The filter kernel must be 3 x 3, 5 x 5 or 7 x 7."},
    {"KernelShort", TEnhancePage::UserFilter,
     [](TEnhanceSettings& s) { s.UserFilter.Kernel.pop_back(); },
     "The filter kernel needs 9 weights."},
    {"EmptyCrop", TEnhancePage::Crop,
     [](TEnhanceSettings& s) {
       // Left equals right, so the width is 0.
       s.Crop.Rect = {5, 5, 5, 9};
     },
     "The crop rectangle holds no part of the image."},
    {"CropBesideTheImage", TEnhancePage::Crop,
     [](TEnhanceSettings& s) {
       // Left 30 lies past the fixture's 24-pixel width.
       s.Crop.Rect = {30, 0, 40, 5};
     },
     "The crop rectangle holds no part of the image."},
    {"ResizeToNothing", TEnhancePage::Resize,
     [](TEnhanceSettings& s) {
       s.Resize = {0, 10, TInterpolation::Linear};
     },
     "The new size must be from 1 to 65535 pixels each way."},
    {"EvenMorphSize", TEnhancePage::Morph, [](TEnhanceSettings& s) { s.Morph.Size = 4; },
     "The structuring element must be an odd size from 1 to 31 pixels."},
    {"ShortWave", TEnhancePage::Wave, [](TEnhanceSettings& s) { s.Wave.Wavelength = 1; },
     "The wavelength must be at least 2 pixels."},
    {"GammaZero", TEnhancePage::Gamma, [](TEnhanceSettings& s) { s.Gamma.Gamma = 0; },
     "Gamma must lie between 0.1 and 10."},
    {"CutoffBelowTheLeast", TEnhancePage::FFT, [](TEnhanceSettings& s) { s.FFT.Cutoff = 0.05; },
     "Cutoff must lie between 0.1 and 100."},
    {"BrightnessBeyondWhite", TEnhancePage::Contrast,
     [](TEnhanceSettings& s) { s.Contrast.Brightness = 256; },
     "Brightness must lie between -255 and 255."},
    {"AngleNotANumber", TEnhancePage::Rotate,
     [](TEnhanceSettings& s) { s.Rotate.Angle = std::nan(""); }, "The angle must be a number."},
};

class EnhanceRefuses : public ::testing::TestWithParam<TRefusal> {};

TEST_P(EnhanceRefuses, WithAMessage) {
  const TRefusal& c = GetParam();
  TEnhanceSettings s;
  // Resize is given a size in range, so it holds valid values whatever the case changes.
  s.Resize = {10, 10, TInterpolation::Linear};
  c.Set(s);
  const TIEBitmap src = ColourFixture();
  try {
    ApplyEnhance(src, c.Page, s);
    // Reached only if ApplyEnhance returned; an exception of another type escapes the try and
    // fails the test as well.
    FAIL() << "accepted";
  } catch (const EEnhanceError& e) {
    // The message must match the table word for word.
    EXPECT_STREQ(e.what(), c.Message);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, EnhanceRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST(EnhanceFormats, OneBitAndPaletteImagesAreConvertedFirst) {
  TIEBitmap bw(16, 8, TIEPixelFormat::ie1g);
  bw.SetPixelRGB(3, 2, {255, 255, 255});
  TEnhanceSettings s;
  s.Contrast.Brightness = -55;
  const TEnhanceResult r = ApplyEnhance(bw, TEnhancePage::Contrast, s);
  EXPECT_EQ(r.Image.PixelFormat(), TIEPixelFormat::ie8g);
  // The 1-bit image is widened to 8-bit grey first: white 255 − 55 = 200, and black 0 − 55 clamps
  // to 0.
  EXPECT_EQ(r.Image.PixelRGB(3, 2).r, 200);
  EXPECT_EQ(r.Image.PixelRGB(4, 2).r, 0);

  TIEBitmap pal(4, 2, TIEPixelFormat::ie8p);
  pal.SetPaletteEntry(7, {200, 10, 30});
  pal.WritableScanLine(1)[2] = 7;
  TEnhanceSettings none;
  // Amount 0 sharpens nothing, so only the conversion to 24-bit RGB shows.
  none.Sharpen.Amount = 0;
  const TEnhanceResult p = ApplyEnhance(pal, TEnhancePage::Sharpen, none);
  EXPECT_EQ(p.Image.PixelFormat(), TIEPixelFormat::ie24RGB);
  EXPECT_EQ(p.Image.PixelRGB(2, 1), (TIERGB{200, 10, 30}));

  // Crop keeps the format, palette and all.
  TEnhanceSettings c;
  // The rect starts at (1, 1), so the marked pixel (2, 1) becomes (1, 0).
  c.Crop.Rect = {1, 1, 4, 2};
  const TEnhanceResult k = ApplyEnhance(pal, TEnhancePage::Crop, c);
  EXPECT_EQ(k.Image.PixelFormat(), TIEPixelFormat::ie8p);
  EXPECT_EQ(k.Image.PixelRGB(1, 0), (TIERGB{200, 10, 30}));
}

TEST(EnhanceFormats, DeepGreyIsRefusedExceptByTheGeometricPages) {
  for (TIEPixelFormat f : {TIEPixelFormat::ie16g, TIEPixelFormat::ie32f}) {
    TIEBitmap deep(10, 6, f);
    deep.SetPixelRGB(2, 1, {128, 128, 128});
    try {
      // Contrast refuses, and the message names the formats it takes.
      ApplyEnhance(deep, TEnhancePage::Contrast, {});
      ADD_FAILURE() << PixelFormatName(f) << " accepted";
    } catch (const EEnhanceError& e) {
      EXPECT_NE(std::string(e.what()).find("8-bit grey and colour"), std::string::npos);
    }
    TEnhanceSettings s;
    s.Rotate = {90, TInterpolation::Nearest, false};
    const TEnhanceResult r = ApplyEnhance(deep, TEnhancePage::Rotate, s);
    EXPECT_EQ(r.Image.PixelFormat(), f);
    // 10 x 6 turned a quarter becomes 6 wide.
    EXPECT_EQ(r.Image.Width(), 6);
    EXPECT_EQ(MaxDiff(MatOf(r.Image),
                      [&] {
                        cv::Mat o;
                        cv::rotate(MatOf(deep), o, cv::ROTATE_90_COUNTERCLOCKWISE);
                        return o;
                      }()),
              0);
    s.Resize = {20, 12, TInterpolation::Nearest};
    EXPECT_EQ(ApplyEnhance(deep, TEnhancePage::Resize, s).Image.PixelFormat(), f);
  }
}

TEST(EnhanceFormats, AnEmptyImageIsRefused) {
  // Even Crop, which keeps any format, refuses an empty image.
  EXPECT_THROW(ApplyEnhance(TIEBitmap(), TEnhancePage::Contrast, {}), EEnhanceError);
  EXPECT_THROW(ApplyEnhance(TIEBitmap(), TEnhancePage::Crop, {}), EEnhanceError);
}

TEST(EnhanceFormats, ALargeImageGoesBandByBandLikeASmallOne) {
  // Taller than one band: the per-pixel pages work on the bands in place.
  const TIEBitmap src = ColourFixture(300, 1000);
  // If one band held the whole image the test would prove nothing about banding.
  ASSERT_LT(src.BandRows(), 1000);
  TEnhanceSettings s;
  s.Contrast = {5, 30};
  cv::Mat want;
  // Contrast 30 gives the gain 2^(30/25) = 2^1.2 ≈ 2.30.
  MatOf(src).convertTo(want, -1, std::pow(2.0, 30 / 25.0),
                       128 * (1 - std::pow(2.0, 30 / 25.0)) + 5);
  EXPECT_EQ(MaxDiff(MatOf(ApplyEnhance(src, TEnhancePage::Contrast, s).Image), want), 0);
}

TEST(EnhancePreview, DownscalesLargeImagesAndScalesLengthsWithThem) {
  const TIEBitmap big = ColourFixture(1000, 500);
  TIEBitmap small;
  // 1000 x 500 brought to a longest side of 320 gives the factor 0.32 and 320 x 160.
  const double f = Downscaled(big, 320, small);
  EXPECT_EQ(small.Width(), 320);
  EXPECT_EQ(small.Height(), 160);
  EXPECT_DOUBLE_EQ(f, 0.32);
  TIEBitmap same;
  // The 24 x 16 fixture is already within 320, so it comes back as it is with factor 1.
  EXPECT_EQ(Downscaled(ColourFixture(), 320, same), 1.0);
  EXPECT_TRUE(SamePixels(same, ColourFixture()));

  TEnhanceSettings s;
  s.Crop.Rect = {100, 50, 900, 450};
  s.Resize = {500, 250, TInterpolation::Linear};
  s.Morph.Size = 9;
  s.Wave.Wavelength = 3;
  const TEnhanceSettings p = ScaledSettings(s, 0.32);
  // Each coordinate times 0.32: 100 → 32, 50 → 16, 900 → 288, 450 → 144.
  EXPECT_EQ(p.Crop.Rect, (TIERect{32, 16, 288, 144}));
  EXPECT_EQ(p.Resize.Width, 160);
  // 9 × 0.32 = 2.88 must still come out odd, as the element size must be.
  EXPECT_EQ(p.Morph.Size % 2, 1);
  // 3 × 0.32 = 0.96 would be refused, so the wavelength must stay at 2 or more.
  EXPECT_GE(p.Wave.Wavelength, 2);
}

}  // namespace
