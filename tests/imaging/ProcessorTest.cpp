/*
 * Exercises TImageProcessor edits on TIEBitmap images: grey conversion, negative, flips, crop, a
 * threshold down to one bit per pixel, and pen painting, with exact pixel values checked for each
 * pixel format. Each test builds a bitmap, binds a processor to it and runs an edit, then reads
 * the bitmap itself, because the edits change it in place. The undo tests call save, restore and
 * clear in the same order as the program does. They also check the limit of nine steps, the byte
 * budget and how much history band-wise steps hold.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "imaging/ImageProcessor.h"

namespace {

// 3 x 2 colour image with distinct pixels.
TIEBitmap Sample() {
  // Pixel (x, y) sits on row y, so the top row holds pure red, green and blue, and the bottom row
  // holds a dark colour, mid grey and white.
  TIEBitmap b(3, 2, TIEPixelFormat::ie24RGB);
  b.SetPixelRGB(0, 0, {255, 0, 0});
  b.SetPixelRGB(1, 0, {0, 255, 0});
  b.SetPixelRGB(2, 0, {0, 0, 255});
  b.SetPixelRGB(0, 1, {10, 20, 30});
  b.SetPixelRGB(1, 1, {100, 100, 100});
  b.SetPixelRGB(2, 1, {255, 255, 255});
  return b;
}

// Pixels no compressor can shrink (a fixed xorshift sequence).
TIEBitmap Noise(int w, int h) {
  TIEBitmap b(w, h, TIEPixelFormat::ie24RGB);
  std::uint32_t v = 2463534242u;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b.WritableScanLine(y);
    for (int x = 0; x < 3 * w; ++x) {
      // One xorshift step per byte. The top byte of the state is stored, so every run gets the
      // same noise.
      v ^= v << 13, v ^= v >> 17, v ^= v << 5;
      row[x] = static_cast<std::uint8_t>(v >> 24);
    }
  }
  return b;
}

}  // namespace

TEST(Processor, GreyKeepsColourFormatWithEqualChannels) {
  TIEBitmap b = Sample();
  TImageProcessor p(b);
  p.ConvertToGray();
  EXPECT_EQ(b.PixelFormat(), TIEPixelFormat::ie24RGB);
  // The expected greys match 255 times 0.299, 0.587 and 0.114, rounded: 76.2 gives 76, 149.7 gives
  // 150 and 29.07 gives 29. The format stays 24-bit, with all three channels set to that grey.
  EXPECT_EQ(b.PixelRGB(0, 0), (TIERGB{76, 76, 76}));
  EXPECT_EQ(b.PixelRGB(1, 0), (TIERGB{150, 150, 150}));
  EXPECT_EQ(b.PixelRGB(2, 0), (TIERGB{29, 29, 29}));
  EXPECT_EQ(p.UndoCount(), 1);
  // Index 0 is the newest undo step, and the edit gives it its caption.
  EXPECT_EQ(p.UndoCaptions(0), "Convert to gray");
}

TEST(Processor, NegativePerFormat) {
  TIEBitmap b = Sample();
  TImageProcessor p(b);
  p.Negative();
  // Each channel becomes 255 minus itself: 10, 20, 30 turn into 245, 235, 225.
  EXPECT_EQ(b.PixelRGB(0, 1), (TIERGB{245, 235, 225}));
  TIEBitmap g(9, 1, TIEPixelFormat::ie1g);
  TImageProcessor pg(g);
  pg.Negative();
  // Pixel 8 of a 9-wide one-bit row lies in the second byte. It starts black, so this checks that
  // the bits past the first byte are inverted too.
  EXPECT_EQ(g.PixelRGB(8, 0).r, 255);
  TIEBitmap g16(1, 1, TIEPixelFormat::ie16g);
  TImageProcessor p16(g16);
  p16.Negative();
  std::uint16_t v;
  // The sample is copied out with memcpy so that the row pointer need not be 16-bit aligned. Zero
  // inverts to 65535.
  std::memcpy(&v, g16.ScanLine(0), 2);
  EXPECT_EQ(v, 65535);
}

TEST(Processor, FlipsPerFormat) {
  TIEBitmap b = Sample();
  TImageProcessor p(b);
  p.Flip(TFlipDirection::fdHorizontal);
  EXPECT_EQ(b.PixelRGB(0, 0), (TIERGB{0, 0, 255}));
  EXPECT_EQ(b.PixelRGB(2, 1), (TIERGB{10, 20, 30}));
  p.Flip(TFlipDirection::fdVertical);
  // A horizontal flip followed by a vertical one turns the image half a turn, so (0,0) now holds
  // what was at (2,1), which is white.
  EXPECT_EQ(b.PixelRGB(0, 0), (TIERGB{255, 255, 255}));
  EXPECT_EQ(b.PixelRGB(2, 1), (TIERGB{255, 0, 0}));
  TIEBitmap g(11, 1, TIEPixelFormat::ie1g);
  g.SetPixelRGB(0, 0, {255, 255, 255});
  TImageProcessor pg(g);
  pg.Flip(TFlipDirection::fdHorizontal);
  // At width 11 the bits cross into a second byte, so bit 0 has to land on pixel 10, three bits
  // into that second byte.
  EXPECT_EQ(g.PixelRGB(10, 0).r, 255);
  EXPECT_EQ(g.PixelRGB(0, 0).r, 0);
}

TEST(Processor, CropToSelection) {
  TIEBitmap b = Sample();
  TImageProcessor p(b);
  // The rectangle is left, top, right, bottom, with right and bottom exclusive: 3 - 1 gives a
  // width of 2. Old column 1 becomes column 0.
  EXPECT_TRUE(p.Crop({1, 0, 3, 2}));
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.PixelRGB(0, 0), (TIERGB{0, 255, 0}));
  EXPECT_FALSE(p.Crop({5, 5, 9, 9}));  // outside: refused, image kept
  EXPECT_EQ(b.Width(), 2);
  // The refused crop adds no step, so only the first crop's step is counted.
  EXPECT_EQ(p.UndoCount(), 1);
}

TEST(Processor, ThresholdGivesTwoTones) {
  TIEBitmap b(4, 1, TIEPixelFormat::ie8g);
  const std::uint8_t vals[] = {0, 99, 100, 255};
  std::memcpy(b.WritableScanLine(0), vals, 4);
  TImageProcessor p(b);
  p.ConvertToBWThreshold(100);
  ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie1g);
  EXPECT_EQ(b.PixelRGB(0, 0).r, 0);
  EXPECT_EQ(b.PixelRGB(1, 0).r, 0);
  // The rule for grey is that a value at or above the threshold turns white, so 99 goes black and
  // 100 goes white.
  EXPECT_EQ(b.PixelRGB(2, 0).r, 255);  // equal to the threshold: white
  EXPECT_EQ(b.PixelRGB(3, 0).r, 255);
  // Colour: the sum against three times the threshold.
  TIEBitmap c(1, 1, TIEPixelFormat::ie24RGB);
  c.SetPixelRGB(0, 0, {100, 100, 99});
  TImageProcessor pc(c);
  pc.ConvertToBWThreshold(100);
  // 100 + 100 + 99 = 299 is below 3 × 100 = 300, so the pixel turns black even though two channels
  // equal the threshold.
  EXPECT_EQ(c.PixelRGB(0, 0).r, 0);
  // Undo brings the grey image back exactly.
  ASSERT_TRUE(p.Undo());
  EXPECT_EQ(b.PixelFormat(), TIEPixelFormat::ie8g);
  EXPECT_EQ(b.ScanLine(0)[1], 99);
}

TEST(Processor, ThresholdScales16BitSamplesToTheEightBitThreshold) {
  TIEBitmap b(4, 1, TIEPixelFormat::ie16g);
  // 99 and 100 as the view shows them (the high byte), and the ends.
  const std::uint16_t vals[] = {0, 99 * 256 + 255, 100 * 256, 65535};
  std::memcpy(b.WritableScanLine(0), vals, sizeof vals);
  TImageProcessor p(b);
  p.ConvertToBWThreshold(100);
  ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie1g);
  EXPECT_EQ(b.PixelRGB(0, 0).r, 0);
  EXPECT_EQ(b.PixelRGB(1, 0).r, 0);
  EXPECT_EQ(b.PixelRGB(2, 0).r, 255);
  EXPECT_EQ(b.PixelRGB(3, 0).r, 255);
}

TEST(Processor, ThresholdOfFloatSamplesClampsNaNAndInfinities) {
  TIEBitmap b(6, 1, TIEPixelFormat::ie32f);
  // Float samples run from 0 to 1 and are scaled by 255. The values out of range and NaN still
  // have to give a fixed result.
  const float vals[] = {std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(),
                        1e30f,
                        0.39f,  // 99.45: below 100
                        0.40f};
  std::memcpy(b.WritableScanLine(0), vals, sizeof vals);
  TImageProcessor p(b);
  p.ConvertToBWThreshold(100);
  ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie1g);
  EXPECT_EQ(b.PixelRGB(0, 0).r, 0);    // NaN: black
  EXPECT_EQ(b.PixelRGB(1, 0).r, 255);  // +inf: white
  EXPECT_EQ(b.PixelRGB(2, 0).r, 0);    // -inf: black
  EXPECT_EQ(b.PixelRGB(3, 0).r, 255);  // far beyond white
  EXPECT_EQ(b.PixelRGB(4, 0).r, 0);
  // 0.40 × 255 = 102, which is at or above 100.
  EXPECT_EQ(b.PixelRGB(5, 0).r, 255);
}

TEST(Processor, PaintPenMarker) {
  TIEBitmap b(9, 9, TIEPixelFormat::ie24RGB);
  TImageProcessor p(b);
  TIERect changed;
  p.SetOnChange([&](const TIERect& r) { changed = r; });
  // The arguments are centre x, centre y, size and colour, with an optional opacity after them.
  // Size 1 marks only the centre pixel, and the change callback gets a rectangle one pixel wide,
  // with exclusive right and bottom.
  p.PaintPenMarker(4, 4, 1, IERGB(255, 0, 0));
  EXPECT_EQ(b.PixelRGB(4, 4), (TIERGB{255, 0, 0}));
  EXPECT_EQ(b.PixelRGB(5, 4), (TIERGB{0, 0, 0}));
  EXPECT_EQ(changed, (TIERect{4, 4, 5, 5}));
  p.PaintPenMarker(4, 4, 5, IERGB(0, 0, 255), 128);
  // At opacity 128 over black, the blue channel blends to 128. (6,4) is two pixels from the centre
  // and lies inside the size-5 disc, while the diagonal (6,6) lies outside it.
  EXPECT_EQ(b.PixelRGB(6, 4), (TIERGB{0, 0, 128}));
  EXPECT_EQ(b.PixelRGB(6, 6), (TIERGB{0, 0, 0}));  // outside the disc
  // The earlier red, 255, keeps (255 − 128)/255 of its weight, which gives 127, and blue blends in
  // as 128.
  EXPECT_EQ(b.PixelRGB(4, 4), (TIERGB{127, 0, 128}));
  EXPECT_EQ(p.UndoCount(), 0);  // the stroke saves its own step
  // Grey images become colour for painting.
  TIEBitmap g(3, 3, TIEPixelFormat::ie8g);
  TImageProcessor pg(g);
  pg.PaintPenMarker(1, 1, 1, IERGB(0, 255, 0));
  EXPECT_EQ(g.PixelFormat(), TIEPixelFormat::ie24RGB);
  EXPECT_EQ(g.PixelRGB(1, 1), (TIERGB{0, 255, 0}));
  // This call has no assertion after it: it has to return without changing or reading anything off
  // the image.
  pg.PaintPenMarker(-50, -50, 3, IERGB(0, 255, 0));  // off the image: nothing
}

TEST(Processor, UndoRedoOrderAndCaptions) {
  TIEBitmap b(5, 5, TIEPixelFormat::ie24RGB);
  TImageProcessor p(b);
  // Two paint strokes as the program makes them.
  p.SaveUndoCaptioned("Paint");
  p.PaintPenMarker(1, 1, 1, IERGB(255, 255, 255));
  const TIEBitmap afterFirst = b;
  p.SaveUndoCaptioned("Paint");
  p.PaintPenMarker(3, 3, 1, IERGB(255, 255, 255));
  const TIEBitmap afterSecond = b;
  ASSERT_EQ(p.UndoCount(), 2);
  // Undo: push current on redo, restore newest undo, drop it.
  const std::string c = p.UndoCaptions(0);
  p.SaveRedoCaptioned(c);
  // Undo restores the newest undo step but leaves it in the list. ClearUndo then removes it, which
  // brings the count from 2 down to 1.
  ASSERT_TRUE(p.Undo());
  p.ClearUndo();
  EXPECT_TRUE(SamePixels(b, afterFirst));
  EXPECT_EQ(p.UndoCount(), 1);
  EXPECT_EQ(p.RedoCount(), 1);
  EXPECT_EQ(p.RedoCaptions(0), "Paint");
  // Redo mirrors it.
  p.SaveUndoCaptioned(p.RedoCaptions(0));
  ASSERT_TRUE(p.Redo());
  p.ClearRedo();
  EXPECT_TRUE(SamePixels(b, afterSecond));
  EXPECT_EQ(p.RedoCount(), 0);
  EXPECT_EQ(p.UndoCount(), 2);
  // With the redo list empty, Redo returns false, and asking for a caption beyond the list gives
  // an empty string.
  EXPECT_FALSE(p.Redo());
  EXPECT_EQ(p.RedoCaptions(0), "");
  p.ClearAllUndo();
  EXPECT_FALSE(p.Undo());
}

TEST(Processor, UndoLimitKeepsTheNewestNine) {
  TIEBitmap b(2, 2, TIEPixelFormat::ie8g);
  TImageProcessor p(b);
  // Nine is the default limit on undo steps.
  ASSERT_EQ(p.UndoLimit(), 9);
  for (int i = 0; i < 12; ++i) {
    b.WritableScanLine(0)[0] = static_cast<std::uint8_t>(i);
    // Each step keeps the pixel byte as it was written just before the save, so step i holds the
    // value i.
    p.SaveUndoCaptioned("step " + std::to_string(i));
  }
  EXPECT_EQ(p.UndoCount(), 9);
  EXPECT_EQ(p.UndoCaptions(0), "step 11");
  EXPECT_EQ(p.UndoCaptions(8), "step 3");
  // Index 9 is past the nine steps kept, so it gives an empty caption.
  EXPECT_EQ(p.UndoCaptions(9), "");
  // Walking back restores each step exactly.
  for (int i = 11; i >= 3; --i) {
    ASSERT_TRUE(p.Undo());
    EXPECT_EQ(b.ScanLine(0)[0], i);
    p.ClearUndo();
  }
  EXPECT_EQ(p.UndoCount(), 0);
}

TEST(Processor, SmallStrokesOnALargeImageHoldLittleHistory) {
  // 8000 × 2000 × 3 bytes comes to 48,000,000.
  TIEBitmap b(8000, 2000, TIEPixelFormat::ie24RGB);  // 48 MB
  TImageProcessor p(b);
  for (int i = 0; i < 9; ++i) {
    p.SaveUndoCaptioned("Paint");
    p.PaintPenMarker(100 + 50 * i, 1000, 5, IERGB(255, 0, 0));
  }
  EXPECT_EQ(p.UndoCount(), 9);
  // Each stroke copies at most the two bands it touches, a small part of the image.
  EXPECT_LE(p.HistoryBytes(), 9 * 2 * b.RowStride() * b.BandRows());
  EXPECT_LT(p.HistoryBytes(), b.ByteSize() / 8);
  // No ClearUndo comes before this Undo. It restores the step saved before stroke 8, at x = 500,
  // so stroke 7 at x = 450 is still painted.
  ASSERT_TRUE(p.Undo());  // the step before the last stroke
  EXPECT_EQ(b.PixelRGB(500, 1000), (TIERGB{0, 0, 0}));
  EXPECT_EQ(b.PixelRGB(450, 1000), (TIERGB{255, 0, 0}));
}

TEST(Processor, HistoryBudgetDropsTheOldestWholeImageSteps) {
  // Noise: the history cannot pack it, so each step keeps a whole image.
  TIEBitmap b = Noise(1000, 1000);  // 3 MB
  const TIEBitmap original = b;
  TImageProcessor p(b);
  // 7 × 1024 × 1024 = 7,340,032 bytes. Two 3,000,000-byte steps fit, and a third would go over.
  p.SetHistoryBudget(std::size_t(7) * 1024 * 1024);
  for (int i = 0; i < 5; ++i) p.Negative();
  // The image before each negative differs from the one after it, so each entry costs 3 MB.
  EXPECT_EQ(p.UndoCount(), 2);
  EXPECT_LE(p.HistoryBytes(), p.HistoryBudget());
  ASSERT_TRUE(p.Undo());
  // An even number of negatives, four, gives back the original image.
  EXPECT_TRUE(SamePixels(b, original));  // before the fifth negative: four negatives back
  // A tiny budget still keeps the newest step.
  p.SetHistoryBudget(1);
  // When the budget is lowered, older steps are dropped at once, but the newest one is kept even
  // though it goes over the budget.
  EXPECT_EQ(p.UndoCount(), 1);
}

TEST(Processor, GreyOfEveryColourIsItsLuminance) {
  // All 2^24 colours, one per pixel.
  TIEBitmap b(4096, 4096, TIEPixelFormat::ie24RGB);
  for (int y = 0; y < 4096; ++y) {
    std::uint8_t* row = b.WritableScanLine(y);
    for (int x = 0; x < 4096; ++x) {
      // c = y × 4096 + x counts through all 2^24 colours. Red takes the high byte, green the
      // middle byte and blue the low byte.
      const std::uint32_t c = std::uint32_t(y) * 4096 + std::uint32_t(x);
      row[3 * x] = std::uint8_t(c >> 16), row[3 * x + 1] = std::uint8_t(c >> 8);
      row[3 * x + 2] = std::uint8_t(c);
    }
  }
  TImageProcessor p(b);
  p.SetAutoUndo(false);
  p.ConvertToGray();
  long wrong = 0;
  for (int y = 0; y < 4096; ++y) {
    const std::uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < 4096; ++x) {
      const std::uint32_t c = std::uint32_t(y) * 4096 + std::uint32_t(x);
      const std::uint8_t want =
          LuminanceOf({std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
      wrong += row[3 * x] != want || row[3 * x + 1] != want || row[3 * x + 2] != want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Processor, ThresholdOfEveryPixelAgreesWithItsDefinition) {
  for (TIEPixelFormat f : {TIEPixelFormat::ie24RGB, TIEPixelFormat::ie8g}) {
    TIEBitmap b = Noise(37, 5);  // a width that leaves a part byte
    b.ConvertTo(f);
    const TIEBitmap before = b;
    TImageProcessor p(b);
    p.ConvertToBWThreshold(120);
    ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie1g);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 37; ++x) {
        const TIERGB c = before.PixelRGB(x, y);
        // A grey source has equal channels, so comparing r with 120 is enough. For colour, the sum
        // is compared with 3 × 120 = 360.
        const bool black = f == TIEPixelFormat::ie8g ? c.r < 120 : c.r + c.g + c.b < 360;
        EXPECT_EQ(b.PixelRGB(x, y).r, black ? 0 : 255) << x << ", " << y;
      }
    // The unused bits of the last byte stay clear.
    EXPECT_EQ(b.ScanLine(0)[4] & 0x07, 0);
  }
}

TEST(Processor, FlipReversesPixelsOfEveryWidth) {
  for (TIEPixelFormat f : {TIEPixelFormat::ie8g, TIEPixelFormat::ie16g, TIEPixelFormat::ie24RGB,
                           TIEPixelFormat::ie32f}) {
    TIEBitmap b = Noise(9, 2);
    b.ConvertTo(f);
    // Copy makes a separate image, so the flip of b cannot change the bytes compared against.
    const TIEBitmap before = b.Copy({0, 0, 9, 2});
    TImageProcessor p(b);
    p.Flip(TFlipDirection::fdHorizontal);
    // Bytes per pixel: 1, 2, 3 or 4 for the four formats tried. At width 9, pixel x has to match
    // old pixel 8 − x.
    const std::size_t px = std::size_t(BitsPerPixel(f) / 8);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 9; ++x)
        EXPECT_EQ(std::memcmp(b.ScanLine(y) + px * x, before.ScanLine(y) + px * (8 - x), px), 0)
            << PixelFormatName(f) << " " << x;
  }
}

// Large enough to be split over two threads: every row, on both sides of the split, is done
// once and the undo step keeps the image before.
TEST(Processor, LargeImageEditsCoverEveryRowOnce) {
  const TIEBitmap original = Noise(1100, 1000);
  struct TEdit {
    const char* Name;
    std::function<void(TImageProcessor&)> Run;
    std::function<bool(const TIEBitmap& after)> Right;
  };
  const TEdit edits[] = {
      {"negative", [](TImageProcessor& p) { p.Negative(); },
       [&](const TIEBitmap& a) {
         for (int y = 0; y < a.Height(); ++y)
           for (int i = 0; i < 3 * a.Width(); ++i)
             if (a.ScanLine(y)[i] != 255 - original.ScanLine(y)[i]) return false;
         return true;
       }},
      {"flip", [](TImageProcessor& p) { p.Flip(TFlipDirection::fdHorizontal); },
       [&](const TIEBitmap& a) {
         for (int y = 0; y < a.Height(); ++y)
           for (int x = 0; x < a.Width(); ++x)
             if (a.PixelRGB(x, y) != original.PixelRGB(a.Width() - 1 - x, y)) return false;
         return true;
       }},
      {"grey", [](TImageProcessor& p) { p.ConvertToGray(); },
       [&](const TIEBitmap& a) {
         for (int y = 0; y < a.Height(); ++y)
           for (int x = 0; x < a.Width(); ++x)
             if (a.PixelRGB(x, y).g != LuminanceOf(original.PixelRGB(x, y))) return false;
         return true;
       }},
      {"threshold", [](TImageProcessor& p) { p.ConvertToBWThreshold(128); },
       [&](const TIEBitmap& a) {
         for (int y = 0; y < a.Height(); ++y)
           for (int x = 0; x < a.Width(); ++x) {
             const TIERGB c = original.PixelRGB(x, y);
             // At threshold 128, a pixel is white exactly when r + g + b is at least 3 × 128 =
             // 384.
             if ((a.PixelRGB(x, y).r == 255) != (c.r + c.g + c.b >= 384)) return false;
           }
         return true;
       }},
  };
  for (const TEdit& e : edits) {
    // Each edit starts from a new copy of the same noise, so the checks and the undo comparison
    // all refer to the original.
    TIEBitmap b = original;
    TImageProcessor p(b);
    e.Run(p);
    EXPECT_TRUE(e.Right(b)) << e.Name;
    ASSERT_TRUE(p.Undo());
    EXPECT_TRUE(SamePixels(b, original)) << e.Name;
  }
}
