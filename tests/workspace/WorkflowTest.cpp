// The landmark workflow as a new user meets it: keys that step whatever has the focus, a
// deletion that asks and counts as a change, markers that carry their numbers and win over
// the outline beneath them, honest titles and panels, and saves that go where the user chose.

#include <QSignalSpy>

#include "formats/Reader.h"
#include "model/TextFile.h"
#include "workspace/DigitizeFixture.h"

namespace {

class TWorkflow : public TDigitizeFixture {
 protected:
  std::string Title() const { return W->windowTitle().toStdString(); }
};

TEST_F(TWorkflow, SteppingKeysWorkWhateverControlHasTheFocus) {
  Open(CopyExamples());
  ASSERT_EQ(CurrentSpecimen, 1);
  struct TKey {
    QWidget* Focus;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    int Expected;
  };
  const TKey keys[] = {
      {W->SaveSB, Qt::Key_Space, {}, 2},           // not a click on Save
      {W->RightSB, Qt::Key_Right, {}, 3},          // not a move along the tool bar
      {W->EditModeSB, Qt::Key_Left, {}, 2},        //
      {W->OpenSB, Qt::Key_P, Qt::AltModifier, 1},  //
      {W->lmkPMimage, Qt::Key_N, Qt::AltModifier, 2},
  };
  for (const TKey& k : keys) {
    SCOPED_TRACE(k.Focus->objectName().toStdString());
    k.Focus->setFocus();
    QTest::keyClick(k.Focus, k.Key, k.Mods);
    EXPECT_EQ(CurrentSpecimen, k.Expected);
  }
  EXPECT_TRUE(FDialogs->Records().size() == 1) << "no dialog besides the open one";
}

TEST_F(TWorkflow, DeletingASpecimenAsksAndCountsAsAChange) {
  Open(CopyExamples());
  W->RightSBClick();
  FDialogs->QueueNo();
  W->DeletecurrentspecimenMenuClick();
  EXPECT_EQ(DataList->Count(), 3);
  EXPECT_FALSE(DataChanged);
  FDialogs->QueueYes();
  W->DeletecurrentspecimenMenuClick();
  EXPECT_TRUE(FDialogs->Shown("Delete specimen 2"));
  EXPECT_EQ(DataList->Count(), 2);
  EXPECT_TRUE(DataChanged);
  EXPECT_EQ(Text(W->nSpecPanel), " n=2");
  EXPECT_EQ(Title(), CaptionPrefix + "*specimens.lmk");
  // Quitting now asks, so the deletion is neither silently kept nor silently lost.
  FDialogs->QueueNo();
  EXPECT_FALSE(W->FormCloseQuery());
}

TEST_F(TWorkflow, ADraggedMarkerCarriesItsNumberAndWinsOverTheOutlineBeneathIt) {
  Open(CopyExamples());
  W->LabelLMSB->click();  // numbers shown
  // Landmark 3 of specimen 1 sits on the start of the traced outline.
  const int marker = Markers()[2];
  const int label = LabelOfMarker(Layer(), marker);
  const TIEPoint c = MarkerCentre(Layer(), marker);
  const TIEObjRect labelBefore = Layer().ObjRect(label);
  int outline = -1;
  for (int k = 0; k < Layer().ObjectsCount(); ++k)
    if (IsOutlineID(Layer().ObjID(Layer().GetObjFromIndex(k))))
      outline = Layer().GetObjFromIndex(k);
  ASSERT_GE(outline, 0);
  const std::vector<TIEPoint> outlineBefore = Layer().ObjPolylinePoints(outline);
  Move(c.x, c.y);
  QTest::mousePress(View().viewport(), Qt::LeftButton, {}, Scr(c.x, c.y));
  QMouseEvent drag(QEvent::MouseMove, Scr(c.x + 10, c.y + 6),
                   View().viewport()->mapToGlobal(Scr(c.x + 10, c.y + 6)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(View().viewport(), &drag);
  // While dragging, the number follows.
  EXPECT_EQ(Layer().ObjRect(label).Left, labelBefore.Left + 10);
  EXPECT_EQ(Layer().ObjRect(label).Top, labelBefore.Top + 6);
  QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, Scr(c.x + 10, c.y + 6));
  EXPECT_EQ(MarkerCentre(Layer(), marker), (TIEPoint{c.x + 10, c.y + 6}));
  EXPECT_EQ(Layer().ObjPolylinePoints(outline), outlineBefore);
  EXPECT_EQ(Title(), CaptionPrefix + "*specimens.lmk");
}

TEST_F(TWorkflow, TheLandmarkCountStaysShownAfterEveryEdit) {
  Open(CopyExamples());
  Select(Markers()[0]);
  W->InsertlandmarkMenuClick();
  EXPECT_EQ(Text(W->nLMPanel), " #LM=5");
  Select(Markers()[1]);
  W->MarkLMmissingMnuClick();
  EXPECT_EQ(Text(W->nLMPanel), " #LM=5");
  Select(Markers()[1]);
  W->RestoremissingLMMnuClick();
  EXPECT_EQ(Text(W->nLMPanel), " #LM=5");
  Select(Markers()[0]);
  W->DeletelandmarkMenuClick();
  EXPECT_EQ(Text(W->nLMPanel), " #LM=4");
  EXPECT_EQ(Title(), CaptionPrefix + "*specimens.lmk");
}

TEST_F(TWorkflow, TheStatusBarNamesTheMissingLandmarks) {
  Open(CopyExamples());
  EXPECT_FALSE(W->MissingPanel->isVisibleTo(W.get()));
  Select(Markers()[2]);
  W->MarkLMmissingMnuClick();
  EXPECT_EQ(Text(W->MissingPanel), " Missing: 3");
  EXPECT_TRUE(W->MissingPanel->isVisibleTo(W.get()));
  Select(Markers()[0]);
  W->MarkLMmissingMnuClick();
  EXPECT_EQ(Text(W->MissingPanel), " Missing: 1, 3");
  // Stored with the specimen and named again when it is shown again.
  // The second example specimen was digitized without its fourth landmark.
  W->RightSBClick();
  EXPECT_EQ(Text(W->MissingPanel), " Missing: 4");
  W->LeftSBClick();
  EXPECT_EQ(Text(W->MissingPanel), " Missing: 1, 3");
  Select(Markers()[0]);
  W->RestoremissingLMMnuClick();
  Select(Markers()[2]);
  W->RestoremissingLMMnuClick();
  EXPECT_FALSE(W->MissingPanel->isVisibleTo(W.get()));
}

TEST_F(TWorkflow, SavesGoWhereTheUserChose) {
  Open(CopyExamples());
  // The MXT entry of the filter, a name without extension: an MXT file.
  FDialogs->QueueFile(File("matrix"), 1);
  W->SaveDataAsMenuClick();
  EXPECT_TRUE(std::filesystem::exists(File("matrix.MXT")));
  EXPECT_EQ(Title(), CaptionPrefix + "specimens.lmk");  // an export is not the data file
  FDialogs->QueueFile(File("renamed"), 0);
  W->SaveDataAsMenuClick();
  EXPECT_EQ(ReadBack(File("renamed.LMK")).Count(), 3);
  EXPECT_EQ(Title(), CaptionPrefix + "renamed.LMK");
  // The outline export is never offered the data file's own name, and leaves it alone.
  FDialogs->QueueFile(File("outlines"), 2);
  W->SavejustoutlinesMenuClick();
  EXPECT_EQ(FDialogs->LastFileOptions().FileName, "renamed");
  EXPECT_TRUE(std::filesystem::exists(File("outlines.TXT")));
  EXPECT_EQ(SaveFileName, "renamed.LMK");
}

TEST_F(TWorkflow, TemplateLandmarksOnScreenAreStoredWhenTheUserMovesOn) {
  Put(File("t.lmk"), "LM=2\r\n10 20\r\n30 40\r\nID=a\r\nLM=0\r\nID=b\r\nLM=0\r\nID=c\r\n");
  Open(File("t.lmk"));
  W->TemplateMenu->trigger();
  ASSERT_TRUE(W->TemplateMenu->isChecked());
  W->RightSBClick();
  EXPECT_EQ(Markers().size(), 2u);  // shown on specimen b
  W->RightSBClick();
  EXPECT_EQ(specimen(2).nLM(), 2u);  // and stored there
  EXPECT_EQ(specimen(2).GetXY(1), specimen(1).GetXY(1));
}

}  // namespace
