// Decoding a 24-megapixel JPEG photo into the bitmap, next to OpenCV's and Qt's readers of the
// same file (the bare decoders, each into its own picture).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>

#include "imaging/ImageFiles.h"

namespace {

// Builds the test photo on the first call only: a 6000 by 4000 RGB pattern saved as JPEG at
// quality 90. Later calls return the same path, so the encoding stays outside every timed loop.
const std::string& Photo() {
  // Static, so the temporary directory and the file in it last until the program exits.
  static QTemporaryDir dir;
  static const std::string path = [] {
    QImage img(6000, 4000, QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y) {
      uchar* row = img.scanLine(y);
      for (int x = 0; x < img.width(); ++x)
        row[3 * x] = uchar(x ^ y), row[3 * x + 1] = uchar(y * 3), row[3 * x + 2] = uchar(x + y);
    }
    const std::string p = dir.filePath("photo.jpg").toStdString();
    img.save(QString::fromStdString(p), "jpeg", 90);
    return p;
  }();
  return path;
}

void BM_LoadJpeg24MP_Ours(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    TIEBitmap bmp;
    // A fresh bitmap is decoded in each iteration. A failed load reports its error text to the
    // benchmark.
    if (!LoadImageFile(Photo(), bmp, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(bmp.Width());
  }
}
BENCHMARK(BM_LoadJpeg24MP_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadJpeg24MP_OpenCV(benchmark::State& state) {
  for (auto _ : state) {
    const cv::Mat m = cv::imread(Photo(), cv::IMREAD_COLOR);
    if (m.empty()) state.SkipWithError("imread failed");
    benchmark::DoNotOptimize(m.data);
  }
}
BENCHMARK(BM_LoadJpeg24MP_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadJpeg24MP_QtReader(benchmark::State& state) {
  // Zero turns off Qt's allocation limit on decoded images, so the picture's size cannot make the
  // read fail.
  QImageReader::setAllocationLimit(0);
  for (auto _ : state) {
    // The reader is built anew in each iteration, so opening the file is timed along with the
    // decode.
    QImageReader r(QString::fromStdString(Photo()));
    const QImage img = r.read();
    if (img.isNull()) state.SkipWithError("Qt read failed");
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_LoadJpeg24MP_QtReader)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The application object is created before any benchmark runs, because Photo() and the Qt reader
  // use Qt's image code.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
