// Curves in the real main window: drawing in Curve mode, the curve commands of the edit menu
// and the resample dialog, driven through the view and the dialog's own controls.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "digitize/CurveTool.h"
#include "windows/Lmklst.h"
#include "windows/ResampleCurve.h"
#include "workspace/DigitizeFixture.h"

namespace {

// Adds curve helpers to the digitizing fixture: reading curve objects back from the layer,
// building a selected curve directly, and answering the resample dialog while its command blocks.
class TCurves : public TDigitizeFixture {
 protected:
  void OpenImage() {
    Open(MakeImage("curve.png", 300, 400));
    // At zoom 100 the coordinates given to Click are the image pixels the tests read back, as the
    // first test checks with x 20.
    ASSERT_DOUBLE_EQ(View().Zoom(), 100);
  }
  std::vector<int> Curves() {
    // Collects the handles of every layer object whose ID is idCurve, in layer index order; other
    // objects are skipped.
    std::vector<int> c;
    for (int k = 0; k < Layer().ObjectsCount(); ++k)
      if (Layer().ObjID(Layer().GetObjFromIndex(k)) == idCurve)
        c.push_back(Layer().GetObjFromIndex(k));
    return c;
  }
  std::vector<TIEPoint> Points(int h) { return Layer().ObjPolylinePoints(h); }
  // A curve through pts, selected as a right click in Edit mode would leave it.
  int CurveOf(const std::vector<Ticoords>& pts) {
    Tixy c(static_cast<int>(pts.size()));
    // Tixy positions count from 1, so point i goes to slot i + 1.
    for (std::size_t i = 0; i < pts.size(); ++i) c.PutXY(static_cast<int>(i) + 1, pts[i]);
    const int h = W->AddCurveObject(c);
    Select(h);
    return h;
  }
  // The last line of the report listing.
  static std::string LastListingLine() {
    // Empty parts are dropped so a trailing newline does not make the last line blank; an empty
    // listing gives an empty string.
    const QStringList lines = lmkLstF->Editor->toPlainText().split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? std::string() : lines.last().toStdString();
  }
  // Runs command while answer fills in and presses the resample dialog it opens.
  void WithResampleDialog(const std::function<void()>& command,
                          const std::function<void(TResampleCurveF&)>& answer) {
    bool seen = false;
    // A zero-time timer fires only when an event loop runs, here the modal loop the command opens,
    // so the answer meets the dialog already active.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TResampleCurveF*>(QApplication::activeModalWidget());
      // ASSERT leaves only the lambda; seen then stays false, and the check after command reports
      // the missing dialog.
      ASSERT_NE(d, nullptr) << "no resample dialog";
      seen = true;
      answer(*d);
      // Whatever the answer did, a dialog still open is cancelled so the test never hangs.
      if (d->isVisible()) QTest::mouseClick(d->Cancelbtn, Qt::LeftButton);
    });
    // Blocks until the dialog closes, either by the answer's own button or by the Cancel click
    // above.
    command();
    EXPECT_TRUE(seen);
  }
};

TEST_F(TCurves, ThreeClicksAndARightClickMakeOneCurveOfThreePoints) {
  OpenImage();
  const int before = nCurves;
  // Curve mode is entered through its toolbar button, as a user would.
  QTest::mouseClick(W->DrawCVmodeSB, Qt::LeftButton);
  ASSERT_EQ(CurrentMode, DrawCVmode);
  Click(20, 30);
  // The first click only starts the curve; the object appears with the second point.
  EXPECT_TRUE(Curves().empty()) << "one point makes no object yet";
  Click(60, 30);
  ASSERT_EQ(Curves().size(), 1u);
  Click(60, 90);
  EXPECT_EQ(Text(W->nLMPanel), "nC: 0, nP: 3");
  EXPECT_EQ(W->CurveTool().nCurvePoints(), 3);
  // The right click ends the curve without adding its own position, so three points remain and the
  // mode returns to Edit.
  Click(100, 100, Qt::RightButton);
  EXPECT_EQ(CurrentMode, EditMode);
  const std::vector<int> c = Curves();
  ASSERT_EQ(c.size(), 1u);
  const std::vector<TIEPoint> p = Points(c[0]);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].x, 20);
  EXPECT_EQ(p[2].y, 90);
  EXPECT_EQ(nCurves, before + 1);
  EXPECT_TRUE(SpecimenChanged);
  // The curve reaches the specimen with y counted upward.
  ASSERT_TRUE(W->PutSpecimen(CurrentSpecimen));
  ASSERT_EQ(ActiveSpecimen->nCurves(), 1u);
}

TEST_F(TCurves, ADoubleClickOnTheCurveEndsIt) {
  OpenImage();
  W->SetMode(DrawCVmode);
  Click(20, 30);
  Click(80, 30);
  // The double click falls on (80, 30), the point just placed.
  QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, Scr(80, 30));
  EXPECT_EQ(CurrentMode, EditMode);
  ASSERT_EQ(Curves().size(), 1u);
  EXPECT_EQ(nCurves, 1);
  // The presses of the double click on the last point leave no repeated point.
  EXPECT_EQ(Points(Curves()[0]).size(), 2u);
}

TEST_F(TCurves, ASingleClickLeavesNoCurve) {
  OpenImage();
  W->SetMode(DrawCVmode);
  Click(20, 30);
  Click(100, 100, Qt::RightButton);
  EXPECT_TRUE(Curves().empty());
  EXPECT_EQ(nCurves, 0);
  EXPECT_EQ(CurrentMode, EditMode);
}

TEST_F(TCurves, AClosedCurveStoresTheSamePointsAsAnOpenOne) {
  // Each round removes its curve at the end, so the next round's back() and the single specimen
  // curve are that round's own.
  OpenImage();
  std::vector<std::vector<Tcoords>> stored;
  for (const bool closed : {false, true}) {
    // Only the close option differs between rounds; the checks show closing sets a flag on the
    // object and adds no repeated point to the stored list.
    W->ClosecurveMenu->setChecked(closed);
    W->SetMode(DrawCVmode);
    for (auto [x, y] : {std::pair{10, 10}, {50, 10}, {50, 60}}) Click(x, y);
    Click(5, 5, Qt::RightButton);
    const int h = Curves().back();
    EXPECT_EQ(Layer().ObjPolylineClosed(h), closed);
    ASSERT_TRUE(W->PutSpecimen(CurrentSpecimen));
    ASSERT_EQ(ActiveSpecimen->nCurves(), 1u);
    const Txy* c = ActiveSpecimen->Curves()->Items(0);
    std::vector<Tcoords> pts;
    for (int i = 1; i <= c->n(); ++i) pts.push_back(c->GetXY(i));
    stored.push_back(pts);
    Layer().RemoveObject(h);
  }
  EXPECT_EQ(stored[0], stored[1]);
}

// One row per measure: test name, scale set before the command, the menu handler to call, and the
// status text it must leave.
struct TMeasureRow {
  const char* Name;
  double Scale;
  void (TMorvexF::*Command)();
  const char* Status;
};

class TCurveMeasures : public TCurves, public ::testing::WithParamInterface<TMeasureRow> {};

TEST_P(TCurveMeasures, ShowTheCountAndTheValue) {
  OpenImage();
  CurveOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  Scale = GetParam().Scale;
  (W.get()->*GetParam().Command)();
  EXPECT_EQ(Text(W->FileNamePanel), GetParam().Status);
}

const TMeasureRow kMeasureRows[] = {
    {"Area", 1, &TMorvexF::CurveAreaMenuClick, " Pts=4, Area=100"},
    {"AreaUnscaledAtZero", 0, &TMorvexF::CurveAreaMenuClick, " Pts=4, Area=100"},
    {"AreaScaled", 0.5, &TMorvexF::CurveAreaMenuClick, " Pts=4, Area=25.000000"},
    {"Length", 1, &TMorvexF::CurvelengthMenuClick, " Pts=4, Length=30"},
    {"LengthScaled", 0.5, &TMorvexF::CurvelengthMenuClick, " Pts=4, Length=15.000000"},
};

INSTANTIATE_TEST_SUITE_P(Curve, TCurveMeasures, ::testing::ValuesIn(kMeasureRows),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TCurves, SaveCurveAreaAndLengthAppendTheirListingLines) {
  OpenImage();
  const int h = CurveOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // Each command appends a formatted line to the report listing, read back as its last line.
  W->SavecurveareaMenuClick();
  EXPECT_EQ(LastListingLine(), "Curve area =  100.0000000");
  W->SavecurvelengthMenuClick();
  EXPECT_EQ(LastListingLine(), "Curve length =   30.0000000");
  // Not a curve: nothing is measured and the last value is written again.
  Layer().UnSelAllObjects();
  W->SavecurveareaMenuClick();
  EXPECT_EQ(LastListingLine(), "Curve area =  100.0000000");
  (void)h;
}

TEST_F(TCurves, DuplicateRemovalComparesNeighboursOnly) {
  OpenImage();
  // Only neighbours are compared: the second (5, 5) matches the first and goes, while the last (5,
  // 5) follows (6, 5) and stays, leaving x 5, 6, 5.
  const int h = CurveOf({{5, 5}, {5, 5}, {6, 5}, {5, 5}});
  // Cleared first so the check after proves the removal itself marks the specimen changed.
  SpecimenChanged = false;
  W->RemoveDuplicateCurvePoints(h);
  const std::vector<TIEPoint> p = Points(h);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ((std::vector<int>{p[0].x, p[1].x, p[2].x}), (std::vector<int>{5, 6, 5}));
  EXPECT_TRUE(SpecimenChanged);
}

TEST_F(TCurves, DuplicateRemovalKeepsPointsReadFromTheDataFile) {
  OpenImage();
  const int h = CurveOf({{5, 5}, {5, 5}, {6, 5}});
  // Two points of the file that fall on one pixel.
  SetPolylineSource(Layer(), h, {{5.2, 394.9}, {5.4, 395.1}, {6.0, 395.0}});
  ASSERT_EQ(Layer().Obj(h).Source.size(), 12u);
  ASSERT_EQ(Points(h).size(), 3u);
  SpecimenChanged = false;
  // Points that carry a source from the data file are kept even though two share a pixel, the
  // specimen is not marked changed, and all three survive UpdateObjects too.
  W->RemoveDuplicateCurvePoints(h);
  ASSERT_EQ(Points(h).size(), 3u);
  W->UpdateObjects();
  EXPECT_EQ(Points(h).size(), 3u);
  EXPECT_FALSE(SpecimenChanged);
  // A point clicked onto the pixel of the last one goes.
  std::vector<TIEPoint> p = Points(h);
  p.push_back(p.back());
  Layer().SetObjPolylinePoints(h, p);
  W->RemoveDuplicateCurvePoints(h);
  EXPECT_EQ(Points(h).size(), 3u);
  EXPECT_TRUE(SpecimenChanged);
}

TEST_F(TCurves, ResamplingBySteps11To6KeepsEveryOtherPoint) {
  OpenImage();
  std::vector<Ticoords> pts;
  // Eleven points 10 apart in x, with y varying by i % 3 so the curve is not straight.
  for (int i = 0; i <= 10; ++i) pts.push_back({10 + 10 * i, 20 + (i % 3)});
  const int h = CurveOf(pts);
  // The option preselects the by-steps method the dialog is checked to show.
  W->OutlinelengthinstepsMenu->setChecked(true);
  WithResampleDialog([&] { W->ResamplecurveMenuClick(); },
                     [](TResampleCurveF& d) {
                       EXPECT_EQ(d.nPointsLab->text().toStdString(), "Number of points: 11");
                       EXPECT_EQ(d.nNewPointsEdit->text().toStdString(), "11");
                       EXPECT_TRUE(d.ByStepsRB->isChecked());
                       // 11 points to 6 means 10 gaps become 5, a step of 2, so indexes 0, 2, 4,
                       // 6, 8 and 10 are kept.
                       d.nNewPointsEdit->setText("6");
                       QTest::mouseClick(d.OKbtn, Qt::LeftButton);
                     });
  const std::vector<TIEPoint> p = Points(h);
  ASSERT_EQ(p.size(), 6u);
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(p[j].x, pts[2 * j].x);
    EXPECT_EQ(p[j].y, pts[2 * j].y);
  }
  // ResampleCount records the new count, and saving just the outlines becomes available.
  EXPECT_EQ(W->ResampleCount, 6);
  EXPECT_TRUE(W->SavejustoutlinesMenu->isEnabled());
}

TEST_F(TCurves, ResamplingByLengthPutsTheMidpointOnAStraightCurve) {
  OpenImage();
  // A straight 10-pixel segment resampled by length into 3 points puts the middle one at half the
  // length, (5, 0).
  const int h = CurveOf({{0, 0}, {10, 0}});
  // The option starts on by steps; choosing by length in the dialog must clear it afterwards.
  W->OutlinelengthinstepsMenu->setChecked(true);
  WithResampleDialog([&] { W->ResamplecurveMenuClick(); },
                     [](TResampleCurveF& d) {
                       d.ByLengthRB->setChecked(true);
                       d.nNewPointsEdit->setText("3");
                       QTest::mouseClick(d.OKbtn, Qt::LeftButton);
                     });
  const std::vector<TIEPoint> p = Points(h);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1].x, 5);
  EXPECT_EQ(p[1].y, 0);
  EXPECT_FALSE(W->OutlinelengthinstepsMenu->isChecked()) << "the option keeps the method";
}

struct TRefusedRow {
  const char* Name;
  std::vector<Ticoords> Points;
  // BySteps picks the method chosen in the dialog; Count is the raw text typed as the new number
  // of points.
  bool BySteps;
  const char* Count;
};

class TResampleRefused : public TCurves, public ::testing::WithParamInterface<TRefusedRow> {};

TEST_P(TResampleRefused, KeepsTheDialogOpenWithTheWarning) {
  OpenImage();
  const int h = CurveOf(GetParam().Points);
  W->RemoveDuplicateCurvePoints(h);  // the command's first step; a refusal changes no more
  const std::vector<TIEPoint> before = Points(h);
  // The option is set against the row's method, so the final check proves the dialog's choice, not
  // the preset, decided it.
  W->OutlinelengthinstepsMenu->setChecked(!GetParam().BySteps);
  WithResampleDialog([&] { W->ResamplecurveMenuClick(); },
                     [&](TResampleCurveF& d) {
                       (GetParam().BySteps ? d.ByStepsRB : d.ByLengthRB)->setChecked(true);
                       EXPECT_FALSE(d.WarnLab->isVisible());
                       // Sounds are counted before OK so exactly one beep per refusal can be
                       // checked.
                       const int sounds = FDialogs->Sounds();
                       d.nNewPointsEdit->setText(GetParam().Count);
                       QTest::mouseClick(d.OKbtn, Qt::LeftButton);
                       EXPECT_TRUE(d.isVisible());
                       EXPECT_TRUE(d.WarnLab->isVisible());
                       EXPECT_EQ(d.WarnLab->text().toStdString(), "Number of points invalid!");
                       EXPECT_EQ(FDialogs->Sounds(), sounds + 1) << "the beep";
                       // Neither Escape nor the window's close button end it.
                       QTest::keyClick(&d, Qt::Key_Escape);
                       d.close();
                       // The dialog stays up; the helper's Cancel click then ends it.
                       EXPECT_TRUE(d.isVisible());
                     });
  // The refused resample leaves the point count as it was after duplicate removal.
  EXPECT_EQ(Points(h).size(), before.size());
  // The option follows the method chosen even though the input was refused.
  EXPECT_EQ(W->OutlinelengthinstepsMenu->isChecked(), GetParam().BySteps);
}

// Three points cannot grow to 4 by steps; by length, 1 point is too few, a non-number is refused,
// and identical points give zero length.
const TRefusedRow kRefusedRows[] = {
    {"StepsCannotGrow", {{0, 0}, {10, 0}, {20, 5}}, true, "4"},
    {"OnePointIsTooFew", {{0, 0}, {10, 0}, {20, 5}}, false, "1"},
    {"NotANumber", {{0, 0}, {10, 0}, {20, 5}}, false, "x"},
    // All points in one place: nothing to spread new points along.
    {"ByLengthWithoutLength", {{7, 7}, {7, 7}, {7, 7}}, false, "5"},
};

INSTANTIATE_TEST_SUITE_P(Curve, TResampleRefused, ::testing::ValuesIn(kRefusedRows),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TCurves, ByLengthMayGrowACurve) {
  OpenImage();
  const int h = CurveOf({{0, 0}, {10, 0}, {20, 0}});
  // With no option preset, the dialog is switched to by length, which, unlike by steps, accepts
  // more points than the curve has: 3 become 5.
  WithResampleDialog([&] { W->ResamplecurveMenuClick(); },
                     [](TResampleCurveF& d) {
                       d.ByLengthRB->setChecked(true);
                       d.nNewPointsEdit->setText("5");
                       QTest::mouseClick(d.OKbtn, Qt::LeftButton);
                     });
  EXPECT_EQ(Points(h).size(), 5u);
}

TEST_F(TCurves, DeleteCurvePointAndDeleteCurveFromTheEditMenu) {
  OpenImage();
  const int h = CurveOf({{40, 40}, {120, 40}, {120, 140}});
  W->SetMode(EditMode);
  Select(h);
  // A right click on the middle point opens the edit menu for it.
  Click(120, 40, Qt::RightButton);
  ASSERT_TRUE(W->EditPopupMenu->isVisible());
  EXPECT_TRUE(W->DeletecurvepointMenu->isVisible());
  EXPECT_TRUE(W->CurvelengthMenu->isVisible());
  W->EditPopupMenu->hide();
  // The delete-point item removes that middle point, leaving (40, 40) and (120, 140).
  W->DeletecurvepointMenu->trigger();
  const std::vector<TIEPoint> p = Points(h);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].y, 140);
  EXPECT_TRUE(SpecimenChanged);
  // The caption marks unsaved changes with "* " between the prefix and the data file name.
  EXPECT_EQ(W->windowTitle().toStdString(), CaptionPrefix + "* " + DataFileName);
  Select(h);
  W->DeletecurveMenu->trigger();
  EXPECT_FALSE(Layer().IsObject(h));
}

}  // namespace
