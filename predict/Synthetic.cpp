/*
 * Draws synthetic specimen images with known landmarks. Each specimen gets a blurred-noise
 * background with random lines. The ten outline corners and the two inner spots are placed by one
 * random rotation, scale and shift per specimen, with a small jitter per point. The outline is
 * then filled, two circles are drawn, noise is added and a PNG is written. One mt19937, seeded
 * once, makes every draw in a fixed order, so the same seed and count give the same images, and
 * adding or moving a draw changes every later image.
 */
#include "predict/Synthetic.h"

#include <cmath>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

namespace {
// Outline corners, then the centres of two inner spots; x to the right, y up, half-width 1.
const double kOutline[10][2] = {{-1.0, 0.05},  {-0.5, 0.5},  {0.2, 0.55}, {0.6, 0.25},
                                {1.0, 0.55},   {0.9, -0.05}, {1.0, -0.5}, {0.55, -0.3},
                                {-0.1, -0.55}, {-0.6, -0.4}};
const double kEye[2] = {-0.55, 0.1};
const double kSpot[2] = {0.15, -0.1};
}  // namespace

std::vector<TSyntheticSpecimen> MakeSyntheticSet(const std::string& folder, int count,
                                                 unsigned seed) {
  std::mt19937 rng(seed);
  // A fresh distribution is made on each call, but all draws come from the shared rng.
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  const int W = 320, H = 240;
  std::vector<TSyntheticSpecimen> out;
  for (int k = 0; k < count; ++k) {
    // Background: blurred noise and a few faint lines.
    cv::Mat bg(H, W, CV_32F);
    cv::randn(bg, 0, 1);
    cv::GaussianBlur(bg, bg, cv::Size(0, 0), 6);
    // The background is stretched to 120..200 so the darker shape (45..75) stands out from it.
    cv::normalize(bg, bg, 120, 200, cv::NORM_MINMAX);
    cv::Mat img;
    bg.convertTo(img, CV_8U);
    for (int l = 0; l < 6; ++l)
      cv::line(img, cv::Point(int(uni(0, W)), int(uni(0, H))),
               cv::Point(int(uni(0, W)), int(uni(0, H))), cv::Scalar(uni(90, 230)),
               1 + int(uni(0, 3)), cv::LINE_AA);

    // The angle is ±15 degrees, converted to radians. The scale is 76..114 pixels per unit of the
    // table's half-width.
    const double angle = uni(-15, 15) * M_PI / 180, scale = 95 * uni(0.8, 1.2);
    const double cx = W / 2.0 + uni(-35, 35), cy = H / 2.0 + uni(-25, 25);
    const double c = std::cos(angle), s = std::sin(angle);
    auto place = [&](double x, double y) {
      // The minus on y turns the table's y-up into image y-down. With angle 0, scale 100 and
      // centre (160,120), the corner (-1, 0.05) lands at (60, 115).
      return Tcoords{cx + scale * (c * x - s * y), cy - scale * (s * x + c * y)};
    };
    TSyntheticSpecimen sp;
    std::vector<cv::Point> poly;
    for (const auto& v : kOutline) {
      // Each specimen differs a little in shape, as real ones do.
      const Tcoords p = place(v[0] + uni(-0.05, 0.05), v[1] + uni(-0.05, 0.05));
      sp.Landmarks.push_back(p);
      // Points are stored in 1/16 pixel because the drawing calls pass shift 4 (four fractional
      // bits). The edges are therefore drawn at the unrounded landmark positions.
      poly.emplace_back(int(std::lround(p.x * 16)), int(std::lround(p.y * 16)));
    }
    const Tcoords eye = place(kEye[0] + uni(-0.04, 0.04), kEye[1] + uni(-0.04, 0.04));
    const Tcoords spot = place(kSpot[0] + uni(-0.06, 0.06), kSpot[1] + uni(-0.06, 0.06));
    // Landmark order is the ten outline points, then the eye, then the spot, which makes
    // kSyntheticLandmarks = 12.
    sp.Landmarks.push_back(eye);
    sp.Landmarks.push_back(spot);
    const std::vector<std::vector<cv::Point>> polys = {poly};
    cv::fillPoly(img, polys, cv::Scalar(uni(45, 75)), cv::LINE_AA, 4);
    cv::circle(img, cv::Point(int(std::lround(eye.x * 16)), int(std::lround(eye.y * 16))),
               int(std::lround(0.11 * scale * 16)), cv::Scalar(225), cv::FILLED, cv::LINE_AA, 4);
    cv::circle(img, cv::Point(int(std::lround(spot.x * 16)), int(std::lround(spot.y * 16))),
               int(std::lround(0.07 * scale * 16)), cv::Scalar(170), cv::FILLED, cv::LINE_AA, 4);
    // Noise is added in signed 16-bit so sums can pass below 0 or above 255. The conversion back
    // to 8 bits then saturates them to 0..255.
    cv::Mat noise(H, W, CV_16S);
    cv::randn(noise, 0, 8);
    cv::Mat img16;
    img.convertTo(img16, CV_16S);
    img16 += noise;
    img16.convertTo(img, CV_8U);

    char name[32];
    std::snprintf(name, sizeof name, "synth_%03d.png", k + 1);
    sp.ImageFile = folder + "/" + name;
    sp.Width = W;
    sp.Height = H;
    // A failed write throws. Images already written stay in the folder.
    if (!cv::imwrite(sp.ImageFile, img)) throw EInOutError("Cannot write " + sp.ImageFile);
    out.push_back(std::move(sp));
  }
  return out;
}
