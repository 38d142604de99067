// The image tools window, painting and the zoom through the real main window.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QWheelEvent>
#include <set>

#include "imaging/ImageProcessor.h"
#include "platform/Cursors.h"
#include "windows/HelpWindow.h"
#include "workspace/DigitizeFixture.h"
#include "workspace/ImageToolsWindow.h"

namespace {

class ImageTools : public TDigitizeFixture {
 protected:
  // Turns the query-save-image menu item off before opening, then requires the examples' image to
  // be 400 pixels wide. The flip, crop and zoom checks below count on that width.
  void OpenExamples() {
    W->QuerysaveimageMenu->setChecked(false);
    Open(CopyExamples());
    ASSERT_EQ(View().IEBitmap().Width(), 400);
  }
  // Clicks the sidebar button only when no tools window exists, so repeated calls in one test
  // reach the same window.
  TImageToolsF& Tools() {
    if (!W->ImageTools()) W->ImageToolsSB->click();
    EXPECT_NE(W->ImageTools(), nullptr);
    return *W->ImageTools();
  }
  std::string Zoom() const { return W->ZoomEdit->text().toStdString(); }
  // Counts the distinct red values over every pixel. An image thresholded to black and white gives
  // 2.
  static int Tones(const TIEBitmap& b) {
    std::set<int> seen;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) seen.insert(b.PixelRGB(x, y).r);
    return static_cast<int>(seen.size());
  }
  // One synthetic move, with the left button held in its buttons state, stands for the whole drag.
  // The paint tool therefore gets only the start and end points.
  void Stroke(QPoint from, QPoint to) {
    QTest::mousePress(View().viewport(), Qt::LeftButton, {}, Scr(from.x(), from.y()));
    QMouseEvent move(QEvent::MouseMove, QPointF(Scr(to.x(), to.y())),
                     View().viewport()->mapToGlobal(QPointF(Scr(to.x(), to.y()))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View().viewport(), &move);
    QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, Scr(to.x(), to.y()));
  }
};

TEST_F(ImageTools, OpensAsAWindowOfItsOwnAndKeepsItsPage) {
  OpenExamples();
  // The stored page is set before the window opens, so the check below shows the window starts on
  // that page.
  ToolPage = TImageToolsF::OutlinesPage;
  W->ImageToolsSB->click();
  TImageToolsF* t = W->ImageTools();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isWindow());
  EXPECT_EQ(t->parentWidget(), nullptr);
  EXPECT_EQ(t->windowTitle().toStdString(), "Image tools");
  EXPECT_TRUE(W->ImageToolsMenu->isChecked());
  EXPECT_EQ(t->Page(), TImageToolsF::OutlinesPage);
  ASSERT_EQ(t->Pages->count(), 6);
  EXPECT_EQ(t->Pages->tabText(TImageToolsF::MeasurePage).toStdString(), "Measure");
  EXPECT_EQ(t->Pages->widget(TImageToolsF::MeasurePage), t->MeasurePageHost());
  t->SetPage(TImageToolsF::PaintPage);
  t->ThresholdSpin->setValue(77);  // never viewed: still the threshold when it closes
  t->close();
  // Runs pending events so the close is fully handled before the window pointer and the button and
  // menu states are checked.
  QApplication::processEvents();
  EXPECT_EQ(W->ImageTools(), nullptr);
  EXPECT_FALSE(W->ImageToolsSB->isChecked());
  EXPECT_FALSE(W->ImageToolsMenu->isChecked());
  EXPECT_EQ(ToolPage, TImageToolsF::PaintPage);
  EXPECT_EQ(Threshold, 77);
  // The menu item opens it again on the page it had; a second choice leaves it open.
  W->ImageToolsMenu->trigger();
  ASSERT_NE(W->ImageTools(), nullptr);
  EXPECT_EQ(W->ImageTools()->Page(), TImageToolsF::PaintPage);
  W->ImageToolsMenu->trigger();
  EXPECT_NE(W->ImageTools(), nullptr);
  W->OpenImageTools(TImageToolsF::MeasurePage);
  EXPECT_EQ(W->ImageTools()->Page(), TImageToolsF::MeasurePage);
  EXPECT_EQ(HelpTopicOf(W->ImageTools()), 8);  // its own help page (F1)
  auto page = std::make_unique<QLabel>("measure");
  QLabel* p = page.get();
  // release() hands the label over. The check below shows it becomes a child of the measure host,
  // which deletes it along with the window.
  W->ImageTools()->SetMeasurePage(page.release());
  EXPECT_EQ(p->parentWidget(), W->ImageTools()->MeasurePageHost());
}

TEST_F(ImageTools, EveryControlIsNamedAndImageCommandsNeedAnImage) {
  TImageToolsF& t = Tools();
  for (QWidget* w : t.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w);
    // The tab bar's own scroll buttons are children of the QTabBar, so they are skipped.
    if (!control || w->parentWidget()->inherits("QTabBar")) continue;
    auto* b = qobject_cast<QAbstractButton*>(w);
    const bool named = !w->accessibleName().isEmpty() || (b && !b->text().isEmpty());
    EXPECT_TRUE(named) << w->objectName().toStdString();
  }
  // In Qt button text a doubled ampersand shows one literal '&', so the caption reads "--> B&W".
  EXPECT_EQ(t.BWSB->text().toStdString(), "--> B&&W");
  // With no image loaded, every image command group starts disabled.
  for (QGroupBox* g : {t.FlipGroup, t.ConvertGroup, t.ControlGroup, t.EnhanceGroup, t.DrawGroup})
    EXPECT_FALSE(g->isEnabled()) << g->objectName().toStdString();
  OpenExamples();
  EXPECT_TRUE(t.FlipGroup->isEnabled());
  // Once an image is open the commands work, but Undo stays off until something has been edited.
  EXPECT_FALSE(t.UndoBtn->isEnabled());
}

TEST_F(ImageTools, ToolsPageButtonsEditTheImage) {
  OpenExamples();
  TImageToolsF& t = Tools();
  const TIEBitmap before = View().IEBitmap();
  const int h = Markers()[0];
  const int left = Layer().ObjLeft(h);
  t.FlipLRSB->click();
  // A left-right flip mirrors each marker across the 400-pixel width. A marker at left 10 with
  // width 9 moves to 400 - 10 - 9 = 381.
  EXPECT_EQ(Layer().ObjLeft(h), 400 - left - Layer().ObjWidth(h));
  EXPECT_TRUE(t.UndoBtn->isEnabled());
  EXPECT_TRUE(t.UndoImageModeSB->isEnabled());
  t.UndoBtn->click();
  EXPECT_EQ(Layer().ObjLeft(h), left);
  EXPECT_TRUE(SamePixels(View().IEBitmap(), before));
  EXPECT_TRUE(t.RedoBtn->isEnabled());
  t.RedoBtn->click();
  EXPECT_EQ(Layer().ObjLeft(h), 400 - left - Layer().ObjWidth(h));
  // The redone flip and this one cancel, and so do the two top-bottom flips, so the pixels match
  // the start again.
  t.FlipLRSB->click();
  t.FlipTBSB->click();
  t.FlipTBSB->click();
  EXPECT_TRUE(SamePixels(View().IEBitmap(), before));
  t.NegativeSB->click();
  // A negative turns each channel value v into 255 - v.
  EXPECT_EQ(View().IEBitmap().PixelRGB(0, 0).r, 255 - before.PixelRGB(0, 0).r);
  t.BWSB->click();
  EXPECT_FALSE(t.RedoBtn->isEnabled());
  // The undo menu item names the last image command.
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo Convert to gray");
  EXPECT_TRUE(ImageChanged);
  EXPECT_TRUE(SpecimenChanged);
}

TEST_F(ImageTools, SelectThenCropCropsToTheSelection) {
  OpenExamples();
  TImageToolsF& t = Tools();
  EXPECT_FALSE(t.CropBtn->isEnabled());
  t.CropSelectBtn->click();
  EXPECT_TRUE(t.CropBtn->isEnabled());
  EXPECT_EQ(View().MouseInteract(), miSelect);
  // No selection yet: nothing happens.
  t.CropBtn->click();
  EXPECT_EQ(View().IEBitmap().Width(), 400);
  // Drags a selection across most of the 400-pixel image.
  QTest::mousePress(View().viewport(), Qt::LeftButton, {}, Scr(40, 30));
  QTest::mouseMove(View().viewport(), Scr(200, 150));
  QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, Scr(360, 280));
  ASSERT_TRUE(View().Selected());
  FDialogs->QueueYes();  // whatever the landmarks, go ahead
  t.CropBtn->click();
  EXPECT_LT(View().IEBitmap().Width(), 400);
  EXPECT_EQ(ImageWidth, View().IEBitmap().Width());
  // After cropping, the select button is released, Crop turns off, the view's mouse interaction is
  // cleared and the mode returns to edit.
  EXPECT_FALSE(t.CropSelectBtn->isChecked());
  EXPECT_FALSE(t.CropBtn->isEnabled());
  EXPECT_EQ(View().MouseInteract(), 0u);
  EXPECT_EQ(CurrentMode, EditMode);
}

TEST_F(ImageTools, AModeWithMouseWorkOfItsOwnEndsTheCropSelection) {
  OpenExamples();
  TImageToolsF& t = Tools();
  // Each of these modes has mouse work of its own, so entering any of them must end a pending crop
  // selection.
  for (Tmode m : {DigitizeLMmode, PaintMode, OutlineMode}) {
    t.CropSelectBtn->click();
    ASSERT_EQ(View().MouseInteract(), miSelect);
    W->SetMode(m);
    EXPECT_FALSE(t.CropSelectBtn->isChecked()) << int(m);
    EXPECT_FALSE(t.CropBtn->isEnabled()) << int(m);
    // Only the select bit is tested, since the new mode may set other interaction bits.
    EXPECT_EQ(View().MouseInteract() & miSelect, 0u) << int(m);
    // Going back to edit mode makes every round start from the same mode.
    W->SetMode(EditMode);
  }
}

TEST_F(ImageTools, ViewTwiceThenRestoreThroughThePage) {
  OpenExamples();
  TImageToolsF& t = Tools();
  t.SetPage(TImageToolsF::OutlinesPage);
  const TIEBitmap before = View().IEBitmap();
  EXPECT_FALSE(t.ThresholdBar->isEnabled());
  t.ThresholdSpin->setValue(90);
  // The threshold bar turns on only after the first view.
  t.viewBtn->click();
  EXPECT_TRUE(t.ThresholdBar->isEnabled());
  EXPECT_EQ(Tones(View().IEBitmap()), 2);
  // A second view followed by Restore must give back the original pixels and leave the undo count
  // at 0. Viewing a threshold is therefore never an undo step.
  t.viewBtn->click();
  t.RestoreBtn->click();
  EXPECT_FALSE(ThresholdShown);
  EXPECT_FALSE(t.RestoreBtn->isEnabled());
  EXPECT_TRUE(SamePixels(View().IEBitmap(), before));
  EXPECT_EQ(View().Proc().UndoCount(), 0);
}

TEST_F(ImageTools, TheBarRethresholdsTheUnconvertedImage) {
  OpenExamples();
  TImageToolsF& t = Tools();
  const TIEBitmap before = View().IEBitmap();
  t.viewBtn->click();
  // Each value is compared with a fresh threshold of the untouched image. Going back down to 120
  // after 200 would fail if thresholds were applied on top of earlier ones.
  for (int v : {60, 200, 120}) {
    t.ThresholdBar->setValue(v);
    EXPECT_EQ(t.ThresholdSpin->value(), v);
    TIEBitmap expected = before;
    TImageProcessor(expected).ConvertToBWThreshold(v);
    EXPECT_TRUE(SamePixels(View().IEBitmap(), expected)) << v;
  }
  // The spin box and the bar follow each other in both directions.
  t.ThresholdSpin->setValue(30);
  EXPECT_EQ(t.ThresholdBar->value(), 30);
  t.LightRB->click();
  EXPECT_FALSE(Dark);
  t.DarkRB->click();
  EXPECT_TRUE(Dark);
}

TEST_F(ImageTools, CursorChoiceReachesTheViewInDigitizeMode) {
  OpenExamples();
  TImageToolsF& t = Tools();
  W->SetMode(EditMode);
  const Qt::CursorShape editCursor = View().viewport()->cursor().shape();
  // Radio button 3 stores cursor index 4. In edit mode the view keeps its own cursor.
  t.CursorRB[3]->click();
  EXPECT_EQ(CursorIndex, 4);
  EXPECT_EQ(View().viewport()->cursor().shape(), editCursor);
  // Only digitize mode shows the chosen cursor. Its pixmap must match cursor 4 and differ from
  // cursor 1.
  W->SetMode(DigitizeLMmode);
  const QImage shown = View().viewport()->cursor().pixmap().toImage();
  EXPECT_EQ(shown, Screen().Cursors(4).pixmap().toImage());
  EXPECT_NE(shown, Screen().Cursors(1).pixmap().toImage());
}

TEST_F(ImageTools, ColoursAndSizesReachTheObjects) {
  OpenExamples();
  TImageToolsF& t = Tools();
  const int h = Markers()[0];
  FDialogs->QueueColor(QColor(0, 255, 0));
  t.LandmarksColorBtn->click();
  EXPECT_EQ(LMcolor, FromQColor(QColor(0, 255, 0)));
  // Only the low 24 colour bits are compared, so any value in the top byte is ignored.
  EXPECT_EQ(Layer().ObjBrushColor(h) & 0xFFFFFF, static_cast<TIEColor>(IERGB(0, 255, 0)));
  // A cancelled colour dialog leaves the landmark colour as it was.
  FDialogs->QueueCancel();
  t.LandmarksColorBtn->click();
  EXPECT_EQ(LMcolor, FromQColor(QColor(0, 255, 0)));
  t.LMradiusSpin->setValue(7);
  EXPECT_EQ(LMsize, 7);
  // The rebuild that restyles the markers sets the tolerance at zoom 1 to the radius.
  EXPECT_EQ(View().MaxSelectionDistance(), 7);
  // A radius of 7 gives markers 2*7+1 = 15 pixels wide.
  EXPECT_EQ(Layer().ObjWidth(h), 15);
  t.MeasurementLableSizeSpin->setValue(20);
  EXPECT_EQ(ObjectLabelSize, 20);
  t.PenWidthTrackbar->setValue(6);
  EXPECT_EQ(PaintPenWidth, 6);
}

TEST_F(ImageTools, TwoPaintStrokesUndoRedoAndTheirCaption) {
  OpenExamples();
  TImageToolsF& t = Tools();
  // Painting in pure red lets the middle-pixel check below test the red value 255.
  PaintPenColor = clRed;
  t.DrawImageModeSB->click();
  ASSERT_EQ(CurrentMode, PaintMode);
  const TIEBitmap start = View().IEBitmap();
  Stroke({50, 50}, {120, 50});
  const TIEBitmap first = View().IEBitmap();
  EXPECT_FALSE(SamePixels(first, start));
  // A quick stroke is one line: its middle is painted too.
  EXPECT_EQ(first.PixelRGB(85, 50).r, 255);
  Stroke({50, 100}, {50, 200});
  const TIEBitmap second = View().IEBitmap();
  // Each stroke is one undo step.
  EXPECT_EQ(View().Proc().UndoCount(), 2);
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo Paint");
  EXPECT_TRUE(W->UndoMenu->isEnabled());
  // Menu undo and redo, and the tools page's undo button, all work on the same undo history.
  W->UndoMenuClick();
  EXPECT_TRUE(SamePixels(View().IEBitmap(), first));
  W->RedoMenuClick();
  EXPECT_TRUE(SamePixels(View().IEBitmap(), second));
  t.UndoImageModeSB->click();
  t.UndoImageModeSB->click();
  EXPECT_TRUE(SamePixels(View().IEBitmap(), start));
  // After both strokes are undone, only redo is left enabled.
  EXPECT_FALSE(t.UndoImageModeSB->isEnabled());
  EXPECT_TRUE(t.RedoImageModeSB->isEnabled());
}

TEST_F(ImageTools, ASinglePaintClickMarksTheImageChanged) {
  OpenExamples();
  W->PaintModeSBClick();
  // The flag is cleared first, so only this single click can set it.
  ImageChanged = false;
  Click(30, 30);
  EXPECT_TRUE(ImageChanged);
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo Paint");
  // A right click leaves paint mode and goes back to edit mode.
  Click(30, 30, Qt::RightButton);
  EXPECT_EQ(CurrentMode, EditMode);
}

TEST_F(ImageTools, TenZoomStepsInAndOut) {
  OpenExamples();
  W->FitToWindowMnu->setChecked(false);
  ZoomFactor = 1;
  // Each step multiplies the zoom by 1.1. Ten steps give 1.1^10 = 2.5937..., shown as "2.594" and
  // as 259.374 percent in the view.
  for (int i = 0; i < 10; ++i) W->ZoomInSBClick();
  EXPECT_EQ(Zoom(), "2.594");
  EXPECT_NEAR(View().Zoom(), 259.374, 1e-3);
  for (int i = 0; i < 10; ++i) W->ZoomOutSBClick();
  EXPECT_EQ(Zoom(), "1.000");
  // The test requires the factor to come back to exactly 1.0, not to a value that has drifted.
  EXPECT_EQ(ZoomFactor, 1.0);
  EXPECT_EQ(View().Zoom(), 100.0);
}

TEST_F(ImageTools, PickToleranceFollowsTheZoomStep) {
  OpenExamples();
  LMsize = 3;
  struct TRow {
    double Zoom;
    int Tolerance;
  };
  // Starting from r.Zoom / 1.1, one zoom-in step lands on r.Zoom. With radius 3, zoom 0.5 must
  // give tolerance 1 and zoom 4 must give tolerance 4.
  for (const TRow& r : {TRow{0.5, 1}, TRow{4, 4}}) {
    ZoomFactor = r.Zoom / 1.1;
    W->ZoomInSBClick();
    EXPECT_EQ(View().MaxSelectionDistance(), r.Tolerance) << r.Zoom;
  }
  // Rebuilding the objects sets the tolerance back to the landmark radius, 3, whatever the zoom
  // step left.
  W->UpdateObjects();
  EXPECT_EQ(View().MaxSelectionDistance(), 3);
}

TEST_F(ImageTools, FitFollowsTheWindowSize) {
  MakeImage("wide.png", 1000, 500);
  Open(File("wide.png"));
  // Without a frame or scroll bars, the viewport is exactly the fixed size, so the fit can be
  // computed by hand.
  View().setFrameShape(QFrame::NoFrame);
  View().setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  View().setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  View().setFixedSize(500, 500);
  QApplication::processEvents();
  ASSERT_EQ(View().viewport()->size(), QSize(500, 500));
  // A 1000 x 500 image in a 500 x 500 viewport fits at min(500/1000, 500/500) = 0.5.
  W->FitToWindowMnu->trigger();
  EXPECT_TRUE(W->ZoomFitSB->isChecked());
  EXPECT_EQ(Zoom(), "0.500");
  EXPECT_DOUBLE_EQ(View().Zoom(), 50);
  View().setFixedSize(300, 500);
  // Resizing the main window makes it fit again. The 300-pixel width gives 300/1000 = 0.3.
  W->resize(W->width() + 1, W->height());
  QApplication::processEvents();
  EXPECT_EQ(Zoom(), "0.300");
  W->FitToWindowMnu->trigger();  // off: back to 1
  EXPECT_EQ(Zoom(), "1.000");
  EXPECT_DOUBLE_EQ(View().Zoom(), 100);
}

TEST_F(ImageTools, TypedZoomNeedsAPeriod) {
  OpenExamples();
  W->FitToWindowMnu->setChecked(false);
  ZoomFactor = 1;
  View().SetZoom(100);
  // A comma, letters, a negative number and an empty entry are each rejected. The factor stays at
  // 1 and the text is left as typed.
  for (const char* bad : {"2,5", "abc", "-1", ""}) {
    W->ZoomEdit->setText(bad);
    W->ZoomEditExit();
    EXPECT_EQ(ZoomFactor, 1.0) << bad;
    EXPECT_EQ(W->ZoomEdit->text().toStdString(), bad);
  }
  W->ZoomEdit->setText("2.5");
  W->ZoomEditExit();
  EXPECT_EQ(ZoomFactor, 2.5);
  EXPECT_DOUBLE_EQ(View().Zoom(), 250);
  // Typed and left with Return, as a user does.
  W->ZoomEdit->setFocus();
  W->ZoomEdit->setText("1.5");
  QTest::keyClick(W->ZoomEdit, Qt::Key_Return);
  EXPECT_EQ(ZoomFactor, 1.5);
}

TEST_F(ImageTools, WheelZoomIsShownAndStepsGoOnFromIt) {
  OpenExamples();
  W->FitToWindowMnu->setChecked(false);
  ZoomFactor = 1;
  View().SetZoom(100);
  W->MousewheelzoomsMenu->trigger();
  ASSERT_EQ(View().MouseWheelAction(), TIEMouseWheelAction::iemwZoom);
  const QPointF at(50, 50);
  // One wheel notch (120) zooms in by one step, to 1.1.
  QWheelEvent wheel(at, View().viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(View().viewport(), &wheel);
  EXPECT_EQ(Zoom(), "1.100");
  // The next button step starts from the wheel's zoom: 1.1 * 1.1 = 1.21.
  W->ZoomInSBClick();
  EXPECT_EQ(Zoom(), "1.210");
}

TEST_F(ImageTools, ZoomKeysWorkWhateverHasTheFocus) {
  OpenExamples();
  W->FitToWindowMnu->setChecked(false);
  ZoomFactor = 1;
  View().SetZoom(100);
  W->ZoomEdit->setFocus();
  // Ctrl+Plus and Ctrl+Minus work even while the zoom edit has the focus.
  QTest::keyClick(W->ZoomEdit, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(Zoom(), "1.100");
  QTest::keyClick(W->ZoomEdit, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(Zoom(), "1.000");
  View().setFocus();
  QTest::keyClick(View().viewport(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(W->FitToWindowMnu->isChecked());
  const QSize area = View().viewport()->size();
  // Ctrl+0 turns fit on. The examples' 400 x 300 image then takes the smaller of the two scale
  // ratios.
  EXPECT_DOUBLE_EQ(ZoomFactor, std::min(area.height() / 300.0, area.width() / 400.0));
}

}  // namespace
