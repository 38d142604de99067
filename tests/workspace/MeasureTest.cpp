// Scale, lengths and angles through the real window and its Measure page; the measurement
// menu, the add-variable dialog and the specimen information window.

#include <QAbstractButton>
#include <QCheckBox>
#include <QCursor>
#include <QTimer>
#include <functional>
#include <optional>

#include "model/Text.h"
#include "outline/MeasureTool.h"
#include "windows/AddVariable.h"
#include "windows/MeasurePage.h"
#include "windows/lmkInfo.h"
#include "workspace/DigitizeFixture.h"

namespace {

// Fixture for the measure tests: opens images, reaches the Measure page through its shortcut, and
// draws reference lines, lengths and angles with mouse clicks.
class TMeasure : public TDigitizeFixture {
 protected:
  // A 400 x 300 image without a scale, at 100 %.
  void OpenPlain() {
    Open(MakeImage("plain.png", 400, 300));
    ASSERT_DOUBLE_EQ(View().Zoom(), 100);
  }
  // Two images without a scale in one data file.
  std::string TwoSpecimens() {
    // Both images must exist on disk before the data file naming them is opened.
    MakeImage("a.png", 400, 300);
    MakeImage("b.png", 400, 300);
    const std::string path = File("two.lmk");
    // Two specimens of one landmark each. Each names its image and an ID, "first" or "second",
    // which later tests read back.
    Put(path, "LM=1\n10 10\nIMAGE=a.png\nID=first\nLM=1\n20 20\nIMAGE=b.png\nID=second\n");
    return path;
  }
  // The Measure page, reached as the user does: Alt+S in the main window.
  TMeasurePage& Page() {
    QTest::keyClick(W.get(), Qt::Key_S, Qt::AltModifier);
    // The pages are laid out only once pending events are processed; only after that is
    // W->MeasurePage() used.
    QApplication::processEvents();  // the image tools window lays its pages out
    TMeasurePage* p = W->MeasurePage();
    EXPECT_NE(p, nullptr);
    // Throwing ends the test at this point, rather than returning a reference through a null
    // pointer.
    if (!p) throw std::runtime_error("no Measure page");
    return *p;
  }
  // Press, move, press: how a line is drawn in the scale and measure modes.
  void Line(int x1, int y1, int x2, int y2) {
    // The first click starts the line and the second ends it. The move between them lets the view
    // follow the pointer, as it does while drawing.
    Click(x1, y1);
    Move(x2, y2);
    Click(x2, y2);
  }
  static void Type(QLineEdit* e, const std::string& text) {
    // Clearing the box and typing key by key gives one edit per character. The page acts on each
    // one, which some tests rely on.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, QString::fromStdString(text));
  }
  static void ChooseUnit(TMeasurePage& p, int unit) {
    p.UnitsCombo->setCurrentIndex(unit);
    // In Qt, setCurrentIndex alone does not emit activated, so the signal is sent here to act as a
    // user's choice.
    emit p.UnitsCombo->activated(unit);
  }
  // A reference line of `pixels` pixels along row 100, accepted with `length`.
  void SetScale(TMeasurePage& p, int pixels, const std::string& length) {
    // An ASSERT in this helper returns only from SetScale, so callers check Scale or the mode
    // themselves afterwards.
    QTest::mouseClick(p.SetScaleBtn, Qt::LeftButton);
    ASSERT_EQ(CurrentMode, ScaleMode1);
    // The line runs along screen row 100 from x = 50. With pixels = 0, its two ends coincide.
    Line(50, 100, 50 + pixels, 100);
    Type(p.ReferenceLengthEdit, length);
    QTest::mouseClick(p.ScaleOKbtn, Qt::LeftButton);
  }
  // Read by MeasurementMenuAddsToTheListingAndAsVariable to compare with the cursor position where
  // the menu opened.
  QPoint FDialogPos;  // where the add-variable dialog showed last
  std::vector<int> Objects(int id) {
    std::vector<int> found;
    // Visits the layer in index order and collects the handle of every object with the given ID.
    for (int k = 0; k < Layer().ObjectsCount(); ++k)
      if (Layer().ObjID(Layer().GetObjFromIndex(k)) == id)
        found.push_back(Layer().GetObjFromIndex(k));
    return found;
  }
  // A length measured in measure mode; its label.
  std::string Measure(int x1, int y1, int x2, int y2) {
    // The measure button is clicked only when not already in measure mode.
    if (CurrentMode != MeasureMode1) W->MeasureModeSB->click();
    Line(x1, y1, x2, y2);
    const int h = W->MeasureTool().MeasureObj();
    return h >= 0 && Layer().IsObject(h) ? Layer().ObjText(h) : std::string("<none>");
  }
  // Runs open, which shows the add-variable dialog modally; the dialog is answered as the
  // user would: it shows the offered text, `typed` replaces it when given, then OK or Cancel.
  // Answers the text the dialog offered ("<not shown>" when it never opened).
  std::string AnswerAddVariable(const std::function<void()>& open, bool ok,
                                std::optional<std::string> typed = std::nullopt) {
    // Stays "<not shown>" if no dialog becomes visible within the polling window.
    std::string offered = "<not shown>";
    int tries = 0;
    // open() blocks in the dialog's modal loop, so the answer has to come from timers. look checks
    // every 10 ms and gives up after 200 tries, about two seconds.
    std::function<void()> look = [&] {
      auto* d = qobject_cast<TAddVariableF*>(AddVariableF.data());
      // The dialog may not exist yet, or exist but not be shown yet.
      if (!d || !d->isVisible()) {
        if (++tries < 200) QTimer::singleShot(10, look);
        return;
      }
      offered = d->NewVariableEdit->text().toStdString();
      FDialogPos = d->pos();
      // The add-variable dialog is expected to stay on top of other windows.
      EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
      if (typed) d->NewVariableEdit->setText(QString::fromStdString(*typed));
      QTest::mouseClick(ok ? d->OKbtn : d->CancelBtn, Qt::LeftButton);
    };
    // Queued before open() runs, so it fires inside the modal loop.
    QTimer::singleShot(0, look);
    open();
    return offered;
  }
};

TEST_F(TMeasure, ReferenceLineSetsTheScaleAndLengthsReadInTheUnit) {
  OpenPlain();
  TMeasurePage& p = Page();
  // Unit index 5 is the one whose labels read "mm" later in this test.
  ChooseUnit(p, 5);
  EXPECT_EQ(Units, 5);
  QTest::mouseClick(p.SetScaleBtn, Qt::LeftButton);
  // While a reference line is pending, Set scale is disabled and OK is enabled.
  EXPECT_FALSE(p.SetScaleBtn->isEnabled());
  EXPECT_TRUE(p.ScaleOKbtn->isEnabled());
  EXPECT_EQ(Text(W->FileNamePanel), "Draw reference length");
  Click(50, 100);
  // The first press moves to the second scale mode; the second press returns to the first.
  EXPECT_EQ(CurrentMode, ScaleMode2);
  Move(250, 100);
  const int ref = W->MeasureTool().ScaleObj();
  ASSERT_GE(ref, 0);
  // While the reference line is drawn it is labelled with its pixel length, " 200 ".
  EXPECT_EQ(Layer().ObjText(ref), " 200 ");
  EXPECT_EQ(Layer().ObjID(ref), idMeasureLine);
  EXPECT_EQ(Layer().ObjKind(ref), TIEVObjectKind::iekLINELABEL);
  Click(250, 100);
  EXPECT_EQ(CurrentMode, ScaleMode1);
  Type(p.ReferenceLengthEdit, "10");
  QTest::mouseClick(p.ScaleOKbtn, Qt::LeftButton);

  // Scale is reference length over pixels: 10 / 200 = 0.05 per pixel. It is stored in the global
  // Scale, in the first ScaleList entry and on the active specimen.
  EXPECT_DOUBLE_EQ(Scale, 0.05);
  ASSERT_GE(ScaleList.size(), 1u);
  EXPECT_DOUBLE_EQ(ScaleList[0], 0.05);
  EXPECT_DOUBLE_EQ(ActiveSpecimen->scale(), 0.05);
  EXPECT_EQ(p.ImageScaleLengthPanel->text().toStdString(), "     200");
  EXPECT_EQ(p.ScaleFactorPanel->text().toStdString(), "0.050000");
  EXPECT_EQ(Text(W->FileNamePanel), "Reference length defined");
  EXPECT_EQ(Text(W->ScalePanel), "Scale=0.050000");
  // Accepting a scale leaves the window in measure mode.
  EXPECT_EQ(CurrentMode, MeasureMode1);
  EXPECT_TRUE(Objects(idMeasureLine).empty()) << "the reference line goes with OK";
  EXPECT_TRUE(SpecimenChanged);

  const std::string label = Measure(100, 150, 200, 150);
  // A 100-pixel line at 0.05 per pixel reads 5.00 mm. It takes the next variable number,
  // nVariables + 1.
  EXPECT_EQ(label, Format("M%d=%0.2f %s ", {nVariables + 1, 5.0, "mm"}));
  EXPECT_EQ(Text(W->FileNamePanel), label);
  EXPECT_EQ(p.MeasurePanel->text().toStdString(), label);
  EXPECT_EQ(CurrentMode, MeasureMode1);
  EXPECT_EQ(Objects(idMeasureLine).size(), 1u) << "the view put no second line";

  // Editing the reference length afterwards rescales.
  Type(p.ReferenceLengthEdit, "20");
  EXPECT_DOUBLE_EQ(Scale, 0.1);
  EXPECT_EQ(p.ScaleFactorPanel->text().toStdString(), "  0.10000");
  EXPECT_DOUBLE_EQ(ActiveSpecimen->scale(), 0.1);
}

TEST_F(TMeasure, BadReferenceLinesAndLengthsLeaveTheScaleAlone) {
  OpenPlain();
  TMeasurePage& p = Page();
  // OK before any line: undefined.
  QTest::mouseClick(p.SetScaleBtn, Qt::LeftButton);
  // OK with no reference line drawn shows "undefined", and Scale stays 1.
  QTest::mouseClick(p.ScaleOKbtn, Qt::LeftButton);
  EXPECT_EQ(p.ScaleFactorPanel->text().toStdString(), "undefined");
  EXPECT_DOUBLE_EQ(Scale, 1);

  struct TCase {
    const char* Name;
    int Pixels;
    const char* Length;
    const char* Message;
  };
  // Each case draws a line and types a length; each should leave the scale at 1 and show its
  // message. A 0-pixel line has both ends on the same point.
  const TCase cases[] = {
      {"not a number", 200, "ten", "'ten' is not a valid floating point value"},
      {"zero length", 200, "0", "The reference length must be a number above 0."},
      {"negative length", 200, "-5", "The reference length must be a number above 0."},
      {"line without length", 0, "10", "The reference line has no length. Draw it again."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FDialogs->Clear();
    SetScale(p, c.Pixels, c.Length);
    EXPECT_TRUE(FDialogs->Shown(c.Message));
    EXPECT_DOUBLE_EQ(Scale, 1);
    // The first ScaleList entry may be absent or 0, but no scale may have been put there.
    EXPECT_TRUE(ScaleList.empty() || ScaleList[0] == 0);
    // The line stays to be accepted again.
    EXPECT_GE(W->MeasureTool().ScaleObj(), 0);
    EXPECT_EQ(CurrentMode, ScaleMode1);
  }
  // Typing a length that is no length after a good scale changes nothing either.
  SetScale(p, 100, "5");
  ASSERT_DOUBLE_EQ(Scale, 0.05);
  for (const char* typed : {"0", "-1", "abc", ""}) {
    // Zero, negative, non-numeric and empty entries while typing must all keep the previous scale.
    Type(p.ReferenceLengthEdit, typed);
    EXPECT_DOUBLE_EQ(Scale, 0.05) << typed;
  }
}

TEST_F(TMeasure, WithoutAScaleLengthsArePixelsWhateverTheUnit) {
  OpenPlain();
  TMeasurePage& p = Page();
  // With Scale at 1 the unit is ignored. A 100-pixel vertical line reads 100.00 pix whichever unit
  // index is chosen.
  for (int unit : {0, 1, 5, 7}) {
    ChooseUnit(p, unit);
    const std::string label = Measure(10, 10, 10, 110);
    EXPECT_EQ(label.substr(label.find('=')), "=100.00 pix ") << UnitName(unit);
  }
}

TEST_F(TMeasure, ClearShowsPixelsButKeepsTheUnit) {
  OpenPlain();
  TMeasurePage& p = Page();
  ChooseUnit(p, 4);
  SetScale(p, 200, "10");
  ASSERT_DOUBLE_EQ(Scale, 0.05);
  // Clear sets Scale back to 1. The combo shows Pixels, but Units keeps the chosen index 4.
  QTest::mouseClick(p.ClearRulerBtn, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(Scale, 1);
  EXPECT_EQ(p.UnitsCombo->currentText().toStdString(), "Pixels");
  EXPECT_EQ(Units, 4);
  for (QLineEdit* e : {p.ReferenceLengthEdit, p.ImageScaleLengthPanel, p.ScaleFactorPanel})
    EXPECT_EQ(e->text().toStdString(), "1") << e->objectName().toStdString();
  EXPECT_NE(ListingText().find("Scale factor is cleared - measurements will be in pixels"),
            std::string::npos);
  EXPECT_TRUE(p.SetScaleBtn->isEnabled());
  EXPECT_FALSE(p.ScaleOKbtn->isEnabled());
  EXPECT_EQ(Text(W->ScalePanel), "");
  // The first ScaleList entry is 0 after a clear.
  EXPECT_DOUBLE_EQ(ScaleList[0], 0);
  const std::string label = Measure(10, 10, 60, 10);
  EXPECT_EQ(label.substr(label.find('=')), "=50.00 pix ");
  // Typing a length now makes no scale from a line nobody drew.
  Type(p.ReferenceLengthEdit, "3");
  EXPECT_DOUBLE_EQ(Scale, 1);
  // The page does not bring the old scale back, and the file gets none.
  p.Refresh();
  EXPECT_DOUBLE_EQ(Scale, 1);
  FDialogs->QueueFile(File("cleared.lmk"));
  W->SaveMenuClick();
  // A cleared scale writes no SCALE= entry to the saved file.
  EXPECT_EQ(Slurp(File("cleared.lmk")).find("SCALE="), std::string::npos);
}

TEST_F(TMeasure, MeasurementsShareANumberUntilOneIsCounted) {
  OpenPlain();
  TMeasurePage& p = Page();
  const int n = nVariables;
  // Nothing drawn yet: the buttons say so and count nothing.
  QTest::mouseClick(p.AddToListingBtn, Qt::LeftButton);
  EXPECT_EQ(Text(W->FileNamePanel), "No measurement: draw a length or point at one");
  EXPECT_EQ(nVariables, n);
  // Uncounted lengths keep reusing number n + 1. At scale 1, each 50-pixel line reads 50.00 pix.
  EXPECT_EQ(Measure(10, 10, 60, 10).substr(0, 3), Format("M%d=", {n + 1}));
  EXPECT_EQ(Measure(10, 30, 60, 30).substr(0, 3), Format("M%d=", {n + 1}));
  // Adding it to the listing counts it; the next one takes the next number.
  QTest::mouseClick(p.AddToListingBtn, Qt::LeftButton);
  EXPECT_NE(ListingText().find(Format("Length = M%d=50.00 pix", {n + 1})), std::string::npos);
  EXPECT_EQ(nVariables, n + 1);
  EXPECT_TRUE(MeasureCounted);
  QTest::mouseClick(p.AddToListingBtn, Qt::LeftButton);
  EXPECT_EQ(nVariables, n + 1) << "counted once";
  // Once counted, the next length takes n + 2.
  EXPECT_EQ(Measure(10, 50, 60, 50).substr(0, 3), Format("M%d=", {n + 2}));
}

TEST_F(TMeasure, AZeroLengthMeasurementIsGivenBack) {
  OpenPlain();
  Page();
  Measure(10, 10, 60, 10);
  const int before = int(Objects(idMeasureLine).size());
  W->MeasureModeSB->click();
  // Two presses on the same point draw a zero-length line. It is removed, no handle is kept, the
  // number is handed back and the status reads "0".
  Click(100, 100);
  Click(100, 100);
  EXPECT_EQ(int(Objects(idMeasureLine).size()), before);
  EXPECT_EQ(W->MeasureTool().MeasureObj(), -1);
  EXPECT_EQ(W->MeasureTool().MeasureNo(), nVariables);
  EXPECT_EQ(Text(W->FileNamePanel), "0");
  EXPECT_EQ(CurrentMode, MeasureMode1);
}

TEST_F(TMeasure, ARelabelledLineKeepsItsTextUpToTheEqualsSign) {
  OpenPlain();
  TMeasurePage& p = Page();
  SetScale(p, 200, "10");
  // Unit index 4 labels lengths in cm. The scale is 10 / 200 = 0.05 per pixel.
  ChooseUnit(p, 4);
  // While it is drawn.
  W->MeasureModeSB->click();
  Click(100, 100);
  Move(150, 100);
  const int h = W->MeasureTool().MeasureObj();
  ASSERT_GE(h, 0);
  // A user label is put mid-draw. The length after "=" is rewritten as the line grows: 100 pixels
  // at 0.05 per pixel is 5.00 cm.
  Layer().SetObjText(h, "Leaf width=2.50 cm ");
  Move(200, 100);
  EXPECT_EQ(Layer().ObjText(h), "Leaf width=5.00 cm ");
  Click(200, 100);

  // Dragging its end in edit mode.
  Layer().SetObjText(h, "Tip=5.00 cm ");
  W->SetMode(EditMode);
  Move(150, 100);
  ASSERT_TRUE(Layer().IsSelObject(h));
  // Hovering over the line shows its length alone, without the label, on the page.
  EXPECT_EQ(p.MeasurePanel->text().toStdString(), " 5.00 cm ") << "the length pointed at";
  QTest::mousePress(View().viewport(), Qt::LeftButton, {}, Scr(200, 100));
  QTest::mouseMove(View().viewport(), Scr(300, 100));
  QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, Scr(300, 100));
  EXPECT_EQ(Layer().ObjWidth(h), 200);
  EXPECT_EQ(Layer().ObjText(h), "Tip=10.00 cm ");
  EXPECT_EQ(Objects(idAngle).size(), 0u) << "edit mode puts no angles or lines";
  EXPECT_EQ(Objects(idMeasureLine).size(), 1u);
}

TEST_F(TMeasure, ADoubleClickRenamesAMeasurementAndADragKeepsTheName) {
  OpenPlain();
  TMeasurePage& p = Page();
  SetScale(p, 200, "10");
  ChooseUnit(p, 4);
  Measure(100, 100, 200, 100);
  const int h = W->MeasureTool().MeasureObj();
  ASSERT_GE(h, 0);
  W->SetMode(EditMode);
  // The queued text answers the rename prompt. The label becomes that text plus a space until the
  // next length update fills in the value.
  FDialogs->QueueText("Leaf width=");
  QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, Scr(150, 100));
  EXPECT_TRUE(FDialogs->Shown("Label of the measurement:"));
  EXPECT_EQ(Layer().ObjText(h), "Leaf width= ");
  // Dragging the end recomputes the value after the new name: 200 pixels at 0.05 per pixel gives
  // 10.00 cm.
  QTest::mousePress(View().viewport(), Qt::LeftButton, {}, Scr(200, 100));
  QTest::mouseMove(View().viewport(), Scr(300, 100));
  QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, Scr(300, 100));
  EXPECT_EQ(Layer().ObjText(h), "Leaf width=10.00 cm ");
  // Cancel keeps the label.
  FDialogs->QueueCancel();
  QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, Scr(150, 100));
  EXPECT_EQ(Layer().ObjText(h), "Leaf width=10.00 cm ");
}

TEST_F(TMeasure, LabelLinesOffDrawsPlainLines) {
  OpenPlain();
  TMeasurePage& p = Page();
  // The checkbox flips the global LabelLines. When it is off, lines are drawn without a label.
  p.LabelLinesCB->click();
  EXPECT_FALSE(LabelLines);
  Measure(10, 10, 60, 10);
  EXPECT_EQ(Layer().ObjKind(W->MeasureTool().MeasureObj()), TIEVObjectKind::iekLINE);
  p.LabelLinesCB->click();
  Measure(10, 30, 60, 30);
  EXPECT_EQ(Layer().ObjKind(W->MeasureTool().MeasureObj()), TIEVObjectKind::iekLINELABEL);
}

TEST_F(TMeasure, MeasurementClearRemovesOnlyTheLineDrawnLast) {
  OpenPlain();
  TMeasurePage& p = Page();
  Measure(10, 10, 60, 10);
  const int first = W->MeasureTool().MeasureObj();
  Measure(10, 30, 60, 30);
  // Clear removes only the most recent measurement line; the first one stays.
  QTest::mouseClick(p.MeasureClearBtn, Qt::LeftButton);
  ASSERT_EQ(Objects(idMeasureLine).size(), 1u);
  EXPECT_EQ(Objects(idMeasureLine)[0], first);
}

TEST_F(TMeasure, ThreePressesMakeOneLabelledAngle) {
  OpenPlain();
  // The angle's pen colour is taken from MeasureColor.
  MeasureColor = clBlue;
  W->AngleModeSB->click();
  ASSERT_EQ(CurrentMode, AngleMode1);
  // The presses step through the three angle modes and back to the first. Arms from (200, 100) to
  // (100, 100) and to (200, 200) meet at 90 degrees.
  Click(100, 100);
  EXPECT_EQ(CurrentMode, AngleMode2);
  Click(200, 100);
  EXPECT_EQ(CurrentMode, AngleMode3);
  Click(200, 200);
  EXPECT_EQ(CurrentMode, AngleMode1);
  const std::vector<int> angles = Objects(idAngle);
  ASSERT_EQ(angles.size(), 1u);
  const int a = angles[0];
  EXPECT_EQ(Layer().ObjKind(a), TIEVObjectKind::iekANGLE);
  EXPECT_EQ(Layer().ObjPenColor(a), static_cast<TIEColor>(clBlue));
  EXPECT_NEAR(Layer().GetAngleValue(a), 90, 1e-9);
  EXPECT_EQ(Layer().ObjText(a), Format("A%d=%0.2f°", {nVariables + 1, 90.0}));
  // The finished angle is not sizeable, and no measurement line is left behind.
  EXPECT_FALSE(Layer().ObjStyle(a) & ievsSizeable);
  EXPECT_TRUE(Objects(idMeasureLine).empty());

  // A second angle leaves the first; pointing at one shows its value on the page.
  TMeasurePage& p = Page();
  // Line's two clicks plus one more make the three presses of a second angle.
  Line(300, 100, 350, 100);
  Click(350, 150);
  EXPECT_EQ(Objects(idAngle).size(), 2u);
  EXPECT_TRUE(Layer().IsObject(a));
  // Hovering on the first angle's arm shows its value on the page.
  Move(150, 100);
  EXPECT_EQ(p.MeasurePanel->text().toStdString(), " 90.00°");
}

TEST_F(TMeasure, MeasurementMenuAddsToTheListingAndAsVariable) {
  OpenPlain();
  TMeasurePage& p = Page();
  // 3 / 100 = 0.03 per pixel, so the 100-pixel line measures 3.00 cm with unit 4.
  SetScale(p, 100, "3");
  ChooseUnit(p, 4);
  const int n = nVariables;
  Measure(100, 100, 200, 100);
  const int line = W->MeasureTool().MeasureObj();
  Layer().SetObjText(line, "M2=3.00 cm ");
  W->AngleModeSB->click();
  Line(100, 200, 200, 200);
  Click(200, 250);
  const int angle = Objects(idAngle).at(0);

  // Over nothing, the commands on one measurement wait.
  W->AngleModeSB->click();
  // With the pointer over empty space, the single-object items are disabled and only Add all to
  // listing is enabled.
  Move(380, 20);
  Click(380, 20, Qt::RightButton);
  ASSERT_TRUE(W->MeasurePopupMenu->isVisible());
  EXPECT_FALSE(W->AddtolistingMenu->isEnabled());
  EXPECT_FALSE(W->AddasvariableMenu->isEnabled());
  EXPECT_FALSE(W->DeleteobjectMenu->isEnabled());
  EXPECT_TRUE(W->AddalltolistingMenu->isEnabled());
  W->MeasurePopupMenu->hide();

  // The menu opens over the line with a right press in measure mode.
  W->MeasureModeSB->click();
  Move(150, 100);
  ASSERT_EQ(OverObject, line);
  // The cursor is placed so the dialog's position can later be compared with where the menu
  // opened.
  QCursor::setPos(300, 200);
  Click(150, 100, Qt::RightButton);
  ASSERT_TRUE(W->MeasurePopupMenu->isVisible());
  EXPECT_TRUE(W->AddtolistingMenu->isEnabled());
  EXPECT_TRUE(W->AddasvariableMenu->isEnabled());
  std::vector<std::string> items;
  for (QAction* a : W->MeasurePopupMenu->actions())
    if (!a->isSeparator()) items.push_back(a->text().toStdString());
  EXPECT_EQ(items,
            (std::vector<std::string>{"Add to listing", "Add all to listing", "Add as variable ...",
                                      "Delete object", "Refresh display"}));
  W->MeasurePopupMenu->hide();
  W->AddtolistingMenu->trigger();
  // The listing line and the status panel take the label without its trailing space.
  EXPECT_NE(ListingText().find("Length = M2=3.00 cm"), std::string::npos);
  EXPECT_EQ(Text(W->FileNamePanel), "M2=3.00 cm");
  EXPECT_EQ(nVariables, n + 1);

  // The dialog offers the label up to and including the number, without the unit. This length is
  // already counted, so the count stays at n + 1.
  EXPECT_EQ(AnswerAddVariable([&] { W->AddasvariableMenu->trigger(); }, true), "M2=3.00");
  EXPECT_EQ(FDialogPos, QCursor::pos()) << "where the menu opened";
  EXPECT_EQ(p.MeasurePanel->text().toStdString(), "3.00");
  EXPECT_EQ(nVariables, n + 1) << "counted already";
  EXPECT_EQ(SpecimenVariables, "M2=3.00");

  W->AddalltolistingMenu->trigger();
  const std::string listing = ListingText();
  // Add all to listing writes the angle too, under its own label.
  EXPECT_NE(listing.find("Angle = A1=90.00°"), std::string::npos);

  // The angle, under the pointer in angle mode.
  W->AngleModeSB->click();
  Move(150, 200);
  ASSERT_EQ(OverObject, angle);
  Click(150, 200, Qt::RightButton);
  W->MeasurePopupMenu->hide();
  EXPECT_EQ(CurrentMode, AngleMode1);
  const std::string offered =
      AnswerAddVariable([&] { W->AddasvariableMenu->trigger(); }, true, "Base angle = 90");
  // For the angle, the dialog offers its label name and value separated by " = ". The name uses n
  // + 1, the number in the angle's label.
  EXPECT_EQ(offered, Format("A%d = 90.00", {n + 1})) << "the number of its label";
  // Added variables are joined with commas, in the order they were added.
  EXPECT_EQ(SpecimenVariables, "M2=3.00,Base angle = 90");

  // Cancel adds nothing; Delete object removes only measurements.
  AnswerAddVariable([&] { W->AddasvariableMenu->trigger(); }, false);
  EXPECT_EQ(SpecimenVariables, "M2=3.00,Base angle = 90");
  W->DeleteobjectMenu->trigger();
  EXPECT_FALSE(Layer().IsObject(angle));
}

TEST_F(TMeasure, AddedVariablesAreJoinedAndCountedOnce) {
  OpenPlain();
  Page();
  ASSERT_EQ(SpecimenVariables, "");
  const int n = nVariables;
  Measure(10, 10, 60, 10);
  const int h = W->MeasureTool().MeasureObj();
  W->Specimeninfo1->trigger();
  auto* info = qobject_cast<TlmkInfoF*>(lmkInfoF.data());
  ASSERT_NE(info, nullptr);
  // A typed line break becomes a space and a blank entry is skipped. Only the first addition
  // counts a variable number.
  for (const char* typed : {"length = 50", "width=3\nmm", "   "})
    AnswerAddVariable([&] { W->AddMeasureAsVariable(h, std::nullopt); }, true, typed);
  EXPECT_EQ(SpecimenVariables, "length = 50,width=3 mm");
  EXPECT_EQ(nVariables, n + 1);
  EXPECT_TRUE(SpecimenChanged);
  // An open information window shows the updated variable list.
  EXPECT_EQ(info->VariablesEdit->text().toStdString(), SpecimenVariables);
  info->close();
}

TEST_F(TMeasure, TheScaleIsCarriedToTheNextSpecimenAndSaved) {
  Open(TwoSpecimens());
  TMeasurePage& p = Page();
  SetScale(p, 200, "10");
  ASSERT_DOUBLE_EQ(Scale, 0.05);
  // Moving to the second specimen keeps the scale. The status panel shows it in a shorter form
  // than the page does.
  W->RightSBClick();
  ASSERT_EQ(CurrentSpecimen, 2);
  EXPECT_DOUBLE_EQ(Scale, 0.05);
  EXPECT_EQ(p.ScaleFactorPanel->text().toStdString(), "0.050000");
  EXPECT_EQ(Text(W->ScalePanel), "S=0.0500");
  const std::string label = Measure(10, 10, 110, 10);
  // A 100-pixel length reads 5.00 in the current unit's abbreviation.
  EXPECT_EQ(label.substr(label.find('=')), Format("=5.00 %s ", {UnitAbbreviation(Units)}));
  const std::string out = File("scaled.lmk");
  FDialogs->QueueFile(out);
  W->SaveMenuClick();
  // The saved file gives both specimens scale 0.05, written with six decimals.
  TdataList back = ReadBack(out);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_DOUBLE_EQ(back.Items(0)->scale(), 0.05);
  EXPECT_DOUBLE_EQ(back.Items(1)->scale(), 0.05);
  EXPECT_NE(Slurp(out).find("SCALE=0.050000"), std::string::npos);
}

TEST_F(TMeasure, InformationWindowEditsAreSavedAndCancelKeepsTheOldID) {
  Open(TwoSpecimens());
  W->Specimeninfo1->trigger();
  auto* info = qobject_cast<TlmkInfoF*>(lmkInfoF.data());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->windowTitle().toStdString(), "Specimen Information");
  const std::string first = DataList->Items(0)->ID(), second = DataList->Items(1)->ID();
  EXPECT_EQ(info->IDEdit->text().toStdString(), first);
  // Filling the boxes when the window opens does not mark the specimen changed; typing into them
  // does.
  EXPECT_FALSE(SpecimenChanged) << "filling the boxes is no edit";
  Type(info->IDEdit, "leaf A");
  Type(info->CommentEdit, "torn tip");
  Type(info->VariablesEdit, "site=3");
  EXPECT_TRUE(SpecimenChanged);
  // Stepping on stores the open window's boxes and fills it from the next specimen.
  W->RightSBClick();
  EXPECT_EQ(info->IDEdit->text().toStdString(), second);
  EXPECT_EQ(DataList->Items(0)->ID(), "leaf A");
  EXPECT_EQ(DataList->Items(0)->comment(), "torn tip");
  EXPECT_EQ(DataList->Items(0)->Variables(), "site=3");

  // Cancel: the old ID stays.
  Type(info->IDEdit, "typo");
  // Cancel hides the window and keeps the second specimen's ID, not the typed text.
  QTest::mouseClick(info->CancelBtn, Qt::LeftButton);
  EXPECT_FALSE(info->isVisible());
  EXPECT_EQ(SpecimenID, second);

  // Close copies back; a line break typed in is kept on one line.
  W->Specimeninfo1->trigger();
  info = qobject_cast<TlmkInfoF*>(lmkInfoF.data());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->IDEdit->text().toStdString(), second);
  info->VariablesEdit->setText("a=1\nb=2");
  // Close copies the boxes back, with a line break stored as a space.
  QTest::mouseClick(info->CloseBtn, Qt::LeftButton);
  EXPECT_EQ(SpecimenVariables, "a=1 b=2");
  // The window is deleted later. Flushing the deferred deletes lets the guarded pointer become
  // null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(lmkInfoF.isNull()) << "freed when closed";
  EXPECT_NE(IniText().find("lmkInfo="), std::string::npos) << "its position is kept";

  const std::string out = File("info.lmk");
  FDialogs->QueueFile(out);
  W->SaveMenuClick();
  TdataList back = ReadBack(out);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(0)->ID(), "leaf A");
  EXPECT_EQ(back.Items(0)->comment(), "torn tip");
  // The second ID is compared after trimming both sides.
  EXPECT_EQ(Trim(back.Items(1)->ID()), Trim(second));
  EXPECT_EQ(back.Items(1)->Variables(), "a=1 b=2");
}

TEST_F(TMeasure, EveryControlHasAName) {
  OpenPlain();
  W->Specimeninfo1->trigger();
  // A dialog built here, so it can be checked without opening it modally.
  TAddVariableF dialog(W.get());
  std::vector<QWidget*> windows = {&Page(), lmkInfoF.data(), &dialog};
  for (QWidget* window : windows) {
    ASSERT_NE(window, nullptr);
    for (QWidget* w : window->findChildren<QWidget*>()) {
      // Only buttons, line edits and combo boxes are checked. A button's text counts as its name;
      // others need an accessible name.
      if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
          !qobject_cast<QComboBox*>(w))
        continue;
      const auto* b = qobject_cast<QAbstractButton*>(w);
      const bool named = !w->accessibleName().isEmpty() || (b && !b->text().isEmpty());
      EXPECT_TRUE(named) << w->objectName().toStdString();
    }
  }
}

TEST_F(TMeasure, EditModeAfterTheMeasureModesPutsNothing) {
  OpenPlain();
  for (QToolButton* mode : {W->AngleModeSB, W->MeasureModeSB}) {
    // Clicking the mode and then edit mode, followed by three clicks, must draw neither an angle
    // nor a line.
    mode->click();
    W->EditModeSB->click();
    Click(300, 250);
    Click(320, 260);
    Click(340, 250);
    EXPECT_TRUE(Objects(idAngle).empty()) << mode->objectName().toStdString();
    EXPECT_TRUE(Objects(idMeasureLine).empty()) << mode->objectName().toStdString();
  }
}

TEST_F(TMeasure, ThePageShowsTheScaleOfTheSpecimenOnScreen) {
  // Without a specimen the commands that need one wait for it.
  TMeasurePage& p = Page();
  // Before any file is open, Set scale and Add to variables are disabled. Opening the examples
  // enables them and shows their scale, 0.05.
  EXPECT_FALSE(p.SetScaleBtn->isEnabled());
  EXPECT_FALSE(p.AddToVariablesBtn->isEnabled());
  Open(CopyExamples());
  EXPECT_TRUE(p.SetScaleBtn->isEnabled());
  EXPECT_TRUE(p.AddToVariablesBtn->isEnabled());
  EXPECT_EQ(p.ScaleFactorPanel->text().toStdString(), "0.050000");
  // Scale is reset by hand; reaching the page again reads 0.05 back from the specimen on screen.
  Scale = 1;
  Page();
  EXPECT_DOUBLE_EQ(Scale, 0.05);
  EXPECT_EQ(p.ScaleFactorPanel->text().toStdString(), "  0.05000");
  EXPECT_EQ(p.UnitsCombo->currentIndex(), Units);
  // The combo has one entry per unit, and its current index is Units.
  EXPECT_EQ(p.UnitsCombo->count(), kUnitCount);
}

TEST_F(TMeasure, MainWindowKeysKeepTheirMeaningWhileThePageIsOpen) {
  Open(TwoSpecimens());
  TMeasurePage& p = Page();
  const bool labels = p.LabelLinesCB->isChecked();
  // Alt+N and Alt+P move between specimens while the page is open, and leave the page's label
  // checkbox alone.
  QTest::keyClick(W.get(), Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(CurrentSpecimen, 2);
  EXPECT_EQ(p.LabelLinesCB->isChecked(), labels);
  // Alt+S only brings up the page; it does not start scale mode.
  QTest::keyClick(W.get(), Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(CurrentMode, EditMode) << "Alt+S opens the page; it sets no scale";
  QTest::keyClick(W.get(), Qt::Key_P, Qt::AltModifier);
  EXPECT_EQ(CurrentSpecimen, 1);
}

TEST_F(TMeasure, RefreshDisplayClearsTheMeasurements) {
  OpenPlain();
  Measure(10, 10, 60, 10);
  W->AngleModeSB->click();
  Line(100, 100, 150, 100);
  Click(150, 150);
  ASSERT_EQ(Objects(idMeasureLine).size(), 1u);
  ASSERT_EQ(Objects(idAngle).size(), 1u);
  const int markers = int(Markers().size());
  // Refresh display removes lines and angles but keeps the landmark markers.
  W->RefreshdisplayMnu->trigger();
  EXPECT_TRUE(Objects(idMeasureLine).empty());
  EXPECT_TRUE(Objects(idAngle).empty());
  EXPECT_EQ(int(Markers().size()), markers);
}

TEST_F(TMeasure, LeavingTheScaleModesFreesSetScaleAndLengthsFollowTheDecimalSetting) {
  OpenPlain();
  TMeasurePage& p = Page();
  QTest::mouseClick(p.SetScaleBtn, Qt::LeftButton);
  ASSERT_FALSE(p.SetScaleBtn->isEnabled());
  // A right click in scale mode goes to edit mode and enables Set scale again.
  Click(50, 50, Qt::RightButton);
  EXPECT_EQ(CurrentMode, EditMode);
  EXPECT_TRUE(p.SetScaleBtn->isEnabled());
  W->DecimalMenuCommaClick();
  // With comma decimals, "2,5" is accepted: 2.5 / 200 = 0.0125, and the factor panel also uses a
  // comma.
  SetScale(p, 200, "2,5");
  EXPECT_EQ(p.ReferenceLengthEdit->text().toStdString(), "2,5");
  EXPECT_EQ(p.ImageScaleLengthPanel->text().toStdString(), "     200");
  EXPECT_EQ(p.ScaleFactorPanel->text().toStdString(), "0,012500");
  EXPECT_DOUBLE_EQ(Scale, 0.0125);
  FDialogs->Clear();
  // A dot is not a decimal sign here, so "2.5" is rejected.
  SetScale(p, 200, "2.5");
  EXPECT_TRUE(FDialogs->Shown("'2.5' is not a valid floating point value"));
  // Only the "2" typed on the way was a length (the page rescales as one types).
  EXPECT_DOUBLE_EQ(Scale, 0.01);
}

}  // namespace
