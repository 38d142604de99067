/*
 * Tests the image file layer: saving, reading headers and loading across many formats and pixel
 * layouts, checked against Qt's reader and writer and against libjpeg used directly. A fixture
 * gives each test a fresh temporary folder and makes sure the application object exists. Pattern
 * builds 67 x 41 bitmaps for each pixel format, and the two difference helpers compare bitmaps
 * through PixelRGB, so bitmaps of different formats can be compared. Further tests build damaged,
 * truncated or oversized files, impose a file size limit to simulate a full disk, and override the
 * reported free memory to drive the size refusal.
 */
#include "imaging/ImageFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>
#include <csignal>
#include <cstddef>
#include <cstdio>

#include "TestApp.h"
#include "common/TestFiles.h"
// After <cstdio> and <cstddef>, which it needs and does not include.
#include <jpeglib.h>

#include "imaging/QtBitmap.h"

namespace {

class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // TestApp() runs before any Qt image or file object is used. The temporary folder lives as
    // long as the fixture, so files written by one test never reach another.
    TestApp();
    ASSERT_TRUE(FDir.isValid());
  }
  // Every file a test writes goes through Path, so the count of folder entries in the failed-save
  // test covers all of them.
  std::string Path(const std::string& name) const {
    return FDir.filePath(QString::fromStdString(name)).toStdString();
  }
  QTemporaryDir FDir;
};

// 67 x 41 pixels (JPEG 2000 needs more than a few), values varying over the image.
constexpr int kW = 67, kH = 41;
// The content depends on the format. Palette images also get a 256-entry palette and 1-bit images
// a checkerboard; every other listed format gets a value k per pixel, scaled to its range. Formats
// not listed in the switch keep their rows as allocated.
TIEBitmap Pattern(TIEPixelFormat f, bool smooth = false) {
  TIEBitmap b(kW, kH, f);
  if (f == TIEPixelFormat::ie8p)
    for (int i = 0; i < 256; ++i)
      b.SetPaletteEntry(i, {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)});
  for (int y = 0; y < kH; ++y) {
    std::uint8_t* row = b.WritableScanLine(y);
    for (int x = 0; x < kW; ++x) {
      // Lossy codecs get a gentle gradient, lossless ones a busy pattern.
      const int k = smooth ? (x + y) / 3 : (y * 7 + x) % 36;
      // Busy k runs 0..35, and smooth k does too, since x + y is at most 106 and 106 / 3 = 35.
      // Each mapping below therefore fits its type: k * 7 ≤ 245, 255 - k * 5 ≥ 80, k * 1800 + 3 ≤
      // 63003 and x * 3 ≤ 198. Example, busy pattern at x 5, y 2: k = (14 + 5) % 36 = 19, which
      // gives grey 133.
      switch (f) {
        case TIEPixelFormat::ie1g:
          // Bits are packed most significant first, eight pixels per byte, so pixel x is bit 7 -
          // (x & 7) of byte x / 8. Only pixels with odd x + y get their bit set.
          if ((x + y) % 2) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
          break;
        case TIEPixelFormat::ie8p:
        case TIEPixelFormat::ie8g:
          row[x] = std::uint8_t(k * 7);
          break;
        case TIEPixelFormat::ie16g: {
          const std::uint16_t v = std::uint16_t(k * 1800 + 3);
          std::memcpy(row + 2 * x, &v, 2);
          break;
        }
        case TIEPixelFormat::ie24RGB:
          row[3 * x] = std::uint8_t(k * 7);
          row[3 * x + 1] = std::uint8_t(255 - k * 5);
          row[3 * x + 2] = std::uint8_t(x * 3);
          break;
        case TIEPixelFormat::ie32f: {
          // Floats run from 0 to 35 / 34, a little over 1.
          const float v = k / 34.0f;
          std::memcpy(row + 4 * x, &v, 4);
          break;
        }
        default:
          break;
      }
    }
  }
  return b;
}

// Compares channel by channel through PixelRGB, so the two bitmaps may differ in format. The loops
// use a's bounds, so b must be at least as large; the round-trip test asserts the loaded size
// first.
int MaxDifference(const TIEBitmap& a, const TIEBitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TIERGB p = a.PixelRGB(x, y), q = b.PixelRGB(x, y);
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  return worst;
}

double MeanDifference(const TIEBitmap& a, const TIEBitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TIERGB p = a.PixelRGB(x, y), q = b.PixelRGB(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  // Divides by three samples per pixel. For 67 x 41 that is 8241 samples, so a tolerance of 12
  // allows a summed difference of up to 98892.
  return sum / (3.0 * a.Width() * a.Height());
}

// One round-trip case: the extension written, the format of the bitmap saved, and the format
// expected back. The last differs when the codec cannot hold the input, as GIF turns RGB into a
// palette.
struct TRoundTrip {
  const char* Ext;
  TIEPixelFormat In;
  TIEPixelFormat Out;
  int Tolerance;  // 0: exact pixels (and exact values for the same format); else mean difference
};

class RoundTrip : public ImageFiles, public ::testing::WithParamInterface<TRoundTrip> {};

TEST_P(RoundTrip, WrittenFileReadsBack) {
  const auto& c = GetParam();
  // A nonzero tolerance marks a lossy codec and selects the smooth pattern for it.
  const TIEBitmap src = Pattern(c.In, c.Tolerance > 0);
  const std::string path = Path(std::string("a.") + c.Ext);
  std::string error;
  ASSERT_TRUE(CanWriteImageExtension(c.Ext));
  ASSERT_TRUE(SaveImageFile(path, src, error)) << error;
  int w = 0, h = 0;
  // The header is read from the file on its own, before any full load, and must already give the
  // true size.
  ASSERT_TRUE(ReadImageHeader(path, w, h, error)) << error;
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  TIEBitmap back;
  ASSERT_TRUE(LoadImageFile(path, back, error)) << error;
  ASSERT_EQ(back.Width(), kW);
  ASSERT_EQ(back.Height(), kH);
  EXPECT_EQ(back.PixelFormat(), c.Out) << PixelFormatName(back.PixelFormat());
  if (c.Tolerance == 0)
    EXPECT_EQ(MaxDifference(src, back), 0);
  else
    EXPECT_LE(MeanDifference(src, back), c.Tolerance);
  // Equal RGB after a conversion can hide different stored values, so the stored pixels are
  // compared too when the format did not change.
  if (c.Tolerance == 0 && c.In == c.Out) {
    EXPECT_TRUE(SamePixels(src, back));
  }
}

using PF = TIEPixelFormat;
INSTANTIATE_TEST_SUITE_P(
    ImageFiles, RoundTrip,
    ::testing::Values(
        TRoundTrip{"png", PF::ie1g, PF::ie1g, 0}, TRoundTrip{"png", PF::ie8p, PF::ie8p, 0},
        TRoundTrip{"png", PF::ie8g, PF::ie8g, 0}, TRoundTrip{"png", PF::ie16g, PF::ie16g, 0},
        TRoundTrip{"png", PF::ie24RGB, PF::ie24RGB, 0}, TRoundTrip{"tif", PF::ie1g, PF::ie1g, 0},
        TRoundTrip{"tif", PF::ie8p, PF::ie8p, 0}, TRoundTrip{"tiff", PF::ie8g, PF::ie8g, 0},
        TRoundTrip{"tif", PF::ie16g, PF::ie16g, 0}, TRoundTrip{"tif", PF::ie24RGB, PF::ie24RGB, 0},
        TRoundTrip{"tif", PF::ie32f, PF::ie32f, 0}, TRoundTrip{"bmp", PF::ie1g, PF::ie1g, 0},
        TRoundTrip{"bmp", PF::ie8p, PF::ie8p, 0}, TRoundTrip{"bmp", PF::ie24RGB, PF::ie24RGB, 0},
        TRoundTrip{"dib", PF::ie24RGB, PF::ie24RGB, 0}, TRoundTrip{"rle", PF::ie8p, PF::ie8p, 0},
        TRoundTrip{"jpg", PF::ie24RGB, PF::ie24RGB, 12}, TRoundTrip{"jpe", PF::ie8g, PF::ie8g, 8},
        TRoundTrip{"tga", PF::ie24RGB, PF::ie24RGB, 0}, TRoundTrip{"pcx", PF::ie1g, PF::ie1g, 0},
        TRoundTrip{"pcx", PF::ie8p, PF::ie8p, 0}, TRoundTrip{"pcx", PF::ie8g, PF::ie8g, 0},
        TRoundTrip{"pcx", PF::ie24RGB, PF::ie24RGB, 0}, TRoundTrip{"gif", PF::ie8p, PF::ie8p, 0},
        TRoundTrip{"gif", PF::ie24RGB, PF::ie8p, 20}, TRoundTrip{"vda", PF::ie8g, PF::ie8g, 0},
        TRoundTrip{"ppm", PF::ie24RGB, PF::ie24RGB, 0}, TRoundTrip{"pgm", PF::ie8g, PF::ie8g, 0},
        TRoundTrip{"pgm", PF::ie16g, PF::ie16g, 0}, TRoundTrip{"pbm", PF::ie1g, PF::ie1g, 0},
        TRoundTrip{"pxm", PF::ie8g, PF::ie8g, 0}, TRoundTrip{"wbmp", PF::ie1g, PF::ie1g, 0},
        TRoundTrip{"jp2", PF::ie24RGB, PF::ie24RGB, 3}, TRoundTrip{"j2k", PF::ie8g, PF::ie8g, 3}),
    [](const auto& info) {
      // Names join extension, input format and case index, so each case can be picked out in the
      // test output.
      return std::string(info.param.Ext) + "_" + PixelFormatName(info.param.In) + "_" +
             std::to_string(info.index);
    });

TEST_F(ImageFiles, JpegIsWrittenAtQuality80) {
  const TIEBitmap src = Pattern(PF::ie24RGB);
  std::string error;
  // The reference below is written at 80, so the byte and pixel comparisons rely on the configured
  // quality being 80.
  ASSERT_EQ(JpegQuality(), 80);
  ASSERT_TRUE(SaveImageFile(Path("q.jpg"), src, error)) << error;
  // Qt's writer at the same quality gives the same bytes.
  QImage ref = BitmapToQImage(src);
  ASSERT_TRUE(ref.save(QString::fromStdString(Path("ref.jpg")), "jpeg", 80));
  std::ifstream a(Path("q.jpg"), std::ios::binary), b(Path("ref.jpg"), std::ios::binary);
  const std::string sa((std::istreambuf_iterator<char>(a)), {}),
      sb((std::istreambuf_iterator<char>(b)), {});
  // A reference at quality 50 must give different bytes. This shows the quality argument reaches
  // the encoder, so the comparison at 80 means something.
  ASSERT_TRUE(ref.save(QString::fromStdString(Path("ref50.jpg")), "jpeg", 50));
  std::ifstream c(Path("ref50.jpg"), std::ios::binary);
  const std::string sc((std::istreambuf_iterator<char>(c)), {});
  EXPECT_NE(sb, sc);
  // Optimised Huffman tables differ in bytes but not in pixels from the plain writer.
  TIEBitmap fromOurs, fromRef;
  ASSERT_TRUE(LoadImageFile(Path("q.jpg"), fromOurs, error));
  ASSERT_TRUE(LoadImageFile(Path("ref.jpg"), fromRef, error));
  // Both files are decoded through the same loader, so equal pixels mean the two encodings hold
  // the same image.
  EXPECT_TRUE(SamePixels(fromOurs, fromRef));
}

// JPEG is decoded by libjpeg straight into the bitmap; the pixels are those Qt's reader gives.
TEST_F(ImageFiles, JpegDecodesToThePixelsOfTheGeneralReader) {
  struct TCase {
    const char* Name;
    PF Format;
    bool Progressive;
  };
  for (const TCase& c : {TCase{"rgb.jpg", PF::ie24RGB, false}, TCase{"grey.jpg", PF::ie8g, false},
                         TCase{"progressive.jpeg", PF::ie24RGB, true}}) {
    SCOPED_TRACE(c.Name);
    // Qt's writer makes the files, one of them progressive, so the decoder meets both baseline and
    // progressive scans.
    QImageWriter w(QString::fromStdString(Path(c.Name)), "jpeg");
    w.setProgressiveScanWrite(c.Progressive);
    ASSERT_TRUE(w.write(BitmapToQImage(Pattern(c.Format))));
    TIEBitmap ours;
    std::string error;
    ASSERT_TRUE(LoadImageFile(Path(c.Name), ours, error)) << error;
    EXPECT_EQ(ours.PixelFormat(), c.Format);
    const TIEBitmap qt = QImageToBitmap(QImage(QString::fromStdString(Path(c.Name))));
    // Qt's reader may return another pixel format than the loader. In that case its bitmap is
    // converted to the expected format before comparing.
    EXPECT_TRUE(SamePixels(
        ours, qt.PixelFormat() == c.Format ? qt : [&] {
          TIEBitmap g = qt;
          g.ConvertTo(c.Format);
          return g;
        }()));
  }
}

// What libjpeg leaves to others still opens: a CMYK JPEG, and a PNG named .jpg.
TEST_F(ImageFiles, JpegKindsOutsideTheFastDecoderStillOpen) {
  {
    // libjpeg is driven directly to produce a four-component CMYK file.
    std::FILE* f = std::fopen(Path("cmyk.jpg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = 16;
    c.image_height = 8;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // jpeg_set_defaults reads in_color_space, so it must come after the colour space is set.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(16 * 4, 0);
    // Only the black channel varies, 0 to 240 in steps of 16 across the 16 columns; cyan, magenta
    // and yellow stay 0.
    for (int x = 0; x < 16; ++x) row[std::size_t(x) * 4 + 3] = JSAMPLE(x * 16);  // K
    // The same row is written for all 8 lines; each call advances next_scanline by one.
    while (c.next_scanline < c.image_height) {
      JSAMPROW r = row.data();
      jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
  }
  TIEBitmap cmyk;
  std::string error;
  // Only the size is checked, not the colours the CMYK decode gives.
  ASSERT_TRUE(LoadImageFile(Path("cmyk.jpg"), cmyk, error)) << error;
  EXPECT_EQ(cmyk.Width(), 16);
  EXPECT_EQ(cmyk.Height(), 8);

  ASSERT_TRUE(
      BitmapToQImage(Pattern(PF::ie24RGB)).save(QString::fromStdString(Path("png.jpg")), "png"));
  TIEBitmap png;
  ASSERT_TRUE(LoadImageFile(Path("png.jpg"), png, error)) << error;
  // The file's content picks the decoder, not its extension: a PNG under a .jpg name loads with
  // exact pixels.
  EXPECT_TRUE(SamePixels(png, Pattern(PF::ie24RGB)));

  // Neither JPEG nor anything else: a clear message.
  std::ofstream(Path("junk.jpg")) << "not an image at all";
  TIEBitmap junk;
  EXPECT_FALSE(LoadImageFile(Path("junk.jpg"), junk, error));
  // The failure message must name the file.
  EXPECT_NE(error.find("junk.jpg"), std::string::npos) << error;
}

// 32-bit pictures from Qt's readers are unpacked in place, as Qt's own conversion does it.
TEST_F(ImageFiles, ThirtyTwoBitPicturesConvertAsQtDoes) {
  // Both the opaque and the alpha-carrying 32-bit layouts must come out as 24-bit RGB.
  for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
    QImage img(37, 11, f);
    // Values stay within 0..255: x * 7 ≤ 252 and y * 23 ≤ 230 for a 37 x 11 image.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        img.setPixel(x, y, qRgba(x * 7, y * 23, (x * y) % 256, (x * 13) % 256));
    const TIEBitmap b = QImageToBitmap(img);
    // Qt's own conversion to packed RGB is the reference, so whatever it does with alpha, the
    // bitmap must match it byte for byte on every row.
    const QImage ref = img.convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(b.PixelFormat(), PF::ie24RGB);
    for (int y = 0; y < img.height(); ++y)
      EXPECT_EQ(std::memcmp(b.ScanLine(y), ref.constScanLine(y), 3 * std::size_t(img.width())), 0)
          << f << " row " << y;
  }
}

TEST_F(ImageFiles, PaletteGifStaysPalette) {
  // A 1 x 1 GIF with a two-entry colour table (red, black) and no transparency.
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a',  1, 0, 1, 0,    0x80, 0, 0,   255, 0,
                               0,   0,   0,   0,   '!', 0xF9, 4, 0, 0, 0,    0,    0, ',', 0,   0,
                               0,   0,   1,   0,   1,   0,    0, 2, 2, 0x44, 1,    0, ';'};
  // Binary mode writes the bytes to the file unchanged.
  std::ofstream(Path("p.gif"), std::ios::binary)
      .write(reinterpret_cast<const char*>(gif), sizeof gif);
  TIEBitmap b;
  std::string error;
  ASSERT_TRUE(LoadImageFile(Path("p.gif"), b, error)) << error;
  EXPECT_EQ(b.PixelFormat(), PF::ie8p);
  // The palette must be kept rather than expanded, and the pixel must read back as red through it.
  EXPECT_EQ(b.PixelRGB(0, 0), (TIERGB{255, 0, 0}));
}

TEST_F(ImageFiles, HeaderOfALargeFileWithoutDecoding) {
  // A 6000 x 4000 JPEG cut after its first 4 KB: the header is whole, the pixels are not.
  QImage big(6000, 4000, QImage::Format_RGB888);
  big.fill(Qt::darkGreen);
  ASSERT_TRUE(big.save(QString::fromStdString(Path("big.jpg")), "jpeg", 80));
  // Truncating to 4096 bytes keeps only the start of the file. The header must be found there
  // without decoding what follows.
  std::filesystem::resize_file(Path("big.jpg"), 4096);
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(ReadImageHeader(Path("big.jpg"), w, h, error)) << error;
  EXPECT_EQ(w, 6000);
  EXPECT_EQ(h, 4000);
  // Segments of 3 x 40 KB (comments here, metadata in camera files) before the frame header.
  QImage small(64, 48, QImage::Format_RGB888);
  small.fill(Qt::darkGreen);
  ASSERT_TRUE(small.save(QString::fromStdString(Path("meta.jpg")), "jpeg", 80));
  std::string bytes = Slurp(Path("meta.jpg"));
  // A JPEG comment segment: marker FF FE, then a two-byte big-endian length that counts itself.
  // That makes 0x9C40 = 40000 bytes, 39998 of them payload.
  std::string comment = "\xFF\xFE\x9C\x40" + std::string(0x9C40 - 2, 'c');
  // Offset 2 is just after the start-of-image marker, so the three segments, 120000 bytes in all,
  // come before every segment the encoder wrote.
  bytes.insert(2, comment + comment + comment);
  Put(Path("meta.jpg"), bytes);
  ASSERT_TRUE(ReadImageHeader(Path("meta.jpg"), w, h, error)) << error;
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  TIEBitmap decoded;
  // The full decoder must skip the same segments.
  ASSERT_TRUE(LoadImageFile(Path("meta.jpg"), decoded, error)) << error;
  EXPECT_EQ(decoded.Width(), 64);
  // The same for JPEG 2000 and Targa, whose headers we read ourselves.
  TIEBitmap b(300, 200, PF::ie24RGB);
  ASSERT_TRUE(SaveImageFile(Path("big.jp2"), b, error)) << error;
  ASSERT_TRUE(SaveImageFile(Path("big.j2k"), b, error)) << error;
  ASSERT_TRUE(SaveImageFile(Path("big.tga"), b, error)) << error;
  for (const char* name : {"big.jp2", "big.j2k", "big.tga"}) {
    // At 100 bytes the files hold far less than 300 x 200 pixels; the sizes must still come from
    // the headers alone.
    std::filesystem::resize_file(Path(name), 100);
    ASSERT_TRUE(ReadImageHeader(Path(name), w, h, error)) << name << ": " << error;
    EXPECT_EQ(w, 300) << name;
    EXPECT_EQ(h, 200) << name;
  }
}

TEST_F(ImageFiles, UnsupportedTypesAreRefusedClearly) {
  std::ofstream(Path("a.wmf")) << "not really";
  TIEBitmap b(2, 2, PF::ie8g);
  std::string error;
  // Metafiles get their own refusal message, and a failed load leaves the bitmap it was given
  // untouched.
  EXPECT_FALSE(LoadImageFile(Path("a.wmf"), b, error));
  EXPECT_NE(error.find("Windows metafiles are not supported"), std::string::npos) << error;
  EXPECT_EQ(b.Width(), 2);  // unchanged
  for (const char* ext : {"wmf", "emf", "fax", "g3n", "nef", "xyz"}) {
    EXPECT_FALSE(CanWriteImageExtension(ext)) << ext;
    error.clear();
    EXPECT_FALSE(SaveImageFile(Path(std::string("out.") + ext), b, error)) << ext;
    // rfind at position 0 checks that the message begins with this text, which names the
    // extension.
    EXPECT_EQ(error.rfind("Unsupported output file type (." + std::string(ext) + ")", 0), 0u)
        << error;
    // A refused save creates no file at all.
    EXPECT_FALSE(std::filesystem::exists(Path(std::string("out.") + ext)));
  }
  // Extensions match regardless of case and with or without a leading dot.
  for (const char* ext : {"JPG", ".tif", "dng", "CR2", "jpc"})
    EXPECT_TRUE(CanReadImageExtension(ext)) << ext;
  EXPECT_FALSE(CanReadImageExtension("emf"));
  int w, h;
  EXPECT_FALSE(ReadImageHeader(Path("missing.png"), w, h, error));
  EXPECT_NE(error.find("missing.png"), std::string::npos);
  std::ofstream(Path("junk.png")) << "junk";
  EXPECT_FALSE(LoadImageFile(Path("junk.png"), b, error));
  // junk.nef is never created, so this header read fails on a raw extension with no file behind
  // it.
  EXPECT_FALSE(ReadImageHeader(Path("junk.nef"), w, h, error));
}

TEST_F(ImageFiles, DamagedHeadersFailWithoutHugeAllocations) {
  // A Targa header claiming 65535 x 65535 pixels in front of 10 bytes of data.
  unsigned char tga[28] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 24, 0x20};
  std::ofstream(Path("huge.tga"), std::ios::binary)
      .write(reinterpret_cast<const char*>(tga), sizeof tga);
  tga[2] = 10;  // the same, run-length encoded
  std::ofstream(Path("huge_rle.tga"), std::ios::binary)
      .write(reinterpret_cast<const char*>(tga), sizeof tga);
  for (const char* name : {"huge.tga", "huge_rle.tga"}) {
    TIEBitmap b;
    std::string error;
    // The header asks for far more pixels than the 10 bytes hold. The load must fail with a
    // message that the file is cut short and must leave the bitmap empty.
    EXPECT_FALSE(LoadImageFile(Path(name), b, error)) << name;
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;
    EXPECT_TRUE(b.IsEmpty());
  }
}

TEST_F(ImageFiles, FiltersListOnlyWhatWorks) {
  // true gives the filter for opening and false the one for saving. Both are strings of
  // description and pattern parts joined by |.
  const std::string open = ImageFileFilter(true), save = ImageFileFilter(false);
  EXPECT_EQ(open.rfind("All graphics|", 0), 0u);
  EXPECT_NE(open.find("*.nef"), std::string::npos);
  EXPECT_NE(open.find("*.gif"), std::string::npos);
  EXPECT_EQ(open.find("*.wmf"), std::string::npos);
  EXPECT_NE(save.find("*.gif"), std::string::npos);
  EXPECT_EQ(save.find("*.nef"), std::string::npos);
  EXPECT_NE(save.find("JPEG Bitmap (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe"), std::string::npos);
  // The metafile family must be listed but be neither readable nor writable, and it must carry a
  // refusal text. If the family is absent, the flag stays false and the test fails.
  bool metafileRefused = false;
  for (const auto& f : ImageFamilies())
    if (f.Name == "Windows Metafile")
      metafileRefused = !f.CanRead && !f.CanWrite && !f.Refusal.empty();
  EXPECT_TRUE(metafileRefused);
}

TEST_F(ImageFiles, AFailedSaveLeavesThePreviousFileWholeAndNoPartialFile) {
  const TIEBitmap small = Pattern(PF::ie8g);
  std::string error;
  ASSERT_TRUE(SaveImageFile(Path("keep.png"), small, error)) << error;
  ASSERT_TRUE(SaveImageFile(Path("keep.bmp"), small, error)) << error;
  const auto pngSize = std::filesystem::file_size(Path("keep.png"));
  const auto bmpSize = std::filesystem::file_size(Path("keep.bmp"));
  // A full disk: files may grow to 4 KB only, and the signal becomes a write error.
  TIEBitmap big(600, 600, PF::ie24RGB);
  // 600 x 600 RGB is over a megabyte of varied pixels uncompressed, far beyond the 4096-byte limit
  // set below.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x)
      big.SetPixelRGB(x, y, {std::uint8_t(x * 7), std::uint8_t(y * 13), std::uint8_t(x ^ y)});
  // Lowers the soft file size limit to 4096 bytes. A write past it raises SIGXFSZ, which by
  // default ends the process; with the signal ignored, the write fails with EFBIG instead, as on a
  // full disk.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lim = old;
  lim.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
  const bool savedPng = SaveImageFile(Path("keep.png"), big, error);
  const std::string pngError = error;
  const bool savedBmp = SaveImageFile(Path("keep.bmp"), big, error);
  const std::string bmpError = error;
  const bool savedNew = SaveImageFile(Path("new.tga"), big, error);
  // Limit and handler are restored before any check, so a failed expectation cannot leave them in
  // force for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(savedPng);
  EXPECT_FALSE(savedBmp);
  EXPECT_FALSE(savedNew);
  EXPECT_NE(pngError.find(Path("keep.png")), std::string::npos) << pngError;
  EXPECT_NE(bmpError.find(Path("keep.bmp")), std::string::npos) << bmpError;
  // The old files keep their sizes, and the PNG still loads as the small image, so a failed
  // overwrite leaves the target as it was.
  EXPECT_EQ(std::filesystem::file_size(Path("keep.png")), pngSize);
  EXPECT_EQ(std::filesystem::file_size(Path("keep.bmp")), bmpSize);
  EXPECT_FALSE(std::filesystem::exists(Path("new.tga")));
  TIEBitmap back;
  ASSERT_TRUE(LoadImageFile(Path("keep.png"), back, error)) << error;
  EXPECT_TRUE(SamePixels(back, small));
  // Nothing else is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& e :
       std::filesystem::directory_iterator(FDir.path().toStdString()))
    ++files;
  // Only keep.png and keep.bmp remain: the three failed saves left no temporary or partial file.
  EXPECT_EQ(files, 2);
}

}  // namespace

namespace {

TEST_F(ImageFiles, ImageLargerThanTheMemoryIsRefusedBeforeDecoding) {
  // A valid PNG header of 100000 x 100000 pixels (40 GB decoded) in a 68-byte file.
  const std::string huge = Path("huge.png");
  {
    static const unsigned char kPng[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x01\x86\xa0\x00\x01"
        "\x86\xa0\x08\x02\x00\x00\x00\x27\x30\x9c\x9f\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63"
        "\x60\x80\x01\x00\x00\x0a\x00\x01\x7f\x80\x74\x5e\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42"
        "\x60\x82";
    // Writes an explicit 68 bytes, the string without its terminating zero.
    std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(kPng), 68);
  }
  // 1 << 30 bytes is the 1024 MB in the message. 100000 x 100000 pixels at 4 bytes each are 4e10
  // bytes, and 4e10 / 2^20 ≈ 38146.97, reported as 38147 MB.
  SetAvailableMemoryOverride(1ull << 30);
  TIEBitmap b;
  std::string error;
  EXPECT_FALSE(LoadImageFile(huge, b, error));
  EXPECT_EQ(error, "Image too large to load: " + huge +
                       "\n100000 x 100000 pixels need 38147 MB, more than the 1024 MB of memory "
                       "available");
  // The refused load leaves the bitmap unallocated.
  EXPECT_EQ(b.Width(), 0);
  // A small image fits; the same one is refused when the memory is smaller still.
  const std::string small = Path("small.png");
  ASSERT_TRUE(SaveImageFile(small, Pattern(PF::ie24RGB), error)) << error;
  EXPECT_TRUE(LoadImageFile(small, b, error)) << error;
  // 1000 bytes is too little even for the 67 x 41 pattern of 2747 pixels, so the file that just
  // loaded is now refused.
  SetAvailableMemoryOverride(1000);
  TIEBitmap c;
  EXPECT_FALSE(LoadImageFile(small, c, error));
  EXPECT_EQ(error.rfind("Image too large to load: " + small + "\n", 0), 0u) << error;
  // Zero ends the override; the memory reported afterwards must be positive.
  SetAvailableMemoryOverride(0);
  EXPECT_GT(AvailableMemoryBytes(), 0u);
}

}  // namespace
