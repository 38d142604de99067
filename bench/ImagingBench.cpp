// Image view and processor on a 100-megapixel image: repaint at several zooms, a dense
// object layer, header reading, and the memory of nine undo steps of paint strokes. Then the
// whole-image edits of a 24-megapixel photograph, each beside the bare OpenCV call on the same
// pixels, the contrast enhancement with its preview, one undo step and nine steps' memory.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/Enhance.h"
#include "imaging/EnhanceDialog.h"
#include "imaging/ImageFiles.h"
#include "imaging/ImageView.h"

namespace {

constexpr int kBigW = 10000, kBigH = 10000;  // 100 MP, 24-bit: 300 MB
constexpr int kWinW = 1280, kWinH = 800;

const TIEBitmap& BigImage() {
  static const TIEBitmap bmp = [] {
    TIEBitmap b(kBigW, kBigH, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < kBigH; ++y) {
      std::uint8_t* row = b.WritableScanLine(y);
      for (int x = 0; x < kBigW; ++x) {
        row[3 * x] = std::uint8_t(x >> 4);
        row[3 * x + 1] = std::uint8_t(y >> 4);
        row[3 * x + 2] = std::uint8_t((x ^ y) & 255);
      }
    }
    return b;
  }();
  return bmp;
}

std::unique_ptr<TImageView> MakeView(const TIEBitmap& bmp) {
  auto v = std::make_unique<TImageView>();
  v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->setFrameShape(QFrame::NoFrame);
  v->resize(kWinW, kWinH);
  v->show();
  QApplication::processEvents();
  v->IEBitmap() = bmp;  // shares the bands, no pixel copy
  v->ImageChanged();
  return v;
}

double RssMB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      in >> kb;
      return kb / 1024.0;
    }
    in.ignore(1 << 16, '\n');
  }
  return 0;
}

// Full-window repaint; range(0) is the zoom in percent (5 = 0.05).
void BM_Repaint100MP(benchmark::State& state) {
  const double zoom = double(state.range(0));  // percent
  auto view = MakeView(BigImage());
  view->SetZoom(zoom);
  view->SetViewXY(view->Maths().ScrollMaxX() / 2, view->Maths().ScrollMaxY() / 2);
  QImage target(kWinW, kWinH, QImage::Format_ARGB32_Premultiplied);
  {
    // The reduced copy for this zoom is built once, outside the timing.
    const auto t0 = std::chrono::steady_clock::now();
    QPainter p(&target);
    view->PaintView(p, target.rect());
    state.counters["first_paint_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  const TIERect vis = view->Maths().VisibleBitmapRect();
  state.counters["client_w"] = view->Maths().ClientWidth();
  state.counters["visible_bmp_w"] = vis.Width();
  for (auto _ : state) {
    QPainter p(&target);
    view->PaintView(p, target.rect());
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_Repaint100MP)->Arg(5)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// 10,000 landmarks: a marker and a number label each, all inside the window at zoom 1.
void AddLandmarks(TVectorLayer& L, int count) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> xs(10, kWinW - 30), ys(20, kWinH - 10);
  for (int i = 0; i < count; ++i) {
    const int x = xs(rng), y = ys(rng), r = 3;
    L.SetObjKind(-1, TIEVObjectKind::iekELLIPSE);
    L.SetObjRect(-1, {x - r, y - r, x + r + 1, y + r + 1});
    L.SetObjPenColor(-1, IERGB(255, 0, 0));
    L.SetObjPenWidth(-1, 2);
    L.SetObjBrushStyle(-1, TIEBrushStyle::bsSolid);
    L.SetObjBrushColor(-1, IERGB(255, 0, 0));
    L.AddNewObject(1);
    L.SetObjKind(-1, TIEVObjectKind::iekTEXT);
    L.SetObjText(-1, std::to_string(i + 1) + " ");
    L.SetObjTextAutoSize(-1, true);
    L.SetObjFontHeight(-1, 10);
    L.SetObjBrushStyle(-1, TIEBrushStyle::bsClear);
    L.SetObjPenColor(-1, IERGB(255, 255, 0));
    L.SetObjLeft(-1, x + 2 * r);
    L.SetObjTop(-1, y - 10);
    L.AddNewObject(2);
  }
}

void BM_Paint20000Objects(benchmark::State& state) {
  TIEBitmap small(kWinW, kWinH, TIEPixelFormat::ie24RGB);
  auto view = MakeView(small);
  AddLandmarks(view->Layer(), 10000);
  if (state.range(0) > 0) {
    // 1: markers only, 2: labels only (the others hidden), to see where the time goes.
    TVectorLayer& L = view->Layer();
    for (int i = 0; i < L.ObjectsCount(); ++i)
      if (i % 2 == (state.range(0) == 1 ? 1 : 0))
        L.SetObjStyle(L.GetObjFromIndex(i), ievsSelectable);
  }
  view->SetZoom(100);
  QImage target(kWinW, kWinH, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&target);
    view->PaintView(p, target.rect());  // lays the label texts out once
  }
  for (auto _ : state) {
    QPainter p(&target);
    view->PaintView(p, target.rect());
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["objects"] = view->Layer().ObjectsCount();
}
BENCHMARK(BM_Paint20000Objects)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_HitTest20000Objects(benchmark::State& state) {
  TVectorLayer L;
  AddLandmarks(L, 10000);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> xs(0, kWinW), ys(0, kWinH);
  int hits = 0;
  for (auto _ : state) {
    const int h = L.FindObjectAt(xs(rng), ys(rng), 1.0, 3);
    hits += h >= 0;
    benchmark::DoNotOptimize(h);
  }
  state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_HitTest20000Objects)->Unit(benchmark::kMicrosecond);

void BM_HeaderRead24MPJpeg(benchmark::State& state) {
  static QTemporaryDir dir;
  static const std::string path = [] {
    QImage img(6000, 4000, QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y) {
      uchar* row = img.scanLine(y);
      for (int x = 0; x < img.width(); ++x)
        row[3 * x] = uchar(x), row[3 * x + 1] = uchar(y), row[3 * x + 2] = uchar(x + y);
    }
    const std::string p = dir.filePath("big.jpg").toStdString();
    img.save(QString::fromStdString(p), "jpeg", 80);
    return p;
  }();
  int w = 0, h = 0;
  std::string error;
  for (auto _ : state) {
    if (!ReadImageHeader(path, w, h, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(w);
  }
  state.counters["width"] = w;
  state.counters["height"] = h;
}
BENCHMARK(BM_HeaderRead24MPJpeg)->Unit(benchmark::kMicrosecond);

// Nine paint strokes of 30 pen marks each, each saving its undo step as the program does.
void BM_NineUndoStepsOf100MP(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TIEBitmap bmp = BigImage();
    TImageProcessor proc(bmp);
    const double rss0 = RssMB();
    state.ResumeTiming();
    for (int s = 0; s < 9; ++s) {
      proc.SaveUndoCaptioned("Paint");
      for (int i = 0; i < 30; ++i)
        proc.PaintPenMarker(1000 + 800 * s + 5 * i, 2000 + 700 * s + 3 * i, 5, IERGB(255, 0, 0));
    }
    state.PauseTiming();
    state.counters["image_MB"] = double(bmp.ByteSize()) / 1048576.0;
    state.counters["history_MB"] = double(proc.HistoryBytes()) / 1048576.0;
    state.counters["rss_growth_MB"] = RssMB() - rss0;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NineUndoStepsOf100MP)->Unit(benchmark::kMillisecond)->Iterations(3);

// Undo of the newest of those steps: brings the whole image back.
void BM_Undo100MP(benchmark::State& state) {
  TIEBitmap bmp = BigImage();
  TImageProcessor proc(bmp);
  proc.SaveUndoCaptioned("Paint");
  proc.PaintPenMarker(5000, 5000, 9, IERGB(0, 0, 255));
  for (auto _ : state) benchmark::DoNotOptimize(proc.Undo());
}
BENCHMARK(BM_Undo100MP)->Unit(benchmark::kMicrosecond);

// ---- Whole-image edits of a 24-megapixel colour photograph ----

constexpr int kPhotoW = 6000, kPhotoH = 4000;  // 24 MP, 72 MB

// Smooth shading, some texture and a little sensor noise: packs about as well as a real
// photograph of a specimen (a flat studio background packs far better).
const TIEBitmap& Photo() {
  static const TIEBitmap bmp = [] {
    TIEBitmap b(kPhotoW, kPhotoH, TIEPixelFormat::ie24RGB);
    std::uint32_t v = 1;
    for (int y = 0; y < kPhotoH; ++y) {
      std::uint8_t* row = b.WritableScanLine(y);
      for (int x = 0; x < kPhotoW; ++x) {
        v = v * 1664525u + 1013904223u;
        const int n = int(v >> 29);  // 0..7
        const int t = int(20 * std::sin(x / 37.0) * std::cos(y / 23.0));
        row[3 * x] = std::uint8_t(std::clamp(60 + x / 40 + t + n, 0, 255));
        row[3 * x + 1] = std::uint8_t(std::clamp(50 + y / 30 + t + n, 0, 255));
        row[3 * x + 2] = std::uint8_t(std::clamp(90 + (x + y) / 90 - t + n, 0, 255));
      }
    }
    return b;
  }();
  return bmp;
}

// The same pixels in one OpenCV matrix, for the bare calls.
const cv::Mat& PhotoMat() {
  static const cv::Mat m = [] {
    const TIEBitmap& b = Photo();
    cv::Mat out(b.Height(), b.Width(), CV_8UC3);
    for (int y = 0; y < b.Height(); ++y) std::memcpy(out.ptr(y), b.ScanLine(y), 3 * b.Width());
    return out;
  }();
  return m;
}

// One edit through the processor as the program runs it: the undo step saved first, the
// image changed. Between iterations, outside the timing, the history is settled (the packing
// the worker does while the user looks at the result is timed by BM_PackOneStep24MP).
template <class F>
void RunEdit(benchmark::State& state, F edit) {
  for (auto _ : state) {
    state.PauseTiming();
    TIEBitmap bmp = Photo();  // shares the bands, as the view's image after loading does
    TImageProcessor proc(bmp);
    state.ResumeTiming();
    edit(proc);
    state.PauseTiming();
    benchmark::DoNotOptimize(proc.HistoryBytes());
    state.ResumeTiming();
  }
  state.counters["MP"] = kPhotoW * kPhotoH / 1e6;
}

// The bare call writes a new matrix each time, as ours writes new bands.
template <class F>
void RunBare(benchmark::State& state, F call) {
  const cv::Mat& in = PhotoMat();
  for (auto _ : state) {
    cv::Mat out;
    call(in, out);
    benchmark::DoNotOptimize(out.data);
  }
  state.counters["MP"] = kPhotoW * kPhotoH / 1e6;
}

void BM_Flip24MP_Ours(benchmark::State& s) {
  RunEdit(s, [](TImageProcessor& p) { p.Flip(TFlipDirection::fdHorizontal); });
}
void BM_Flip24MP_OpenCv(benchmark::State& s) {
  RunBare(s, [](const cv::Mat& in, cv::Mat& out) { cv::flip(in, out, 1); });
}
void BM_FlipVertical24MP_Ours(benchmark::State& s) {
  RunEdit(s, [](TImageProcessor& p) { p.Flip(TFlipDirection::fdVertical); });
}
void BM_FlipVertical24MP_OpenCv(benchmark::State& s) {
  RunBare(s, [](const cv::Mat& in, cv::Mat& out) { cv::flip(in, out, 0); });
}
void BM_Grey24MP_Ours(benchmark::State& s) {
  RunEdit(s, [](TImageProcessor& p) { p.ConvertToGray(); });
}
void BM_Grey24MP_OpenCv(benchmark::State& s) {
  RunBare(s, [](const cv::Mat& in, cv::Mat& out) { cv::cvtColor(in, out, cv::COLOR_RGB2GRAY); });
}
// Ours keeps the image in colour with three equal channels: this is the same output.
void BM_Grey24MP_OpenCvBackToRGB(benchmark::State& s) {
  RunBare(s, [](const cv::Mat& in, cv::Mat& out) {
    cv::Mat g;
    cv::cvtColor(in, g, cv::COLOR_RGB2GRAY);
    cv::cvtColor(g, out, cv::COLOR_GRAY2RGB);
  });
}
void BM_Negative24MP_Ours(benchmark::State& s) {
  RunEdit(s, [](TImageProcessor& p) { p.Negative(); });
}
void BM_Negative24MP_OpenCv(benchmark::State& s) {
  RunBare(s, [](const cv::Mat& in, cv::Mat& out) { cv::bitwise_not(in, out); });
}
void BM_Threshold24MP_Ours(benchmark::State& s) {
  RunEdit(s, [](TImageProcessor& p) { p.ConvertToBWThreshold(128); });
}
void BM_Threshold24MP_OpenCv(benchmark::State& s) {
  RunBare(s, [](const cv::Mat& in, cv::Mat& out) {
    cv::threshold(in, out, 127, 255, cv::THRESH_BINARY);
  });
}
BENCHMARK(BM_Flip24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Flip24MP_OpenCv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlipVertical24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlipVertical24MP_OpenCv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grey24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grey24MP_OpenCv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grey24MP_OpenCvBackToRGB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Negative24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Negative24MP_OpenCv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Threshold24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Threshold24MP_OpenCv)->Unit(benchmark::kMillisecond)->UseRealTime();

TEnhanceSettings ContrastSettings() {
  TEnhanceSettings s;
  s.Contrast = {10, 25};  // slope 2, as below
  return s;
}

void BM_Contrast24MP_Ours(benchmark::State& state) {
  const TEnhanceSettings s = ContrastSettings();
  for (auto _ : state) {
    TEnhanceResult r = ApplyEnhance(Photo(), TEnhancePage::Contrast, s);
    benchmark::DoNotOptimize(r.Image.ScanLine(0));
  }
}
void BM_Contrast24MP_OpenCv(benchmark::State& state) {
  RunBare(state, [](const cv::Mat& in, cv::Mat& out) { in.convertTo(out, -1, 2.0, -118.0); });
}
BENCHMARK(BM_Contrast24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Contrast24MP_OpenCv)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dialog's preview of the contrast page: the enhancement of the small copy, its picture
// and the result's pixmap, as a change of a control brings them. The small copy itself is
// made once when the dialog opens (first_open_ms).
void BM_ContrastPreview24MP(benchmark::State& state) {
  const auto t0 = std::chrono::steady_clock::now();
  TEnhanceDialog d(nullptr, Photo(), TEnhancePage::Contrast);
  state.counters["first_open_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  for (auto _ : state) {
    d.RefreshPreview();
    benchmark::DoNotOptimize(d.PreviewResult().ScanLine(0));
  }
  state.counters["preview_w"] = d.PreviewOriginal().Width();
  state.counters["preview_h"] = d.PreviewOriginal().Height();
}
// The bare call on the preview's pixels.
void BM_ContrastPreview24MP_OpenCv(benchmark::State& state) {
  cv::Mat small;
  cv::resize(PhotoMat(), small,
             cv::Size(TEnhanceDialog::kPreviewSide, TEnhanceDialog::kPreviewSide * 2 / 3), 0, 0,
             cv::INTER_AREA);
  for (auto _ : state) {
    cv::Mat out;
    small.convertTo(out, -1, 2.0, -118.0);
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_ContrastPreview24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every page's preview of the same photograph with its default settings; the argument is the
// page (0 contrast .. 16 crop), so the slowest one shows against the 100 ms a preview may take.
void BM_PagePreview24MP(benchmark::State& state) {
  const auto page = static_cast<TEnhancePage>(state.range(0));
  TEnhanceDialog d(nullptr, Photo(), page);
  if (!d.ErrorText().isEmpty()) state.SkipWithError(d.ErrorText().toStdString().c_str());
  for (auto _ : state) {
    d.RefreshPreview();
    benchmark::DoNotOptimize(d.PreviewResult().Width());
  }
  state.SetLabel(EnhancePageName(page));
}
BENCHMARK(BM_PagePreview24MP)->DenseRange(0, 16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContrastPreview24MP_OpenCv)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker's share of a whole-image step: packing the image before a negative.
void BM_PackOneStep24MP(benchmark::State& state) {
  TIEBitmap bmp = Photo();
  TImageProcessor proc(bmp);
  for (auto _ : state) {
    state.PauseTiming();
    proc.ClearAllUndo();
    proc.Negative();
    state.ResumeTiming();
    benchmark::DoNotOptimize(proc.HistoryBytes());  // waits for the packing
  }
  state.counters["step_MB"] = double(proc.HistoryBytes()) / 1048576.0;
}
BENCHMARK(BM_PackOneStep24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// Undo of a whole-image step held packed: the image before a negative comes back.
void BM_UndoStep24MP(benchmark::State& state) {
  TIEBitmap bmp = Photo();
  TImageProcessor proc(bmp);
  for (auto _ : state) {
    state.PauseTiming();
    proc.ClearAllUndo();
    proc.Negative();
    proc.HistoryBytes();  // packed
    state.ResumeTiming();
    benchmark::DoNotOptimize(proc.Undo());
  }
}
// The bare equivalent with a full copy kept: copy it back.
void BM_UndoStep24MP_CopyBack(benchmark::State& state) {
  RunBare(state, [](const cv::Mat& in, cv::Mat& out) { in.copyTo(out); });
}
BENCHMARK(BM_UndoStep24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UndoStep24MP_CopyBack)->Unit(benchmark::kMillisecond)->UseRealTime();

// Memory of nine whole-image steps, and of the redo steps when all nine are undone.
void BM_NineWholeImageSteps24MP(benchmark::State& state) {
  const std::function<void(TImageProcessor&)> edits[] = {
      [](TImageProcessor& p) { p.Negative(); },
      [](TImageProcessor& p) { p.Flip(TFlipDirection::fdHorizontal); },
      [](TImageProcessor& p) { p.Flip(TFlipDirection::fdVertical); },
      [](TImageProcessor& p) { p.Negative(); },
      [](TImageProcessor& p) { p.Flip(TFlipDirection::fdHorizontal); },
      [](TImageProcessor& p) { p.ConvertToGray(); },
      [](TImageProcessor& p) { p.Negative(); },
      [](TImageProcessor& p) { p.Flip(TFlipDirection::fdVertical); },
      [](TImageProcessor& p) { p.ConvertToBWThreshold(128); },
  };
  for (auto _ : state) {
    TIEBitmap bmp = Photo();
    TImageProcessor proc(bmp);
    for (const auto& e : edits) e(proc);
    const std::size_t undo = proc.HistoryBytes();
    for (int i = 0; i < 9; ++i) {
      proc.SaveRedoCaptioned(proc.UndoCaptions(0));
      proc.Undo();
      proc.ClearUndo();
    }
    const std::size_t redo = proc.HistoryBytes();
    state.counters["image_MB"] = double(Photo().ByteSize()) / 1048576.0;
    state.counters["nine_steps_MB"] = double(undo) / 1048576.0;
    state.counters["one_step_MB"] = double(undo) / 9 / 1048576.0;
    state.counters["nine_redo_MB"] = double(redo) / 1048576.0;
    state.counters["unpacked_MB"] = 9 * double(Photo().ByteSize()) / 1048576.0;
  }
}
BENCHMARK(BM_NineWholeImageSteps24MP)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
