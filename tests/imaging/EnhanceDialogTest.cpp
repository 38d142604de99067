/*
 * Drives the enhancement dialog through its widgets as a user would, with key presses and mouse
 * clicks, and checks what reaches the settings, the preview and the result. The page-parameterised
 * test picks a page from the page list and runs the case's Drive. It checks Took against
 * Settings() and waits for the delayed preview, which it compares with ApplyEnhance on the small
 * copy. It then presses OK and compares the result with ApplyEnhance on the full source. The other
 * tests cover cancelling, the modal entry point, refused settings, images a page cannot take,
 * preview scaling and accessible names.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "EnhanceTestUtil.h"
#include "TestApp.h"
#include "imaging/Enhance.h"
#include "imaging/EnhanceDialog.h"

namespace {

// Types into a spin box the way a user does: select what is there, type the new value.
void Type(QWidget* w, const QString& text) {
  // A failed ASSERT in a void helper returns from the helper only, so the test goes on and reports
  // the failure there; Choose and Click behave the same way.
  ASSERT_NE(w, nullptr);
  w->setFocus();
  // Ctrl+A selects the current text first, so the typed characters replace the old value instead
  // of being inserted beside it.
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w, text);
}

// Steps a drop-down list down by n entries with the arrow key.
void Choose(QWidget* w, int n) {
  ASSERT_NE(w, nullptr);
  // Moves relative to the entry currently shown, so n = 1 picks the entry after the one the page
  // opened with.
  for (int i = 0; i < n; ++i) QTest::keyClick(w, Qt::Key_Down);
}

void Click(QWidget* w) {
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton);
}

class EnhanceDialog : public ::testing::Test {
 protected:
  // TestApp() runs before any widget in the test is built.
  void SetUp() override { TestApp(); }
  // Returns the dialog already shown and owned by the caller; it has no parent, so it goes away
  // with the pointer.
  std::unique_ptr<TEnhanceDialog> Open(const TIEBitmap& src, TEnhancePage page) {
    auto d = std::make_unique<TEnhanceDialog>(nullptr, src, page);
    d->show();
    return d;
  }
};

struct TDialogCase {
  const char* Name;
  TEnhancePage Page;
  // Sets the page's controls through the widgets only, by Type and Choose.
  std::function<void(TEnhanceDialog&)> Drive;
  std::function<bool(const TEnhanceSettings&)> Took;  // the controls reached the settings
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const TDialogCase& c, std::ostream* os) {
  *os << c.Name;
}

// Seventeen cases, one per listed page. The fixture is 24 x 16, so on Resize a Width of 12 must
// bring Height to 8, the same halving.
const TDialogCase kDialogCases[] = {
    {"Contrast", TEnhancePage::Contrast,
     [](TEnhanceDialog& d) {
       Type(d.Control("Brightness"), "20");
       Type(d.Control("Contrast"), "-40");
     },
     [](const TEnhanceSettings& s) {
       return s.Contrast.Brightness == 20 && s.Contrast.Contrast == -40;
     }},
    {"HSV", TEnhancePage::HSV, [](TEnhanceDialog& d) { Type(d.Control("Hue"), "120"); },
     [](const TEnhanceSettings& s) { return s.HSV.Hue == 120; }},
    {"HSL", TEnhancePage::HSL, [](TEnhanceDialog& d) { Type(d.Control("Lightness"), "30"); },
     [](const TEnhanceSettings& s) { return s.HSL.Lightness == 30; }},
    {"RGB", TEnhancePage::RGB, [](TEnhanceDialog& d) { Type(d.Control("Blue"), "-90"); },
     [](const TEnhanceSettings& s) { return s.RGB.Blue == -90; }},
    {"UserFilter", TEnhancePage::UserFilter,
     [](TEnhanceDialog& d) {
       // One step down the size list turns the default 3 x 3 kernel into 5 x 5, as Took's Size ==
       // 5 shows; index 12 of the 25 weights is then expected to read 1.
       Choose(d.Control("Kernel size"), 1);
       Type(d.Control("Weight 2, 2"), "3");
       Type(d.Control("Divisor"), "4");
       Type(d.Control("Bias"), "10");
     },
     [](const TEnhanceSettings& s) {
       return s.UserFilter.Size == 5 && s.UserFilter.Kernel[0] == 3 &&
              s.UserFilter.Kernel[12] == 1 && s.UserFilter.Divisor == 4 && s.UserFilter.Bias == 10;
     }},
    {"Equalize", TEnhancePage::Equalize, [](TEnhanceDialog&) {},
     [](const TEnhanceSettings&) { return true; }},
    {"BumpMap", TEnhancePage::BumpMap, [](TEnhanceDialog& d) { Type(d.Control("Depth"), "9"); },
     [](const TEnhanceSettings& s) { return s.BumpMap.Depth == 9; }},
    {"Lens", TEnhancePage::Lens,
     [](TEnhanceDialog& d) {
       Type(d.Control("Radius"), "7");
       // 2.5 here and 0.5 on the Gamma page are exact in binary, so Took can compare the doubles
       // with ==.
       Type(d.Control("Refraction"), "2.5");
     },
     [](const TEnhanceSettings& s) { return s.Lens.Radius == 7 && s.Lens.Refraction == 2.5; }},
    {"Wave", TEnhancePage::Wave,
     [](TEnhanceDialog& d) {
       Type(d.Control("Amplitude"), "3");
       Type(d.Control("Wavelength"), "6");
       // One step down the direction list clears Horizontal.
       Choose(d.Control("Direction"), 1);
     },
     [](const TEnhanceSettings& s) {
       return s.Wave.Amplitude == 3 && s.Wave.Wavelength == 6 && !s.Wave.Horizontal;
     }},
    {"Morph", TEnhancePage::Morph,
     [](TEnhanceDialog& d) {
       // One step down the operation list selects Dilate.
       Choose(d.Control("Operation"), 1);
       Type(d.Control("Size"), "5");
     },
     [](const TEnhanceSettings& s) { return s.Morph.Op == TMorphOp::Dilate && s.Morph.Size == 5; }},
    {"Rotate", TEnhancePage::Rotate, [](TEnhanceDialog& d) { Type(d.Control("Angle"), "90"); },
     [](const TEnhanceSettings& s) { return s.Rotate.Angle == 90; }},
    {"FFT", TEnhancePage::FFT,
     [](TEnhanceDialog& d) {
       // One step down the filter list turns on HighPass.
       Choose(d.Control("Filter"), 1);
       Type(d.Control("Cutoff (%)"), "20");
     },
     [](const TEnhanceSettings& s) { return s.FFT.HighPass && s.FFT.Cutoff == 20; }},
    {"Gamma", TEnhancePage::Gamma, [](TEnhanceDialog& d) { Type(d.Control("Gamma"), "0.5"); },
     [](const TEnhanceSettings& s) { return s.Gamma.Gamma == 0.5; }},
    {"Sharpen", TEnhancePage::Sharpen,
     [](TEnhanceDialog& d) { Type(d.Control("Amount (%)"), "250"); },
     [](const TEnhanceSettings& s) { return s.Sharpen.Amount == 250; }},
    {"Resize", TEnhancePage::Resize, [](TEnhanceDialog& d) { Type(d.Control("Width"), "12"); },
     [](const TEnhanceSettings& s) { return s.Resize.Width == 12 && s.Resize.Height == 8; }},
    {"AutoEnhance", TEnhancePage::AutoEnhance,
     [](TEnhanceDialog& d) { Type(d.Control("Clip (%)"), "2"); },
     [](const TEnhanceSettings& s) { return s.AutoEnhance.Clip == 2; }},
    {"Crop", TEnhancePage::Crop,
     [](TEnhanceDialog& d) {
       Type(d.Control("Left"), "4");
       Type(d.Control("Width"), "10");
     },
     [](const TEnhanceSettings& s) {
       // On the 24 x 16 fixture, Left 4 with Width 10 gives right = 4 + 10 = 14, while top and
       // bottom keep the full height 0..16.
       return s.Crop.Rect == TIERect{4, 0, 14, 16};
     }},
};

class EnhanceDialogPages : public ::testing::TestWithParam<TDialogCase> {
 protected:
  void SetUp() override { TestApp(); }
};

TEST_P(EnhanceDialogPages, OkAppliesWhatTheControlsShowToTheWholeImage) {
  const TDialogCase& c = GetParam();
  const TIEBitmap src = ColourFixture();
  const cv::Mat before = MatOf(src);
  // Always opens on Contrast, so each case's page is reached by clicking, not by the constructor.
  TEnhanceDialog d(nullptr, src, TEnhancePage::Contrast);
  d.show();
  // Reached through the page list, as a user picks it.
  auto* pages = qobject_cast<QListWidget*>(d.Control("Pages"));
  ASSERT_NE(pages, nullptr);
  // The list rows are taken to follow TEnhancePage's order, so the enum value is the row; the
  // ASSERT on Page() below catches a mismatch.
  QListWidgetItem* item = pages->item(int(c.Page));
  pages->scrollToItem(item);
  // The click lands at the row's centre in viewport coordinates, after scrolling so that the row
  // is visible.
  QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(item).center());
  ASSERT_EQ(d.Page(), c.Page);
  c.Drive(d);
  // ASSERT, not EXPECT: if the controls did not reach the settings, the preview and result checks
  // would be testing the wrong values.
  ASSERT_TRUE(c.Took(d.Settings()));
  // The preview follows after a short pause, on the small copy.
  QTRY_VERIFY(!d.PreviewPending());
  EXPECT_TRUE(d.ErrorText().isEmpty()) << d.ErrorText().toStdString();
  // The preview is checked against ApplyEnhance run on PreviewOriginal with the settings passed
  // through ScaledSettings at PreviewScale.
  EXPECT_TRUE(SamePixels(
      d.PreviewResult(),
      ApplyEnhance(d.PreviewOriginal(), c.Page, ScaledSettings(d.Settings(), d.PreviewScale()))
          .Image));
  Click(d.Control("OK"));
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_TRUE(d.Result());
  // The result must equal a fresh ApplyEnhance on the full source with the dialog's settings, not
  // on the preview copy.
  const TEnhanceResult want = ApplyEnhance(src, c.Page, d.Settings());
  EXPECT_EQ(d.Result()->Caption, EnhancePageName(c.Page));
  EXPECT_TRUE(SamePixels(d.Result()->Image, want.Image));
  // Each case must change the fixture, Equalize included though its Drive sets nothing, so a page
  // cannot pass by returning the source.
  EXPECT_FALSE(SamePixels(d.Result()->Image, src));
  EXPECT_EQ(MaxDiff(MatOf(src), before), 0) << "the source changed";
}

// Names each instance after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(Every, EnhanceDialogPages, ::testing::ValuesIn(kDialogCases),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST_F(EnhanceDialog, ContrastThroughTheDialogIsOpenCvsConvertTo) {
  const TIEBitmap src = ColourFixture();
  auto d = Open(src, TEnhancePage::Contrast);
  Type(d->Control("Brightness"), "-10");
  Type(d->Control("Contrast"), "25");
  Click(d->Control("OK"));
  ASSERT_TRUE(d->Result());
  cv::Mat want;
  // Contrast 25 gives the gain 2^(25/25) = 2 and the offset 128 × (1 − 2) − 10 = −138, so mid-grey
  // 128 becomes 118.
  MatOf(src).convertTo(want, -1, 2.0, -128.0 - 10);
  EXPECT_EQ(MaxDiff(MatOf(d->Result()->Image), want), 0);
  // Contrast leaves every pixel where it was, so Moved is false.
  EXPECT_FALSE(d->Result()->Moved);
}

TEST_F(EnhanceDialog, SliderAndSpinBoxMoveTogether) {
  auto d = Open(ColourFixture(), TEnhancePage::Contrast);
  auto* slider = qobject_cast<QSlider*>(d->Control("Brightness slider"));
  ASSERT_NE(slider, nullptr);
  slider->setFocus();
  // One Right press moves the slider a step; the spin box and settings follow to Brightness 1, and
  // a preview is queued but not yet run.
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(d->Settings().Contrast.Brightness, 1);
  EXPECT_TRUE(d->PreviewPending());
  Type(d->Control("Brightness"), "40");
  // The link works the other way too: a typed 40 moves the slider to 40.
  EXPECT_EQ(slider->value(), 40);
}

TEST_F(EnhanceDialog, CancelReturnsNothingAndLeavesTheImage) {
  const TIEBitmap src = ColourFixture();
  const cv::Mat before = MatOf(src);
  auto d = Open(src, TEnhancePage::Contrast);
  Type(d->Control("Brightness"), "100");
  // A preview is run before cancelling, so Cancel is checked after the dialog has already worked
  // on the image.
  d->RefreshPreview();
  Click(d->Control("Cancel"));
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_FALSE(d->Result());
  // The source keeps its pixels though the preview ran with Brightness 100.
  EXPECT_EQ(MaxDiff(MatOf(src), before), 0);
}

TEST_F(EnhanceDialog, ExecuteRunsModallyAndReturnsTheAcceptedResult) {
  const TIEBitmap src = ColourFixture();
  // ExecuteEnhanceDialog blocks in its modal loop, so the answer is queued first; the zero-delay
  // timer fires inside that loop and finds the dialog as the active modal widget.
  auto answer = [](bool ok) {
    QTimer::singleShot(0, [ok] {
      auto* d = qobject_cast<TEnhanceDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->Page(), TEnhancePage::Rotate);
      Type(d->Control("Angle"), "90");
      Click(d->Control(ok ? "OK" : "Cancel"));
    });
  };
  // First round: Angle is typed but Cancel is pressed, so nothing comes back.
  answer(false);
  EXPECT_FALSE(ExecuteEnhanceDialog(nullptr, src, TEnhancePage::Rotate));
  answer(true);
  const auto r = ExecuteEnhanceDialog(nullptr, src, TEnhancePage::Rotate);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Caption, "Rotate");
  EXPECT_TRUE(r->Moved);
  // The 24 x 16 fixture turned by 90 degrees is 16 wide and 24 high.
  EXPECT_EQ(r->Image.Width(), 16);
  EXPECT_EQ(r->Image.Height(), 24);
  // The top left pixel goes to the bottom left corner when turned counter-clockwise.
  const double x = r->Affine[0][0] * 0.5 + r->Affine[0][1] * 0.5 + r->Affine[0][2];
  const double y = r->Affine[1][0] * 0.5 + r->Affine[1][1] * 0.5 + r->Affine[1][2];
  EXPECT_NEAR(x, 0.5, 1e-9);
  EXPECT_NEAR(y, 23.5, 1e-9);
  // The pixel itself confirms what the matrix says.
  EXPECT_EQ(r->Image.PixelRGB(0, 23), src.PixelRGB(0, 0));
}

struct TBadCase {
  const char* Name;
  TEnhancePage Page;
  const char* Control;
  const char* Value;
  const char* Message;
};

void PrintTo(const TBadCase& c, std::ostream* os) {
  *os << c.Name;
}

// Values the dialog must refuse, each with the exact text it must show; a Width or Height of 0
// leaves the crop rectangle empty.
const TBadCase kBadCases[] = {
    {"ZeroDivisor", TEnhancePage::UserFilter, "Divisor", "0",
     "The filter's divisor must not be 0."},
    {"EmptyCrop", TEnhancePage::Crop, "Width", "0",
     "The crop rectangle holds no part of the image."},
    {"FlatCrop", TEnhancePage::Crop, "Height", "0",
     "The crop rectangle holds no part of the image."},
};

class EnhanceDialogRefuses : public ::testing::TestWithParam<TBadCase> {
 protected:
  void SetUp() override { TestApp(); }
};

TEST_P(EnhanceDialogRefuses, SaysWhyAndStaysOpen) {
  const TBadCase& c = GetParam();
  const TIEBitmap src = ColourFixture();
  // Opened straight on the case's page, not through the page list.
  TEnhanceDialog d(nullptr, src, c.Page);
  d.show();
  Type(d.Control(c.Control), c.Value);
  // The error is read only after the delayed preview has run.
  QTRY_VERIFY(!d.PreviewPending());
  EXPECT_EQ(d.ErrorText().toStdString(), c.Message);
  EXPECT_FALSE(d.Control("OK")->isEnabled());
  d.accept();  // as Enter would
  // accept() while OK is disabled must leave the dialog open and produce no Result.
  EXPECT_TRUE(d.isVisible());
  EXPECT_FALSE(d.Result());
  // Mending the value lets it through.
  Type(d.Control(c.Control), "2");
  // RefreshPreview runs at once, so no wait is needed; 2 is valid for Divisor, Width and Height
  // alike.
  d.RefreshPreview();
  EXPECT_TRUE(d.ErrorText().isEmpty());
  EXPECT_TRUE(d.Control("OK")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Settings, EnhanceDialogRefuses, ::testing::ValuesIn(kBadCases),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST_F(EnhanceDialog, DeepGreyImageIsRefusedByAColourPageButRotates) {
  // A 30 x 20 image with 16-bit grey pixels.
  TIEBitmap deep(30, 20, TIEPixelFormat::ie16g);
  auto d = Open(deep, TEnhancePage::HSV);
  // The HSV page refuses the image as soon as the dialog opens, before any control is touched.
  EXPECT_NE(d->ErrorText().indexOf("8-bit grey and colour"), -1);
  EXPECT_FALSE(d->Control("OK")->isEnabled());
  // Switching to a geometric page clears the refusal.
  d->SetPage(TEnhancePage::Rotate);
  Type(d->Control("Angle"), "45");
  d->RefreshPreview();
  EXPECT_TRUE(d->ErrorText().isEmpty());
  Click(d->Control("OK"));
  ASSERT_TRUE(d->Result());
  // The rotated result keeps the 16-bit format.
  EXPECT_EQ(d->Result()->Image.PixelFormat(), TIEPixelFormat::ie16g);
}

TEST_F(EnhanceDialog, AnEmptyImageOpensWithOkDisabled) {
  // A default TIEBitmap holds no pixels.
  auto d = Open(TIEBitmap(), TEnhancePage::Contrast);
  EXPECT_EQ(d->ErrorText().toStdString(), "The image is empty.");
  EXPECT_FALSE(d->Control("OK")->isEnabled());
  // accept() is ignored while OK is disabled; Cancel below still closes with Rejected.
  d->accept();
  EXPECT_FALSE(d->Result());
  Click(d->Control("Cancel"));
  EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_F(EnhanceDialog, PreviewIsASmallCopyOfALargeImage) {
  const TIEBitmap src = ColourFixture(1600, 900);
  auto d = Open(src, TEnhancePage::Crop);
  // 1600 is brought down to kPreviewSide; 900 at the same scale gives 180, so the scale is 0.2.
  EXPECT_EQ(d->PreviewOriginal().Width(), TEnhanceDialog::kPreviewSide);
  EXPECT_EQ(d->PreviewOriginal().Height(), 180);
  // Crop values are typed in full-size pixels: 400 wide becomes 400 × 0.2 = 80 in the preview but
  // stays 400 in the result.
  Type(d->Control("Left"), "800");
  Type(d->Control("Width"), "400");
  d->RefreshPreview();
  EXPECT_EQ(d->PreviewResult().Width(), 80);
  Click(d->Control("OK"));
  ASSERT_TRUE(d->Result());
  EXPECT_EQ(d->Result()->Image.Width(), 400);
  // The crop's Affine shifts x by −800, so source column 800 becomes column 0.
  EXPECT_EQ(d->Result()->Affine[0][2], -800);
}

TEST_F(EnhanceDialog, EveryControlHasAnAccessibleName) {
  auto d = Open(ColourFixture(), TEnhancePage::Contrast);
  int controls = 0;
  // findChildren returns every descendant, visible or not.
  for (QWidget* w : d->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w) ||
                         qobject_cast<QListWidget*>(w);
    // Widgets inside a spin box belong to it and are skipped; only the spin box itself needs a
    // name.
    if (!control || (w->parent() && qobject_cast<QAbstractSpinBox*>(w->parent()))) continue;
    ++controls;
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
  }
  // The floor keeps the test from passing because the loop found almost no controls.
  EXPECT_GT(controls, 17);
}

}  // namespace
