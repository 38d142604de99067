// The profile window on its own: sampling a bitmap, the plot, saving, copying and the band width.

#include "digitize/ImageProfile.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include "gtest/gtest.h"
#include "imaging/IEBitmap.h"
#include "platform/Dialogs.h"

namespace {

class ImageProfile : public ::testing::Test {
 protected:
  // The saving test writes its files into this temporary directory, so a directory that could not
  // be made stops every test before it runs.
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
  // A grey bitmap whose pixel (x, y) is f(x, y).
  template <class F>
  void Fill(int w, int h, F f) {
    // The bitmap is 8-bit grey, so f's value becomes the pixel byte directly; the cast wraps any
    // value above 255.
    FBitmap.Allocate(w, h, TIEPixelFormat::ie8g);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        FBitmap.WritableScanLine(y)[x] = static_cast<std::uint8_t>(f(x, y));
  }
  // The window is given callbacks, not values: they return the fixture's current FBitmap and
  // FVertical whenever called, so a test may fill the bitmap after making the window.
  std::unique_ptr<TImageProfileF> Window(bool vertical) {
    FVertical = vertical;
    return std::make_unique<TImageProfileF>([this]() -> const TIEBitmap& { return FBitmap; },
                                            [this] { return FVertical; });
  }
  std::string Path(const std::string& name) const {
    return FDir.filePath(QString::fromStdString(name)).toStdString();
  }
  // A pixel counts as black when its grey level is below 128, half the 0..255 range.
  static bool Black(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

  TIEBitmap FBitmap;
  bool FVertical = true;
  QTemporaryDir FDir;
  TScriptedDialogsScope FDialogs;
};

TEST_F(ImageProfile, AVerticalProfileOfA300PixelHighImage) {
  // Rows 0..199 take their own row number and rows 200..299 start again at 0, so the brightest
  // sample is 199 and row 150 reads 150.
  Fill(50, 300, [](int, int y) { return y % 200; });
  auto w = Window(true);
  w->sample(7, 12);
  ASSERT_EQ(w->profile().size(), 300u);
  EXPECT_EQ(w->profile()[0], 0);
  EXPECT_EQ(w->profile()[150], 150);
  EXPECT_EQ(w->maxBright(), 199);
  const QImage plot = w->PlotImage();
  // Together with the uniform test, these sizes fit width = samples + 14 and height = brightest +
  // 11: 300 + 14 = 314 and 199 + 11 = 210 here, 20 + 14 = 34 and 128 + 11 = 139 there.
  EXPECT_EQ(plot.width(), 314);
  EXPECT_EQ(plot.height(), 199 + 11);
  EXPECT_EQ(w->ProfilePB->width(), 314);
  EXPECT_EQ(w->width(), 324);  // ten pixels wider than the plot
}

TEST_F(ImageProfile, AUniformGreyImageGivesTheDrawnPlot) {
  Fill(20, 30, [](int, int) { return 128; });
  // A horizontal profile takes one sample per column, hence 20 samples from a 20-wide image.
  auto w = Window(false);
  w->sample(3, 4);
  ASSERT_EQ(w->profile().size(), 20u);
  const QImage plot = w->PlotImage();
  ASSERT_EQ(plot.height(), 139);
  ASSERT_EQ(plot.width(), 34);
  // Column 3 and column 31 lie just inside the left and right axes, and only tick marks are black
  // there.
  int left = 0, right = 0;
  for (int y = 0; y < plot.height(); ++y) {
    left += Black(plot, 3, y);
    right += Black(plot, 20 + 11, y);
  }
  EXPECT_EQ(left, 13);  // levels 0, 10, ..., 120
  EXPECT_EQ(right, 13);
  // Every bar is 128 pixels long, from row 133 up.
  for (int i = 2; i <= 20; ++i) {
    int bar = 0;
    for (int y = 0; y < plot.height(); ++y) bar += Black(plot, i + 6, y);
    // Among columns 8..26, the column for i == 11 has six more black pixels than its 128-pixel
    // bar.
    EXPECT_EQ(bar, i % 10 == 1 ? 128 + 6 : 128) << i;
    EXPECT_TRUE(Black(plot, i + 6, 133));
    EXPECT_FALSE(Black(plot, i + 6, 5));
  }
  // The axes run from row 5 to row M + 5.
  for (int y = 5; y <= 133; ++y) EXPECT_TRUE(Black(plot, 0, y) && Black(plot, 33, y)) << y;
}

TEST_F(ImageProfile, BandWidthThreeAveragesThreeColumnsWithIntegerDivision) {
  // With band width 3 starting at x = 0, columns 0..2 give (10 + 11 + 13) / 3 = 34 / 3, which is
  // 11 in integer division.
  Fill(6, 4, [](int x, int) { return x == 0 ? 10 : x == 1 ? 11 : x == 2 ? 13 : 200; });
  auto w = Window(true);
  // The scripted dialogs answer the next number prompt with 3.
  FDialogs->QueueNumber(3);
  w->SetwidthMenuClick();
  EXPECT_EQ(w->ProfileWidth(), 3);
  // The width menu item stays checked only while the band width is 1.
  EXPECT_FALSE(w->widthMenu->isChecked());
  EXPECT_EQ(FDialogs->Records().back().Caption, "Width of profile");
  EXPECT_EQ(FDialogs->Records().back().Text, "Width of band:");
  w->sample(0, 0);
  EXPECT_EQ(w->profile(), (std::vector<int>{11, 11, 11, 11}));
  // A band reaching past the right edge is clipped to the image.
  w->sample(5, 0);
  // At x = 5 the band would cover columns 5..7; clipped, only column 5 remains, which reads 200.
  EXPECT_EQ(w->profile(), (std::vector<int>{200, 200, 200, 200}));
  // The column just past the image, which a release accepts, reads the last one.
  w->sample(6, 0);
  EXPECT_EQ(w->profile().size(), 4u);
}

TEST_F(ImageProfile, SetWidthFiveThenWidthOneLeavesOneChecked) {
  auto w = Window(true);
  // A new window starts at band width 1, so its width item is checked.
  EXPECT_TRUE(w->widthMenu->isChecked());
  FDialogs->QueueNumber(5);
  w->SetwidthMenuClick();
  EXPECT_EQ(w->ProfileWidth(), 5);
  EXPECT_FALSE(w->widthMenu->isChecked());
  // Triggering the checkable width item resets the band to 1, whatever width was set before.
  w->widthMenu->trigger();
  EXPECT_EQ(w->ProfileWidth(), 1);
  EXPECT_TRUE(w->widthMenu->isChecked());
  // A cancelled number prompt leaves the band width unchanged.
  FDialogs->QueueCancel();
  w->SetwidthMenuClick();
  EXPECT_EQ(w->ProfileWidth(), 1);
}

TEST_F(ImageProfile, SavedAsBmpInAnyCaseAndRefusedOtherwise) {
  Fill(30, 40, [](int x, int) { return x * 3; });
  auto w = Window(true);
  // Nothing sampled: nothing to save or copy, and no dialog.
  EXPECT_FALSE(w->SaveimageMenu->isEnabled());
  EXPECT_FALSE(w->CopyMenu->isEnabled());
  // With nothing sampled, both clicks return without opening a dialog, as the empty record list
  // shows.
  w->SaveimageMenuClick();
  w->CopyMenuClick();
  EXPECT_TRUE(FDialogs->Records().empty());
  w->sample(10, 0);
  EXPECT_TRUE(w->SaveimageMenu->isEnabled());
  EXPECT_TRUE(w->CopyMenu->isEnabled());
  FDialogs->QueueFile(Path("plot.bmp"));
  w->SaveimageMenuClick();
  EXPECT_EQ(FDialogs->LastFileOptions().Filter, "BMP files (*.BMP)|*.BMP");
  const QImage back(QString::fromStdString(Path("plot.bmp")));
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), w->PlotImage().size());
  // The BMP read back is converted to RGB888 before it is compared with the plot image.
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), w->PlotImage());
  FDialogs->QueueFile(Path("plot.png"));
  // Only a .BMP name is written; any other extension shows the message and writes no file.
  w->SaveimageMenuClick();
  EXPECT_TRUE(FDialogs->Shown("Unsupported file type for profile plot"));
  EXPECT_FALSE(std::filesystem::exists(Path("plot.png")));
  w->CopyMenuClick();
  // Copying puts an image of the plot's size on the system clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), w->PlotImage().size());
}

}  // namespace
