#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "imaging/BandPacker.h"
#include "imaging/ImageProcessor.h"

namespace {

// A photograph's kind of content: smooth shading with a little sensor noise.
TIEBitmap PhotoLike(int w, int h, TIEPixelFormat f = TIEPixelFormat::ie24RGB) {
  TIEBitmap b(w, h, TIEPixelFormat::ie24RGB);
  std::uint32_t v = 12345;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b.WritableScanLine(y);
    for (int x = 0; x < w; ++x) {
      v = v * 1664525u + 1013904223u;
      const int n = int(v >> 30);  // 0..3
      row[3 * x] = std::uint8_t((x * 200) / w + n);
      row[3 * x + 1] = std::uint8_t((y * 150) / h + 40 + n);
      row[3 * x + 2] = std::uint8_t(((x + y) * 100) / (w + h) + 90 + n);
    }
  }
  b.ConvertTo(f);
  return b;
}

std::vector<std::uint8_t> BandOf(const TIEBitmap& b) {
  std::vector<std::uint8_t> v;
  for (int y = 0; y < std::min(b.Height(), b.BandRows()); ++y)
    v.insert(v.end(), b.ScanLine(y), b.ScanLine(y) + b.RowStride());
  return v;
}

struct TBandCase {
  const char* Name;
  TIEPixelFormat Format;
  bool Noise;
  bool Shrinks;
};

void PrintTo(const TBandCase& c, std::ostream* os) {
  *os << c.Name;
}

const TBandCase kBandCases[] = {
    {"Colour", TIEPixelFormat::ie24RGB, false, true},
    {"Grey", TIEPixelFormat::ie8g, false, true},
    {"Grey16", TIEPixelFormat::ie16g, false, true},
    {"Float", TIEPixelFormat::ie32f, false, false},
    {"OneBit", TIEPixelFormat::ie1g, false, true},
    {"Palette", TIEPixelFormat::ie8p, false, true},
    {"Noise", TIEPixelFormat::ie24RGB, true, false},
};

class BandPacking : public ::testing::TestWithParam<TBandCase> {};

TEST_P(BandPacking, UnpacksToTheSameBytes) {
  const TBandCase& c = GetParam();
  TIEBitmap b = PhotoLike(301, 70, c.Format);  // odd width: rows end in padding
  if (c.Noise) {
    std::uint32_t v = 99;
    for (int y = 0; y < b.Height(); ++y)
      for (std::size_t i = 0; i < b.RowStride(); ++i)
        v ^= v << 13, v ^= v >> 17, v ^= v << 5, b.WritableScanLine(y)[i] = std::uint8_t(v);
  }
  const std::vector<std::uint8_t> raw = BandOf(b);
  const int px = std::max(1, BitsPerPixel(c.Format) / 8);
  const TPackedBand p = PackBand(raw, b.RowStride(), px);
  EXPECT_EQ(UnpackBand(p), raw);
  if (c.Shrinks) {
    EXPECT_TRUE(p.Compressed);
    EXPECT_LT(p.Bytes.size(), raw.size() / 2);
  }
  EXPECT_LE(p.Bytes.size(), raw.size());
}

INSTANTIATE_TEST_SUITE_P(Formats, BandPacking, ::testing::ValuesIn(kBandCases),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST(BandPackingErrors, DamagedBytesAreReportedNotReturned) {
  const TIEBitmap b = PhotoLike(200, 64);
  TPackedBand p = PackBand(BandOf(b), b.RowStride(), 3);
  ASSERT_TRUE(p.Compressed);
  TPackedBand cut = p;
  cut.Bytes.resize(cut.Bytes.size() / 2);
  EXPECT_THROW(UnpackBand(cut), std::runtime_error);
  TPackedBand longer = p;
  longer.RawSize += 1;
  EXPECT_THROW(UnpackBand(longer), std::runtime_error);
}

// Nine whole-image edits, each followed by its image, as the program's Undo walks them.
class UndoPacking : public ::testing::Test {
 protected:
  using TEdit = std::function<void(TImageProcessor&)>;
  const std::vector<TEdit> FEdits = {
      [](TImageProcessor& p) { p.Negative(); },
      [](TImageProcessor& p) { p.Flip(TFlipDirection::fdHorizontal); },
      [](TImageProcessor& p) { p.Flip(TFlipDirection::fdVertical); },
      [](TImageProcessor& p) { p.ConvertToGray(); },
      [](TImageProcessor& p) { p.Negative(); },
      [](TImageProcessor& p) {
        p.SaveUndoCaptioned("Paint");  // a stroke saves its own step
        p.PaintPenMarker(40, 40, 9, IERGB(255, 0, 0));
      },
      [](TImageProcessor& p) {
        p.Crop({10, 5, 900, 600});
      },
      [](TImageProcessor& p) { p.ConvertToBWThreshold(100); },
      [](TImageProcessor& p) { p.Negative(); },
  };
};

TEST_F(UndoPacking, NineWholeImageStepsCostFarLessThanNineImagesAndComeBackExactly) {
  TIEBitmap b = PhotoLike(1000, 700);
  TImageProcessor p(b);
  std::vector<TIEBitmap> states;  // deep copies: they must not keep the history's bands
  for (const TEdit& e : FEdits) {
    states.push_back(b.Copy({0, 0, b.Width(), b.Height()}));
    e(p);
  }
  ASSERT_EQ(p.UndoCount(), 9);
  const std::size_t image = PhotoLike(1000, 700).ByteSize();
  // Unpacked, the steps would hold about eight whole images.
  EXPECT_LT(p.HistoryBytes(), 8 * image / 3);
  const TIEBitmap last = b.Copy({0, 0, b.Width(), b.Height()});
  for (int i = 8; i >= 0; --i) {
    p.SaveRedoCaptioned(p.UndoCaptions(0));
    ASSERT_TRUE(p.Undo());
    p.ClearUndo();
    EXPECT_TRUE(SamePixels(b, states[std::size_t(i)])) << "undo to step " << i;
  }
  for (int i = 1; i <= 9; ++i) {
    p.SaveUndoCaptioned(p.RedoCaptions(0));
    ASSERT_TRUE(p.Redo());
    p.ClearRedo();
    EXPECT_TRUE(SamePixels(b, i < 9 ? states[std::size_t(i)] : last)) << "redo to step " << i;
  }
}

TEST_F(UndoPacking, ChangesWhileTheWorkerPacksStayOutOfTheSteps) {
  TIEBitmap b = PhotoLike(800, 600);
  TImageProcessor p(b);
  const TIEBitmap before = b.Copy({0, 0, 800, 600});
  p.Negative();  // the worker starts packing the image before it
  const TIEBitmap negative = b.Copy({0, 0, 800, 600});
  // Painted straight away, in bands the worker may be reading in the step.
  p.SaveUndoCaptioned("Paint");
  for (int i = 0; i < 50; ++i) p.PaintPenMarker(16 * i, 12 * i, 15, IERGB(0, 255, 0));
  const TIEBitmap painted = b.Copy({0, 0, 800, 600});
  ASSERT_TRUE(p.Undo());
  EXPECT_TRUE(SamePixels(b, negative));
  p.ClearUndo();
  ASSERT_TRUE(p.Undo());
  EXPECT_TRUE(SamePixels(b, before));
  EXPECT_FALSE(SamePixels(b, painted));
}

TEST_F(UndoPacking, AStepIsUnpackedUntilTheWorkerIsDone) {
  TIEBitmap b = PhotoLike(600, 400);
  TImageProcessor p(b);
  EXPECT_EQ(p.UnpackedHistoryBytes(), 0u);
  p.SaveUndoCaptioned("nothing changed yet");
  EXPECT_EQ(p.UnpackedHistoryBytes(), 0u);  // every band is the image's own
  p.Negative();
  // The worker's bands reach the steps when the processor next settles; until then the image
  // before counts in full.
  EXPECT_EQ(p.UnpackedHistoryBytes(), b.ByteSize());
  const std::size_t packed = p.HistoryBytes();
  EXPECT_EQ(p.UnpackedHistoryBytes(), 0u);
  EXPECT_LT(packed, b.ByteSize() / 2);
}

TEST_F(UndoPacking, WalkingBackThroughPackedStepsPacksNothingAgain) {
  TIEBitmap b = PhotoLike(600, 400);
  TImageProcessor p(b);
  for (int i = 0; i < 4; ++i) p.Negative();
  auto undo = [&p] {
    p.SaveRedoCaptioned(p.UndoCaptions(0));
    ASSERT_TRUE(p.Undo());
    p.ClearUndo();
  };
  p.HistoryBytes();  // every undo step packed
  undo();            // the newest image was never packed: its redo step needs the worker
  p.HistoryBytes();
  ASSERT_EQ(p.UnpackedHistoryBytes(), 0u);
  // The image on screen came out of a packed step: its redo step takes that packing along.
  undo();
  EXPECT_EQ(p.UnpackedHistoryBytes(), 0u);
  undo();
  EXPECT_EQ(p.UnpackedHistoryBytes(), 0u);
  // And forward again.
  p.SaveUndoCaptioned(p.RedoCaptions(0));
  ASSERT_TRUE(p.Redo());
  p.ClearRedo();
  EXPECT_EQ(p.UnpackedHistoryBytes(), 0u);
  EXPECT_EQ(p.UndoCount(), 2);
  EXPECT_EQ(p.RedoCount(), 2);
}

TEST_F(UndoPacking, AStepBroughtBackIsNotPackedTwice) {
  TIEBitmap b = PhotoLike(1000, 700);
  TImageProcessor p(b);
  p.Negative();
  p.Negative();
  const std::size_t packed = p.HistoryBytes();
  // Undo and its redo step as the program makes them, then a new edit: the undone image is
  // held once more (as the redo step), never twice.
  p.SaveRedoCaptioned(p.UndoCaptions(0));
  ASSERT_TRUE(p.Undo());
  p.ClearUndo();
  p.Flip(TFlipDirection::fdVertical);
  EXPECT_LE(p.HistoryBytes(), packed * 2);
  EXPECT_EQ(p.UndoCount(), 2);
  EXPECT_EQ(p.RedoCount(), 1);
}

}  // namespace
