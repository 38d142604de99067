// Modes, landmark digitizing and editing with the mouse and the edit menu.

#include <vector>

#include "workspace/DigitizeFixture.h"

namespace {

// Fixture for landmark tests: a tall image opened ready for digitizing, and a way to read landmark
// coordinates back from the specimen rather than from the screen.
class TLandmarks : public TDigitizeFixture {
 protected:
  // A 300 x 400 image on screen at 100 %, in digitizing mode.
  void OpenTall() {
    Open(MakeImage("tall.png", 300, 400));
    // The expected coordinates in these tests assume one screen pixel per bitmap pixel, so the
    // open must land at 100 % zoom.
    ASSERT_DOUBLE_EQ(View().Zoom(), 100);
    W->SetMode(DigitizeLMmode);
  }
  // Reads landmark j as the specimen stores it, with the first click at j = 1. For example,
  // Click(50, 10) on the 400-pixel-high image reads back as {50, 390}.
  Tcoords Stored(int j) {
    // Sets SpecimenChanged before the put, as a user edit would, so that PutSpecimen writes the
    // markers on screen into the current specimen.
    SpecimenChanged = true;
    EXPECT_TRUE(W->PutSpecimen(CurrentSpecimen));
    return ActiveSpecimen->GetXY(std::uint32_t(j));
  }
};

// One mode's expected state after it is set: its tool button, its status text and the view's mouse
// interaction and selection options.
struct TModeRow {
  const char* Name;
  // The modes set after edit mode and before Mode. Scale, measure and angle modes add to the
  // view's interaction of the mode before them, so their rows name it.
  std::vector<Tmode> Before;
  // The mode set last, whose effects the row's other fields describe.
  Tmode Mode;
  const char* Button;  // the button set down, "" for all up
  // Expected text of FileNamePanel once the mode is set.
  const char* Status;
  // Expected MouseInteractVt of the view; 0 for modes that add no interaction flags.
  TIEMouseInteractVt Vt;
  // Expected SelectionOptions of the view; 0 where the mode leaves no selection flags.
  TIESelectionOptions Sel;
};

// The Edit row's status reads the specimen number and file name of the copied examples, so it
// depends on what CopyExamples opens. Profile and Scale rows expect every listed button up.
const TModeRow kModeRows[] = {
    {"DigitizeLM", {}, DigitizeLMmode, "DigitizeLMmodeSB", "Mark landmarks", 0, 0},
    {"Edit", {}, EditMode, "EditModeSB", "   1: specimen1.png", miObjectSelect, iesoMoveable},
    {"DrawCurve", {}, DrawCVmode, "DrawCVmodeSB", "Draw curve", miObjectSelect, 0},
    {"Outline", {}, OutlineMode, "OutlineSB", " Click start position", 0, 0},
    {"Paint", {}, PaintMode, "PaintModeSB", "Paint image", 0, 0},
    {"Profile", {}, ProfileMode, "", "Profile", 0, 0},
    {"Scale", {ProfileMode}, ScaleMode1, "", "Draw reference length", 0, 0},
    {"Measure",
     {ProfileMode, ScaleMode1},
     MeasureMode1,
     "MeasureModeSB",
     "Measure lengths",
     miPutLine,
     0},
    {"Angle",
     {ProfileMode, ScaleMode1, MeasureMode1},
     AngleMode1,
     "AngleModeSB",
     "Measure angles",
     miPutLine | miPutAngle,
     iesoSizeable | iesoMoveable},
};

// Each row on a window of its own, opened and in edit mode, then through the row's own path:
// a row never inherits what the row before it in the table left behind.
class TModeTable : public TLandmarks, public ::testing::WithParamInterface<TModeRow> {};

// Edit mode is set first so every row starts from the same state before its Before modes and its
// own mode.
TEST_P(TModeTable, SetsItsButtonsStatusAndViewInteraction) {
  const TModeRow& r = GetParam();
  Open(CopyExamples());
  W->SetMode(EditMode);
  for (const Tmode m : r.Before) W->SetMode(m);
  W->SetMode(r.Mode);
  EXPECT_EQ(CurrentMode, r.Mode);
  EXPECT_EQ(Text(W->FileNamePanel), r.Status);
  EXPECT_EQ(View().MouseInteractVt(), r.Vt);
  EXPECT_EQ(View().SelectionOptions(), r.Sel);
  // Exactly the button whose objectName equals r.Button must be down. An empty r.Button matches no
  // name, so all seven stay up.
  for (QToolButton* b : {W->DigitizeLMmodeSB, W->EditModeSB, W->DrawCVmodeSB, W->OutlineSB,
                         W->PaintModeSB, W->MeasureModeSB, W->AngleModeSB})
    EXPECT_EQ(b->isChecked(), b->objectName() == r.Button) << b->objectName().toStdString();
  // The digitize menu item may be checked only when the row's mode is digitizing.
  EXPECT_FALSE(W->DigitizeLMModeMenu->isChecked() && r.Mode != DigitizeLMmode);
  if (r.Mode == DrawCVmode) {
    // Drawing a curve sets the layer's template object to the curve ID.
    EXPECT_EQ(Layer().ObjID(TVectorLayer::kTemplate), idCurve);
  }
}

// Each instance is named after its row's Name, so a failure reports the mode.
INSTANTIATE_TEST_SUITE_P(EveryMode, TModeTable, ::testing::ValuesIn(kModeRows),
                         [](const auto& info) { return std::string(info.param.Name); });

// Setting edit mode twice must still give just iesoSizeable | iesoMoveable, with the sizeable flag
// set beforehand kept. Outline mode then takes away only the moveable flag.
TEST_F(TLandmarks, EditModeAddsItsSelectionSettingsOnceAndOutlineTakesMoveableAway) {
  Open(CopyExamples());
  View().SetSelectionOptions(iesoSizeable);
  W->SetMode(EditMode);
  W->SetMode(EditMode);
  EXPECT_EQ(View().SelectionOptions(), iesoSizeable | iesoMoveable);
  W->SetMode(OutlineMode);
  EXPECT_EQ(View().SelectionOptions(), iesoSizeable);
  EXPECT_TRUE(W->OutlineModeMenu->isChecked());
}

// No specimen is opened. Each of these buttons then leaves the window in edit mode and springs
// back up, while digitizing still switches and moves the menu checks.
TEST_F(TLandmarks, ModeControlsThatNeedASpecimenDoNothingWithout) {
  W->SetMode(EditMode);
  for (QToolButton* b :
       {W->DrawCVmodeSB, W->OutlineSB, W->PaintModeSB, W->MeasureModeSB, W->AngleModeSB}) {
    b->click();
    EXPECT_EQ(CurrentMode, EditMode) << b->objectName().toStdString();
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
  }
  EXPECT_TRUE(W->EditModeSB->isChecked());
  W->DigitizeLMmodeSB->click();
  EXPECT_EQ(CurrentMode, DigitizeLMmode);
  EXPECT_TRUE(W->DigitizeLMModeMenu->isChecked());
  EXPECT_FALSE(W->EditModeMenu->isChecked());
}

TEST_F(TLandmarks, PaintWithoutABitmapEntersEditMode) {
  // A data file with one landmark and no image: paint mode has no bitmap to work on, so the window
  // stays in edit mode.
  Put(File("n.lmk"), "LM=1\r\n5 5\r\n");
  Open(File("n.lmk"));
  W->PaintModeSB->click();
  EXPECT_EQ(CurrentMode, EditMode);
  Open(MakeImage("p.png", 20, 20));
  W->PaintModeSB->click();
  EXPECT_EQ(CurrentMode, PaintMode);
  // A right click in paint mode returns to edit mode.
  Click(5, 5, Qt::RightButton);
  EXPECT_EQ(CurrentMode, EditMode);
}

// Stored y is the image height minus the screen row. The image is 300 x 400, so x up to 300 and y
// up to 400 are taken, and anything beyond is dropped; five clicks give three landmarks.
TEST_F(TLandmarks, ClicksBecomeLandmarksWithTheYFlipAndOutsideClicksAreIgnored) {
  OpenTall();
  Click(50, 10);
  EXPECT_EQ(nLM, 1);
  EXPECT_EQ(Text(W->nLMPanel), " #LM=1");
  EXPECT_TRUE(SpecimenChanged);
  EXPECT_TRUE(DataChanged);
  // An unsaved change shows as "*" between the caption prefix and the file name.
  EXPECT_EQ(W->windowTitle().toStdString(), CaptionPrefix + "*" + "tall.png");
  Click(0, 0);      // top row: y = 400
  Click(300, 399);  // one past the last column is still taken
  Click(301, 5);    // beyond: ignored
  Click(10, 401);
  EXPECT_EQ(nLM, 3);
  EXPECT_EQ(Stored(1), (Tcoords{50, 390}));
  EXPECT_EQ(Stored(2), (Tcoords{0, 400}));
  EXPECT_EQ(Stored(3), (Tcoords{300, 1}));
  // Labels follow the order of the clicks.
  const std::vector<int> m = Markers();
  // Each marker's label is the object whose handle is one above the marker's, and its text is the
  // click number followed by a space.
  EXPECT_EQ(Layer().ObjText(m[2] + 1), "3 ");
  // A right click while digitizing switches to edit mode.
  Click(20, 20, Qt::RightButton);
  EXPECT_EQ(CurrentMode, EditMode);
}

TEST_F(TLandmarks, MouseWheelOptionSwitchesTheViewsWheelAction) {
  // Checking or unchecking the menu item alone switches the view's wheel between zoom and vertical
  // scroll.
  W->MousewheelzoomsMenu->setChecked(true);
  EXPECT_EQ(View().MouseWheelAction(), TIEMouseWheelAction::iemwZoom);
  W->MousewheelzoomsMenu->setChecked(false);
  EXPECT_EQ(View().MouseWheelAction(), TIEMouseWheelAction::iemwVScroll);
}

TEST_F(TLandmarks, BeepOptionDoesNotBreakDigitizing) {
  OpenTall();
  W->BeeponLMmnu->setChecked(true);
  Click(5, 5);
  EXPECT_EQ(nLM, 1);
}

TEST_F(TLandmarks, InsertBeforeLandmarkThreeOfFiveRenumbers) {
  OpenTall();
  // Five landmarks along screen row 100, at x = 40, 80, 120, 160 and 200, stored with y = 300.
  for (int k = 1; k <= 5; ++k) Click(40 * k, 100);
  const std::vector<int> before = Markers();
  Select(before[2]);
  // Inserting before the third marker leaves that marker fourth (after[3] == before[2]). The new
  // marker takes third place and the labels renumber 1 to 6.
  W->InsertlandmarkMenuClick();
  const std::vector<int> after = Markers();
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(nLM, 6);
  EXPECT_EQ(after[3], before[2]);
  // Its label goes with it, so every marker is still followed by its own label.
  for (int k = 0; k < 6; ++k) {
    // Layer order must keep each label directly after its marker: the object after a marker's
    // index has the marker's handle plus 1.
    const int i = Layer().IndexOfObj(after[k]);
    EXPECT_EQ(Layer().GetObjFromIndex(i + 1), after[k] + 1);
    EXPECT_EQ(Layer().ObjText(after[k] + 1), std::to_string(k + 1) + " ");
  }
  const double r = LMsize;
  // The inserted landmark is placed 2 * LMsize + 1 to the right of the selected marker and 2 *
  // LMsize above it on screen. With the marker at (120, 100) on screen, that gives x = 120 + 2r +
  // 1 and y = 400 - (100 - 2r).
  EXPECT_EQ(Stored(3), (Tcoords{120 + r + r + 1, 400 - (100 - r - r)}));
  EXPECT_EQ(Stored(4), (Tcoords{120, 300}));
  EXPECT_EQ(Stored(6), (Tcoords{200, 300}));
  Select(after[0]);
  // Deleting the first marker shifts the numbers down, so landmark 1 becomes the second click at
  // (80, 100), stored as {80, 300}.
  W->DeletelandmarkMenuClick();
  EXPECT_EQ(nLM, 5);
  EXPECT_EQ(Stored(1), (Tcoords{80, 300}));
}

TEST_F(TLandmarks, MarkMissingStoresMinusOneAndRestoreThenDragStoresThePlace) {
  OpenTall();
  Click(100, 100);
  Click(150, 120);
  const int h = Markers()[1];
  Select(h);
  W->MarkLMmissingMnuClick();
  EXPECT_TRUE(IsMissingMarker(Layer(), h));
  // A missing marker is drawn LMsize + 1 wide, and its stored place is {-1, -1}.
  EXPECT_EQ(Layer().ObjWidth(h), LMsize + 1);
  EXPECT_EQ(Stored(2), (Tcoords{-1, -1}));
  // The marker stays where it was drawn, rebuild after rebuild.
  const int left = Layer().ObjLeft(h);
  // Two rebuilds in a row must not move a missing marker from where it was drawn.
  W->UpdateObjects();
  W->UpdateObjects();
  EXPECT_EQ(Layer().ObjLeft(h), left);
  Select(h);
  W->RestoremissingLMMnuClick();
  EXPECT_FALSE(IsMissingMarker(Layer(), h));
  // The layer move and the move/resize handler together act as a drag by (10, 20) on screen.
  // Stored y falls by 20 because of the flip: 400 - 120 - 20 = 260, with up to 2 pixels of
  // rounding allowed.
  Layer().MoveObj(h, 10, 20);
  W->lmkPMimageObjectMoveResize(h, -1, 10, 20);
  const Tcoords p = Stored(2);
  EXPECT_NEAR(p.x, 150 + 10, 2);
  EXPECT_NEAR(p.y, 400 - 120 - 20, 2);
}

TEST_F(TLandmarks, MissingButtonAsksWhenConfirmingAndInsertsWithoutWhenNot) {
  OpenTall();
  Click(10, 10);
  // The dialog answers are scripted in order. Cancel here must add no landmark and must not leave
  // digitizing mode.
  FDialogs->Queue(false);  // Cancel
  W->MissingLMSB->click();
  EXPECT_EQ(nLM, 1);
  EXPECT_EQ(FDialogs->Records().back().Text, "Insert missing landmark?");
  EXPECT_EQ(FDialogs->Records().back().Caption, "Warning");
  EXPECT_EQ(CurrentMode, DigitizeLMmode);
  FDialogs->Queue(true);
  W->MissingLMSB->click();
  EXPECT_EQ(nLM, 2);
  EXPECT_EQ(Text(W->nLMPanel), " #LM=2");
  // With confirmation off, the missing landmark is added without a dialog, so the record count
  // stays the same.
  W->ConfirmmissingCB->setChecked(false);
  const std::size_t shown = FDialogs->Records().size();
  W->MissingLMSB->click();
  EXPECT_EQ(nLM, 3);
  EXPECT_EQ(FDialogs->Records().size(), shown);
  Click(40, 40);
  EXPECT_EQ(Stored(2), (Tcoords{-1, -1}));
  EXPECT_EQ(Stored(3), (Tcoords{-1, -1}));
  // Landmarks 2 and 3 are missing, so the next click becomes landmark 4 at (40, 400 - 40).
  EXPECT_EQ(Stored(4), (Tcoords{40, 360}));
}

TEST_F(TLandmarks, EditMenuShowsTheItemsOfTheObjectUnderThePointer) {
  OpenTall();
  Click(100, 100);
  W->SetMode(EditMode);
  // Hovering over the marker in edit mode selects it; the right click then acts on that selection.
  Move(100, 100);
  ASSERT_EQ(Layer().SelObjectsCount(), 1);
  Click(100, 100, Qt::RightButton);
  ASSERT_TRUE(W->EditPopupMenu->isVisible());
  EXPECT_TRUE(W->DeletelandmarkMenu->isVisible());
  EXPECT_TRUE(W->InsertlandmarkMenu->isVisible());
  EXPECT_TRUE(W->MarkLMmissingMnu->isEnabled());
  EXPECT_FALSE(W->RestoremissingLMMnu->isEnabled());
  EXPECT_FALSE(W->DeletecurveMenu->isVisible());
  EXPECT_FALSE(W->DeleteoutlineMenu->isVisible());
  EXPECT_FALSE(W->EditmodeMenu2->isVisible());
  W->EditPopupMenu->hide();
  // The menu is hidden first. The action still applies to the marker the menu was opened over, and
  // it keeps edit mode.
  W->MarkLMmissingMnu->trigger();
  EXPECT_EQ(Stored(1), (Tcoords{-1, -1}));
  EXPECT_EQ(CurrentMode, EditMode);

  // A curve: the point item only near a point, the lower index of equal ones.
  const int c = AddCurvePolyline(Layer(), {{200, 200}, {210, 200}, {190, 200}}, 12);
  Select(c);
  // Right press one row below the curve's first point: the point item shows, and MenuTarget
  // records the nearest point as 1.
  W->lmkPMimageMouseDown(Qt::RightButton, {}, Scr(200, 201).x(), Scr(200, 201).y());
  EXPECT_TRUE(W->DeletecurvepointMenu->isVisible());
  EXPECT_EQ(W->MenuTarget().NearestPoint, 1);
  W->EditPopupMenu->hide();
  // Ten rows below the curve the point item is gone, but the curve item stays and the landmark
  // item does not show.
  W->lmkPMimageMouseDown(Qt::RightButton, {}, Scr(200, 210).x(), Scr(200, 210).y());
  EXPECT_FALSE(W->DeletecurvepointMenu->isVisible());
  EXPECT_TRUE(W->DeletecurveMenu->isVisible());
  EXPECT_FALSE(W->DeletelandmarkMenu->isVisible());
  W->EditPopupMenu->hide();
  Layer().UnSelAllObjects();
  // Empty space toggles to digitizing, unless the option is off.
  W->ToggleEditLMmodesMenu->setChecked(false);
  // Right click on empty space with the toggle option off stays in edit mode; with it on, it
  // switches to digitizing.
  Click(250, 380, Qt::RightButton);
  EXPECT_EQ(CurrentMode, EditMode);
  W->ToggleEditLMmodesMenu->setChecked(true);
  Click(250, 380, Qt::RightButton);
  EXPECT_EQ(CurrentMode, DigitizeLMmode);
}

TEST_F(TLandmarks, PointerReadoutGivesGreyOrHexColour) {
  OpenTall();
  Move(10, 390);
  // The readout is " x, y =value" with y flipped (screen row 390 reads 10). A grey pixel shows one
  // decimal value, a coloured pixel six hex digits.
  EXPECT_EQ(Text(W->xyPanel), " 10, 10 =200");
  Move(80, 110);  // in the blue square
  EXPECT_EQ(Text(W->xyPanel), " 80, 290 =FA780A");
  // A point two columns past the image gives just " ".
  EXPECT_EQ(W->PointerReadout(View().XBmp2Scr(302), View().YBmp2Scr(10)), " ");
}

TEST_F(TLandmarks, ObjectLayerRebuildOnTheWindow) {
  OpenTall();
  Click(20, 20);
  Click(60, 60);
  // A measurement line and an angle go with the next rebuild.
  const int line = Layer().AddNewObject(idMeasureLine);
  const int angle = Layer().AddNewObject(idAngle);
  W->UpdateObjects();
  EXPECT_FALSE(Layer().IsObject(line));
  EXPECT_FALSE(Layer().IsObject(angle));
  // What is left is two markers and their two labels.
  EXPECT_EQ(Layer().ObjectsCount(), 4);
  // Labels show and hide with the one setting of button and menu item.
  EXPECT_EQ(Layer().ObjStyle(Markers()[0] + 1), StyleHidden);
  // The button and the menu item share one setting: changing either one checks the other and shows
  // or hides the labels.
  W->LabelLMSB->click();
  EXPECT_TRUE(W->LabellandmarksMenu->isChecked());
  EXPECT_EQ(Layer().ObjStyle(Markers()[0] + 1), StyleShown);
  W->LabellandmarksMenu->trigger();
  EXPECT_FALSE(W->LabelLMSB->isChecked());
  EXPECT_EQ(Layer().ObjStyle(Markers()[0] + 1), StyleHidden);
  // Delete object removes only measurements.
  OverObject = Markers()[0];
  W->DeleteobjectMenuClick();
  EXPECT_EQ(nLM, 2);
  EXPECT_TRUE(Layer().IsObject(Markers()[0]));
}

TEST_F(TLandmarks, DraggingAMarkerInEditModeMarksTheSpecimenChanged) {
  OpenTall();
  Click(100, 100);
  W->SetMode(EditMode);
  // The flags are cleared so that only the drag can set them again.
  SpecimenChanged = DataChanged = false;
  Move(100, 100);
  // Press, move and release from (100, 100) to (130, 90). Stored y is 400 - 90 = 310, within 1
  // pixel.
  QTest::mousePress(View().viewport(), Qt::LeftButton, {}, Scr(100, 100));
  QTest::mouseMove(View().viewport(), Scr(130, 90));
  QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, Scr(130, 90));
  EXPECT_TRUE(SpecimenChanged);
  const Tcoords p = Stored(1);
  EXPECT_NEAR(p.x, 130, 1);
  EXPECT_NEAR(p.y, 310, 1);
}

}  // namespace
