// The Qt bridge: the common image types through Qt's image plugins, the GIF reader's colour
// table, the GIF writer's palette, and the JPEG quality of Qt's writer.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstring>
#include <map>

#include "imaging/ImageCodecs.h"
#include "imaging/ImageFileParts.h"
#include "imaging/ImageFiles.h"
#include "imaging/QtBitmap.h"

namespace {

int GJpegQuality = 80;

}  // namespace

int JpegQuality() {
  return GJpegQuality;
}
void SetJpegQuality(int quality) {
  GJpegQuality = std::clamp(quality, 1, 100);
}

namespace imagefiles {

namespace {

// The pixels of a decoded GIF as indices into the file's global colour table; false when
// the file has none or a pixel's colour is not in it (local tables, transparency).
bool GifWithFileTable(const std::string& path, const QImage& img, TIEBitmap& bmp) {
  std::vector<unsigned char> b;
  if (!ReadPrefix(path, b, 13 + 768) || b.size() < 13 || !(b[10] & 0x80)) return false;
  const int entries = 2 << (b[10] & 7);
  if (b.size() < std::size_t(13 + 3 * entries)) return false;
  std::vector<TIERGB> pal(256);
  std::map<QRgb, int> index;
  for (int i = entries - 1; i >= 0; --i) {
    pal[i] = {b[13 + 3 * i], b[14 + 3 * i], b[15 + 3 * i]};
    index[qRgb(pal[i].r, pal[i].g, pal[i].b)] = i;  // the first of equal entries wins
  }
  const QImage rgb = img.convertToFormat(QImage::Format_ARGB32);
  TIEBitmap out(rgb.width(), rgb.height(), TIEPixelFormat::ie8p);
  out.SetPalette(pal);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    std::uint8_t* row = out.WritableScanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      if (qAlpha(in[x]) != 255) return false;
      const auto it = index.find(in[x] | 0xFF000000u);
      if (it == index.end()) return false;
      row[x] = std::uint8_t(it->second);
    }
  }
  bmp = std::move(out);
  return true;
}

}  // namespace

void LiftAllocationLimit() {
  static const bool done = [] {
    QImageReader::setAllocationLimit(0);  // very large scans must load
    return true;
  }();
  (void)done;
}

bool LoadWithQt(const std::string& path, const char* format, TIEBitmap& bmp, std::string& error) {
  LiftAllocationLimit();
  QImageReader reader(QString::fromStdString(path), format);
  reader.setAutoTransform(false);
  QImage img;
  if (!reader.read(&img)) {
    // The forced type may be wrong (a PNG named .bmp): let Qt look at the content.
    QImageReader any(QString::fromStdString(path));
    any.setAutoTransform(false);
    if (!any.read(&img)) {
      error = "Cannot read image file: " + path + "\n" + reader.errorString().toStdString();
      return false;
    }
  }
  // Qt hands GIF frames over as 32-bit colour; a GIF has at most 256 colours, and the
  // file's own colour table keeps its index order.
  if (reader.format() == "gif" && img.format() != QImage::Format_Indexed8) {
    if (GifWithFileTable(path, img, bmp)) return true;
    img = img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  }
  bmp = QImageToBitmap(img);
  return true;
}

bool SaveWithQt(const std::string& path, const char* format, const QImage& img,
                std::string& error) {
  // Encoded in memory first: Qt's writers do not report a file write that failed.
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (std::strcmp(format, "jpeg") == 0) {
    writer.setQuality(JpegQuality());
    writer.setOptimizedWrite(true);
  }
  if (!writer.write(img)) {
    error = "Cannot write image file: " + path + "\n" + writer.errorString().toStdString();
    return false;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(encoded.constData());
  return WriteBytes(path, std::vector<unsigned char>(p, p + encoded.size()), error);
}

bool QtWritesFormat(const char* format) {
  return QImageWriter::supportedImageFormats().contains(format);
}

bool WriteGif(const std::string& path, const TIEBitmap& bmp, std::string& error) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w > 65535 || h > 65535) {
    error = "Image too large for a GIF file";
    return false;
  }
  std::vector<TIERGB> pal(256);
  std::vector<std::uint8_t> px(std::size_t(w) * h);
  const TIEPixelFormat pf = bmp.PixelFormat();
  if (pf == TIEPixelFormat::ie8p || pf == TIEPixelFormat::ie8g || pf == TIEPixelFormat::ie1g) {
    for (int i = 0; i < 256; ++i)
      pal[i] = pf == TIEPixelFormat::ie8p
                   ? bmp.Palette()[i]
                   : TIERGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    if (pf == TIEPixelFormat::ie1g) pal[1] = {255, 255, 255};
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* row = bmp.ScanLine(y);
      for (int x = 0; x < w; ++x)
        px[std::size_t(y) * w + x] =
            pf == TIEPixelFormat::ie1g ? ((row[x >> 3] >> (7 - (x & 7))) & 1) : row[x];
    }
  } else {
    // More than 256 colours: Qt picks the palette (exact when the image has few colours).
    const QImage idx = BitmapToQImage(bmp)
                           .convertToFormat(QImage::Format_RGB32)
                           .convertToFormat(QImage::Format_Indexed8);
    const auto table = idx.colorTable();
    for (int i = 0; i < table.size() && i < 256; ++i)
      pal[i] = {std::uint8_t(qRed(table[i])), std::uint8_t(qGreen(table[i])),
                std::uint8_t(qBlue(table[i]))};
    for (int y = 0; y < h; ++y)
      std::memcpy(&px[std::size_t(y) * w], idx.constScanLine(y), std::size_t(w));
  }
  std::vector<unsigned char> out;
  EncodeGif(w, h, pal, px, out);
  return WriteBytes(path, out, error);
}

}  // namespace imagefiles
