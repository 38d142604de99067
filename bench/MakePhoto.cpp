// Writes a large photo-like JPEG for the whole-process measurements: a real photograph
// enlarged smoothly to the asked size, with fine grain so that it compresses like a camera's
// picture rather than like a flat gradient.
// Usage: bench_make_photo SOURCE.jpg WIDTH HEIGHT OUT.jpg

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "Usage: bench_make_photo SOURCE.jpg WIDTH HEIGHT OUT.jpg\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const QImage source(QString::fromLocal8Bit(argv[1]));
  const int w = std::stoi(argv[2]), h = std::stoi(argv[3]);
  if (source.isNull() || w < 1 || h < 1) {
    std::fprintf(stderr, "bench_make_photo: cannot read %s or bad size\n", argv[1]);
    return 1;
  }
  QImage big = source.convertToFormat(QImage::Format_RGB888)
                   .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> grain(-6, 6);
  for (int y = 0; y < h; ++y) {
    uchar* row = big.scanLine(y);
    for (int x = 0; x < 3 * w; ++x) row[x] = uchar(std::clamp(int(row[x]) + grain(rng), 0, 255));
  }
  if (!big.save(QString::fromLocal8Bit(argv[4]), "jpeg", 90)) {
    std::fprintf(stderr, "bench_make_photo: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
