// Our own codecs on bytes in memory, without files or Qt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/ImageCodecs.h"

namespace {

TBytes BigEndian32(std::uint32_t v) {
  return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

void Append(TBytes& to, const TBytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

TBytes Chars(const std::string& s) {
  return TBytes(s.begin(), s.end());
}

TIEBitmap Colours() {
  TIEBitmap b(5, 3, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      b.SetPixelRGB(x, y, {std::uint8_t(40 * x), std::uint8_t(70 * y), std::uint8_t(x ^ y)});
  return b;
}

void ExpectSamePixels(const TIEBitmap& a, const TIEBitmap& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      EXPECT_EQ(a.PixelRGB(x, y), b.PixelRGB(x, y)) << x << "," << y;
}

}  // namespace

TEST(Codecs, CodeStreamBoxWithAWrappingLengthIsRefused) {
  // A box of 8 bytes, then a "jp2c" box whose 64-bit length runs past the end of memory:
  // i + length wraps round to a small number.
  TBytes jp2;
  Append(jp2, BigEndian32(8));
  Append(jp2, Chars("abcd"));
  Append(jp2, BigEndian32(1));
  Append(jp2, Chars("jp2c"));
  Append(jp2, BigEndian32(0xFFFFFFFFu));
  Append(jp2, BigEndian32(0xFFFFFFF8u));
  Append(jp2, TBytes(16, 0x11));
  TBytes cs;
  EXPECT_FALSE(ExtractCodeStream(jp2, cs));
  EXPECT_TRUE(cs.empty());
  // A code stream box shorter than its own header: the range to copy would run backwards.
  EXPECT_FALSE(ExtractCodeStream({0, 0, 0, 1, 'j', 'p', '2', 'c'}, cs));
  TBytes shortLong;
  Append(shortLong, BigEndian32(1));
  Append(shortLong, Chars("jp2c"));
  Append(shortLong, BigEndian32(0));
  Append(shortLong, BigEndian32(8));
  EXPECT_FALSE(ExtractCodeStream(shortLong, cs));
  EXPECT_TRUE(cs.empty());
  // A well-formed box still gives its contents.
  TBytes good;
  Append(good, BigEndian32(12));
  Append(good, Chars("jp2c"));
  Append(good, {1, 2, 3, 4});
  ASSERT_TRUE(ExtractCodeStream(good, cs));
  EXPECT_EQ(cs, (TBytes{1, 2, 3, 4}));
}

TEST(Codecs, NetpbmDepthWithEndlessDigitsDoesNotOverflow) {
  EXPECT_TRUE(NetpbmIsDeep(Chars("P5\n4 4\n65535\n")));
  EXPECT_FALSE(NetpbmIsDeep(Chars("P5 # grey\n4 4\n255\n")));
  // Far more digits than a long holds: a signed overflow before the digits were capped.
  EXPECT_TRUE(NetpbmIsDeep(Chars("P5\n4 4\n" + std::string(400, '9') + "\n")));
  EXPECT_FALSE(NetpbmIsDeep(Chars("P6\n4 4\n65535\n")));
}

TEST(Codecs, TargaAndPaintBrushRoundTripInMemory) {
  const TIEBitmap img = Colours();
  std::string error;
  const char* why = "";
  TBytes tga, pcx;
  ASSERT_TRUE(EncodeTarga(img, tga, error)) << error;
  TIEBitmap back;
  ASSERT_TRUE(DecodeTarga(tga, back, why)) << why;
  ExpectSamePixels(img, back);
  int w = 0, h = 0;
  ASSERT_TRUE(TargaSize(tga, w, h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);

  ASSERT_TRUE(EncodePcx(img, pcx, error)) << error;
  TIEBitmap back2;
  ASSERT_TRUE(DecodePcx(pcx, back2, why)) << why;
  ExpectSamePixels(img, back2);
  ASSERT_TRUE(PcxSize(pcx, w, h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
}

TEST(Codecs, CutShortFilesAreRefusedWithAReason) {
  std::string error;
  TBytes tga;
  ASSERT_TRUE(EncodeTarga(Colours(), tga, error));
  tga.resize(tga.size() - 26 - 1);  // the 26-byte footer and the last pixel byte
  TIEBitmap bmp;
  const char* why = "";
  EXPECT_FALSE(DecodeTarga(tga, bmp, why));
  EXPECT_STREQ(why, "the pixel data is cut short");
  EXPECT_TRUE(bmp.IsEmpty());
  EXPECT_FALSE(DecodePcx(TBytes(127, 0x0A), bmp, why));
  EXPECT_STREQ(why, "not a PaintBrush file");
}

namespace {

// A JPEG start: SOI, the segments given, then a baseline or progressive frame header.
// Made at its full size first: growing a two-byte vector trips a false bounds warning of
// GCC 12 in optimised builds.
TBytes JpegWith(const TBytes& before, std::uint8_t sof, int w, int h) {
  const TBytes frame{0xFF,
                     sof,
                     0x00,
                     0x11,
                     8,
                     std::uint8_t(h >> 8),
                     std::uint8_t(h),
                     std::uint8_t(w >> 8),
                     std::uint8_t(w),
                     3};
  TBytes b(2 + before.size() + frame.size());
  b[0] = 0xFF;
  b[1] = 0xD8;
  std::copy(before.begin(), before.end(), b.begin() + 2);
  std::copy(frame.begin(), frame.end(), b.begin() + 2 + std::ptrdiff_t(before.size()));
  return b;
}

TEST(Codecs, JpegSizeWalksTheSegmentsBeforeTheFrame) {
  TBytes exif{0xFF, 0xE1, 0xFF, 0xF0};  // an application segment of 65,520 bytes
  exif.resize(4 + 0xFFF0 - 2, 0xD8);
  const TBytes fill{0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x04, 0xFF, 0xD9};  // fill, comment of D9s
  struct TCase {
    const char* Name;
    TBytes Bytes;
    bool Found;
    int W, H;
  };
  const TCase cases[] = {
      {"baseline", JpegWith({}, 0xC0, 12000, 8400), true, 12000, 8400},
      {"progressive after a large segment", JpegWith(exif, 0xC2, 640, 480), true, 640, 480},
      {"fill bytes and a comment holding marker bytes", JpegWith(fill, 0xC1, 3, 65535), true, 3,
       65535},
      {"Huffman table is not a frame", JpegWith({0xFF, 0xC4, 0x00, 0x02}, 0xC0, 7, 9), true, 7, 9},
      {"zero height", JpegWith({}, 0xC0, 100, 0), false, 0, 0},
      {"scan before any frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08}, false, 0, 0},
      {"cut inside the frame header", TBytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 8, 1}, false, 0,
       0},
      {"segment length below its own size",
       {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0, 0},
       false,
       0,
       0},
      {"not a JPEG", Chars("GIF89a........"), false, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int w = 0, h = 0;
    EXPECT_EQ(JpegSize(c.Bytes, w, h), c.Found);
    if (c.Found) {
      EXPECT_EQ(w, c.W);
      EXPECT_EQ(h, c.H);
    }
  }
}

}  // namespace
