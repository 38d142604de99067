/*
 * Converts between TIEBitmap and QImage in both directions and renders bitmap regions as 32-bit
 * RGB for display. RowToRGB32 expands one row of any pixel format to opaque RGB32 and is the
 * shared step of RenderRegion and RenderRegionInto. BitmapToQImage and QImageToBitmap copy rows
 * directly when both sides share a layout and convert otherwise. In the 1-bit format a set bit is
 * white on both sides of each conversion.
 */
#include "imaging/QtBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Alpha is forced opaque before comparing, so a table whose entries differ only in alpha still
// counts. inverted is set when entry 0 is white, which means a set bit is black.
bool IsBlackWhiteTable(const QList<QRgb>& t, bool& inverted) {
  if (t.size() != 2) return false;
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  const QRgb a = t[0] | 0xFF000000u, b = t[1] | 0xFF000000u;
  if (a == black && b == white) {
    inverted = false;
    return true;
  }
  if (a == white && b == black) {
    inverted = true;
    return true;
  }
  return false;
}

}  // namespace

// Writes x1 - x0 pixels for the half-open range [x0, x1) of row y, so out must hold that many
// entries. Each pixel is packed as 0xFFRRGGBB.
void RowToRGB32(const TIEBitmap& bmp, int y, int x0, int x1, quint32* out) {
  const std::uint8_t* row = bmp.ScanLine(y);
  switch (bmp.PixelFormat()) {
    case TIEPixelFormat::ie1g:
      for (int x = x0; x < x1; ++x)
        *out++ = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
      break;
    case TIEPixelFormat::ie8p: {
      const auto& pal = bmp.Palette();
      for (int x = x0; x < x1; ++x) {
        const TIERGB c = pal[row[x]];
        *out++ = 0xFF000000u | (quint32(c.r) << 16) | (quint32(c.g) << 8) | c.b;
      }
      break;
    }
    case TIEPixelFormat::ie8g:
      // Multiplying by 0x010101 copies the grey byte into red, green and blue: 0x7F becomes
      // 0x7F7F7F.
      for (int x = x0; x < x1; ++x) *out++ = 0xFF000000u | quint32(row[x]) * 0x010101u;
      break;
    case TIEPixelFormat::ie16g:
      for (int x = x0; x < x1; ++x) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        *out++ = 0xFF000000u | quint32(v >> 8) * 0x010101u;
      }
      break;
    case TIEPixelFormat::ie24RGB:
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = row + 3 * x;
        *out++ = 0xFF000000u | (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | p[2];
      }
      break;
    case TIEPixelFormat::ie32f:
      for (int x = x0; x < x1; ++x) {
        float v;
        std::memcpy(&v, row + 4 * x, 4);
        const quint32 g = quint32(ScaledFloatSample(v, 255));
        *out++ = 0xFF000000u | g * 0x010101u;
      }
      break;
    case TIEPixelFormat::ieNone:
      for (int x = x0; x < x1; ++x) *out++ = 0xFF000000u;
      break;
  }
}

// Returns a null QImage for an empty bitmap and for ieNone. For every other format each row is
// copied into the QImage format with the same layout, except 32-bit float, which has no such
// format.
QImage BitmapToQImage(const TIEBitmap& bmp) {
  if (bmp.IsEmpty()) return {};
  const int w = bmp.Width(), h = bmp.Height();
  QImage img;
  switch (bmp.PixelFormat()) {
    case TIEPixelFormat::ie1g:
      img = QImage(w, h, QImage::Format_Mono);
      // Entry 1 is white, matching the bitmap's set-bit-is-white rule, so the packed rows copy
      // unchanged.
      img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
      for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), bmp.ScanLine(y), (w + 7) / 8);
      break;
    case TIEPixelFormat::ie8p: {
      img = QImage(w, h, QImage::Format_Indexed8);
      QList<QRgb> table;
      for (const TIERGB& c : bmp.Palette()) table.push_back(qRgb(c.r, c.g, c.b));
      img.setColorTable(table);
      for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), bmp.ScanLine(y), w);
      break;
    }
    case TIEPixelFormat::ie8g:
      img = QImage(w, h, QImage::Format_Grayscale8);
      for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), bmp.ScanLine(y), w);
      break;
    case TIEPixelFormat::ie16g:
      img = QImage(w, h, QImage::Format_Grayscale16);
      for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), bmp.ScanLine(y), 2 * std::size_t(w));
      break;
    case TIEPixelFormat::ie24RGB:
      img = QImage(w, h, QImage::Format_RGB888);
      for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), bmp.ScanLine(y), 3 * std::size_t(w));
      break;
    case TIEPixelFormat::ie32f:
      // Float samples are scaled to 16-bit grey through ScaledFloatSample, because Qt has no float
      // grey format.
      img = QImage(w, h, QImage::Format_Grayscale16);
      for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = bmp.ScanLine(y);
        auto* o = reinterpret_cast<quint16*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
          float v;
          std::memcpy(&v, in + 4 * x, 4);
          o[x] = quint16(ScaledFloatSample(v, 65535));
        }
      }
      break;
    case TIEPixelFormat::ieNone:
      break;
  }
  return img;
}

// Returns an empty bitmap for a null image. Qt's grey, indexed and black-and-white layouts map
// directly, and all other formats become 24-bit RGB.
TIEBitmap QImageToBitmap(const QImage& src) {
  TIEBitmap bmp;
  if (src.isNull()) return bmp;
  const int w = src.width(), h = src.height();
  QImage img = src;
  // MonoLSB packs bits least significant first. Converting it to Mono gives the
  // most-significant-first order that the bitmap's 1-bit rows use.
  if (img.format() == QImage::Format_MonoLSB) img = img.convertToFormat(QImage::Format_Mono);
  switch (img.format()) {
    case QImage::Format_Mono: {
      bool inverted = false;
      if (IsBlackWhiteTable(img.colorTable(), inverted)) {
        bmp.Allocate(w, h, TIEPixelFormat::ie1g);
        for (int y = 0; y < h; ++y) {
          std::uint8_t* o = bmp.WritableScanLine(y);
          std::memcpy(o, img.constScanLine(y), (w + 7) / 8);
          if (inverted)
            for (int i = 0; i < (w + 7) / 8; ++i) o[i] = std::uint8_t(~o[i]);
        }
        return bmp;
      }
      // A two-colour image in other colours keeps its colours as a palette.
      img = img.convertToFormat(QImage::Format_Indexed8);
      [[fallthrough]];
    }
    case QImage::Format_Indexed8: {
      bmp.Allocate(w, h, TIEPixelFormat::ie8p);
      // The palette always has 256 entries, so any index byte has one even when the image's table
      // is shorter. Table entries beyond 256 are ignored.
      std::vector<TIERGB> pal(256);
      const auto table = img.colorTable();
      for (int i = 0; i < table.size() && i < 256; ++i)
        pal[i] = {std::uint8_t(qRed(table[i])), std::uint8_t(qGreen(table[i])),
                  std::uint8_t(qBlue(table[i]))};
      bmp.SetPalette(pal);
      for (int y = 0; y < h; ++y) std::memcpy(bmp.WritableScanLine(y), img.constScanLine(y), w);
      return bmp;
    }
    case QImage::Format_Grayscale8:
    // Alpha8 has the same one-byte-per-pixel layout, so its alpha values are taken as grey levels.
    case QImage::Format_Alpha8:
      bmp.Allocate(w, h, TIEPixelFormat::ie8g);
      for (int y = 0; y < h; ++y) std::memcpy(bmp.WritableScanLine(y), img.constScanLine(y), w);
      return bmp;
    case QImage::Format_Grayscale16:
      bmp.Allocate(w, h, TIEPixelFormat::ie16g);
      for (int y = 0; y < h; ++y)
        std::memcpy(bmp.WritableScanLine(y), img.constScanLine(y), 2 * std::size_t(w));
      return bmp;
    default:
      break;
  }
  bmp.Allocate(w, h, TIEPixelFormat::ie24RGB);
  if (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32) {
    // The common 32-bit layouts, unpacked in place: the alpha byte is dropped.
    for (int y = 0; y < h; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      std::uint8_t* o = bmp.WritableScanLine(y);
      for (int x = 0; x < w; ++x, o += 3) {
        o[0] = static_cast<std::uint8_t>(qRed(in[x]));
        o[1] = static_cast<std::uint8_t>(qGreen(in[x]));
        o[2] = static_cast<std::uint8_t>(qBlue(in[x]));
      }
    }
    return bmp;
  }
  // Converting one row at a time keeps the peak memory of very large images down.
  for (int y = 0; y < h; ++y) {
    // Each row is cut out as a 1-pixel-high image and converted to Qt's R, G, B byte order, the
    // bitmap's 24-bit layout.
    const QImage row = img.copy(0, y, w, 1).convertToFormat(QImage::Format_RGB888);
    std::memcpy(bmp.WritableScanLine(y), row.constScanLine(0), 3 * std::size_t(w));
  }
  return bmp;
}

// The rectangle is clipped to the bitmap, and every step-th pixel is taken in both directions from
// its top-left corner. The output size is rounded up: a 10-pixel-wide region at step 4 gives 3
// columns from x = 0, 4 and 8. A step below 1 counts as 1.
QImage RenderRegion(const TIEBitmap& bmp, const TIERect& r0, int step) {
  if (step < 1) step = 1;
  TIERect r{std::max(0, r0.Left), std::max(0, r0.Top), std::min(bmp.Width(), r0.Right),
            std::min(bmp.Height(), r0.Bottom)};
  if (r.IsEmpty()) return {};
  const int w = (r.Width() + step - 1) / step, h = (r.Height() + step - 1) / step;
  QImage img(w, h, QImage::Format_RGB32);
  if (step == 1) {
    for (int y = 0; y < h; ++y)
      RowToRGB32(bmp, r.Top + y, r.Left, r.Right, reinterpret_cast<quint32*>(img.scanLine(y)));
    return img;
  }
  // When step is above 1, the full clipped row is expanded once into a buffer and then thinned. At
  // step 1 the row is written straight into the image.
  std::vector<quint32> row(static_cast<std::size_t>(r.Width()));
  for (int y = 0; y < h; ++y) {
    RowToRGB32(bmp, r.Top + y * step, r.Left, r.Right, row.data());
    auto* o = reinterpret_cast<quint32*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) o[x] = row[static_cast<std::size_t>(x) * step];
  }
  return img;
}

// Like RenderRegion at step 1, except that out's buffer is reused when it already has the clipped
// size and the RGB32 format. This avoids a new allocation on each repaint of an unchanged view.
void RenderRegionInto(const TIEBitmap& bmp, const TIERect& r0, QImage& out) {
  const TIERect r{std::max(0, r0.Left), std::max(0, r0.Top), std::min(bmp.Width(), r0.Right),
                  std::min(bmp.Height(), r0.Bottom)};
  // A region wholly outside the bitmap leaves out null rather than keeping stale pixels.
  if (r.IsEmpty()) {
    out = QImage();
    return;
  }
  if (out.width() != r.Width() || out.height() != r.Height() ||
      out.format() != QImage::Format_RGB32)
    out = QImage(r.Width(), r.Height(), QImage::Format_RGB32);
  for (int y = 0; y < r.Height(); ++y)
    RowToRGB32(bmp, r.Top + y, r.Left, r.Right, reinterpret_cast<quint32*>(out.scanLine(y)));
}
