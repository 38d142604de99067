// A press in Outline mode on a 24-megapixel photo, through the window's own code path (the
// outline tool on an image view: grid build, search, trace, trial object), beside OpenCV's
// threshold + findContours on the same pixels. Grey and RGB images, one leaf-sized object.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imaging/ImageView.h"
#include "outline/OutlineTool.h"
#include "platform/Application.h"

namespace {

constexpr int kW = 6000, kH = 4000;
constexpr int kA = 900, kB = 600;  // semi-axes of the leaf: a boundary of about 4000 codes

// The tools' view of a window: just the image view and the state.
class TBenchContext : public TToolContext {
 public:
  explicit TBenchContext(TIEPixelFormat format) {
    TIEBitmap& b = FView.IEBitmap();
    b.Allocate(kW, kH, format);
    const int bytes = format == TIEPixelFormat::ie24RGB ? 3 : 1;
    for (int y = 0; y < kH; ++y) {
      std::uint8_t* row = b.WritableScanLine(y);
      for (int x = 0; x < kW; ++x) {
        const double dx = double(x - kW / 2) / kA, dy = double(y - kH / 2) / kB;
        // A dark, veined leaf on a light, shaded sheet.
        const std::uint8_t v = dx * dx + dy * dy <= 1 ? std::uint8_t(30 + (x * 7 + y * 3) % 40)
                                                      : std::uint8_t(190 + (x + 2 * y) % 50);
        for (int c = 0; c < bytes; ++c) row[x * bytes + c] = v;
      }
    }
    FView.ImageChanged();
    FScreen.ImageWidth = kW;
    FScreen.ImageHeight = kH;
    FScreen.CurrentMode = OutlineMode;
  }
  TImageView& View() override { return FView; }
  TScreenState& OnScreen() override { return FScreen; }
  TDataSetState& Data() override { return FData; }
  TDisplaySettings& Display() override { return FDisplay; }
  TOutlineSettings& Outlines() override { return FOutlines; }
  bool Option(TToolOption) const override { return false; }
  void SetMode(Tmode m) override { FScreen.CurrentMode = m; }
  void SetStatus(const std::string&) override {}
  void AddToListing(const std::string&) override {}
  void UpdateObjects() override {}
  void ShowLandmarkCount(int) override {}
  void Popup(TPopupKind, const TMenuTarget&) override {}

  TImageView FView;
  TScreenState FScreen;
  TDataSetState FData;
  TDisplaySettings FDisplay;
  TOutlineSettings FOutlines;
};

TBenchContext& Context(TIEPixelFormat format) {
  static std::unique_ptr<TBenchContext> grey, rgb;
  auto& c = format == TIEPixelFormat::ie24RGB ? rgb : grey;
  if (!c) c = std::make_unique<TBenchContext>(format);
  return *c;
}

TIEPixelFormat FormatOf(const benchmark::State& state) {
  return state.range(0) == 24 ? TIEPixelFormat::ie24RGB : TIEPixelFormat::ie8g;
}

void BM_PressToTrialOutline(benchmark::State& state) {
  TBenchContext& ctx = Context(FormatOf(state));
  TOutlineTool tool(ctx, nullptr);
  std::uint32_t codes = 0;
  for (auto _ : state) {
    tool.Press(Qt::LeftButton, {}, kW / 2, kH / 2);
    codes = ctx.FScreen.TrialOutline ? ctx.FScreen.TrialOutline->n() : 0;
    benchmark::DoNotOptimize(codes);
  }
  if (codes == 0) state.SkipWithError("no outline traced");
  state.counters["codes"] = codes;
}

void BM_OpenCvThresholdFindContours(benchmark::State& state) {
  TBenchContext& ctx = Context(FormatOf(state));
  const TIEBitmap& b = ctx.FView.IEBitmap();
  const bool rgb = b.PixelFormat() == TIEPixelFormat::ie24RGB;
  // The bitmap's rows need not be contiguous: the same pixels copied once, outside the timing.
  cv::Mat src(kH, kW, rgb ? CV_8UC3 : CV_8U);
  for (int y = 0; y < kH; ++y)
    std::copy_n(b.ScanLine(y), kW * (rgb ? 3 : 1), src.ptr<std::uint8_t>(y));
  cv::Mat grey, bin;
  std::size_t points = 0;
  for (auto _ : state) {
    if (rgb)
      cv::cvtColor(src, grey, cv::COLOR_BGR2GRAY);
    else
      grey = src;
    cv::threshold(grey, bin, 128, 255, cv::THRESH_BINARY_INV);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bin, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    points = contours.empty() ? 0 : contours[0].size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
}

}  // namespace

// Argument: bits per pixel (8 grey, 24 RGB).
BENCHMARK(BM_PressToTrialOutline)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvThresholdFindContours)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir settings;
  qputenv("XDG_DATA_HOME", settings.path().toLocal8Bit());
  TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
