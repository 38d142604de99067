// Video input through the real main window and multimedia window: opening, capturing frames
// as specimens, closing, and videos that cannot be read.

#include <QSlider>

#include "common/TestVideos.h"
#include "imaging/QtBitmap.h"
#include "windows/multiu.h"
#include "workspace/DigitizeFixture.h"

namespace {

// Helpers for driving the multimedia window through the real main window in digitizing tests.
class TVideo : public TDigitizeFixture {
 protected:
  // multiF is a guarded pointer, so this returns null once the window has been deleted.
  TmultiF* Multi() const { return qobject_cast<TmultiF*>(multiF.data()); }
  // The number the main image's frame carries, 1-based.
  int MainFrame() { return FrameNumberOf(BitmapToQImage(View().IEBitmap())) + 1; }
  // setText does not fire editingFinished, so the signal is emitted by hand to make the window
  // seek.
  void GoToFrame(int n) {
    Multi()->frameEdit->setText(QString::number(n));
    emit Multi()->frameEdit->editingFinished();
  }
  void Capture() { QTest::mouseClick(Multi()->CaptureBtn, Qt::LeftButton); }
  // An empty path means the test video could not be made. EXPECT rather than ASSERT is used
  // because the helper returns a value.
  std::string OpenVideo(const std::string& ext = ".mp4") {
    const std::string v = NumberedVideo(ext);
    EXPECT_FALSE(v.empty());
    Open(v);
    return v;
  }
};

// A video opens as source kind 3, with one 64 by 48 specimen, Next on and Previous off, nothing
// marked changed, and the multimedia window as a top-level window.
TEST_F(TVideo, OpeningAVideoShowsTheWindowAndItsFirstFrameAsSpecimenOne) {
  const std::string v = OpenVideo();
  ASSERT_TRUE(Multi());
  EXPECT_TRUE(Multi()->isVisible());
  EXPECT_EQ(Multi()->windowTitle().toStdString(), "Multimedia input: digits100.mp4");
  EXPECT_EQ(Multi()->parent(), nullptr);  // a window of its own
  EXPECT_EQ(SourceKind, 3);
  ASSERT_TRUE(DataList);
  EXPECT_EQ(DataList->Count(), 1);
  EXPECT_EQ(CurrentSpecimen, 1);
  EXPECT_EQ(Text(W->FileNamePanel), "   1: * unsaved frame 1 *");
  EXPECT_EQ(MainFrame(), 1);
  EXPECT_EQ(ImageWidth, 64);
  EXPECT_EQ(ImageHeight, 48);
  EXPECT_TRUE(W->RightSB->isEnabled());
  EXPECT_TRUE(W->NextMenu->isEnabled());
  EXPECT_FALSE(W->LeftSB->isEnabled());
  EXPECT_TRUE(W->SaveMenu->isEnabled());
  EXPECT_FALSE(DataChanged);
  EXPECT_EQ(CurrentMode, EditMode);
  EXPECT_TRUE(FDialogs->Records().size() == 1) << "only the open dialog was shown";
}

TEST_F(TVideo, ThreeCapturesGiveSpecimensTwoToFourWithTheirFramesAndFrameNumbers) {
  // With the save-image question off, captures ask nothing.
  W->QuerysaveimageMenu->setChecked(false);
  OpenVideo(".mov");
  // A landmark on specimen 1 stays with specimen 1.
  W->SetMode(DigitizeLMmode);
  Click(20, 20);
  EXPECT_EQ(nLM, 1);
  W->SetMode(EditMode);
  const int frames[] = {10, 25, 60};
  for (int k = 0; k < 3; ++k) {
    GoToFrame(frames[k]);
    Capture();
    EXPECT_EQ(CurrentSpecimen, k + 2);
    EXPECT_EQ(DataList->Count(), k + 2);
    EXPECT_EQ(MainFrame(), frames[k]) << "capture " << k;
    // Format pads the number to three places after a space, so specimen 2 gives "   2: * unsaved
    // frame 10 *".
    EXPECT_EQ(Text(W->FileNamePanel), Format(" %3d: * unsaved frame %d *", {k + 2, frames[k]}));
    EXPECT_EQ(SpecimenComment, Format("digits100.mov - frame %d", {frames[k]}));
    EXPECT_TRUE(ImageChanged);
    EXPECT_TRUE(DataChanged);
    EXPECT_TRUE(SpecimenChanged);
    EXPECT_TRUE(W->LeftSB->isEnabled());
    EXPECT_TRUE(Markers().empty()) << "nothing of the specimen before comes along";
  }
  // In another mode the panel gives the mode's message.
  W->SetMode(DigitizeLMmode);
  EXPECT_EQ(Text(W->FileNamePanel), "Mark landmarks");
  W->SetMode(EditMode);
  EXPECT_EQ(Text(W->FileNamePanel), "   4: * unsaved frame 60 *");
  // Going left stores specimen 4 and shows 3. Only specimen 1 holds a landmark, since captures
  // start empty.
  W->LeftSBClick();  // stores specimen 4
  EXPECT_EQ(CurrentSpecimen, 3);
  const std::vector<std::string> comments = {"digits100.mov - frame 1", "digits100.mov - frame 10",
                                             "digits100.mov - frame 25",
                                             "digits100.mov - frame 60"};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(DataList->Items(k)->comment(), comments[std::size_t(k)]) << "specimen " << k + 1;
  EXPECT_EQ(DataList->Items(0)->nLM(), 1u);
  EXPECT_EQ(DataList->Items(1)->nLM(), 0u);
}

// The save-image question is on here. The first capture asks about frame 1 on specimen 1 and is
// answered No. Leaving specimen 2 asks again, Yes saves the frame, and only the base name is
// stored.
TEST_F(TVideo, ACapturedFrameReachesDiskWhenTheUserSavesTheChangedImage) {
  OpenVideo(".avi");
  GoToFrame(33);
  FDialogs->QueueNo();  // the first frame, on specimen 1, is not kept
  Capture();
  const std::string png = File("frame33.png");
  FDialogs->QueueYes();  // "Image changed, save to a file?"
  FDialogs->QueueFile(png);
  W->LeftSBClick();
  EXPECT_TRUE(FDialogs->Shown("Image changed,\nsave to a file?"));
  EXPECT_EQ(DataList->Items(1)->ImageFn(), "frame33.png");
  // FrameNumberOf counts from 0, so frame 33 reads as 32.
  EXPECT_EQ(FrameNumberOf(QImage(QString::fromStdString(png))), 32);
}

// Without the window, Next is off, but Previous and Go to still move among stored specimens. Next
// stops at the last specimen without making a new one.
TEST_F(TVideo, ClosingTheWindowDisablesNextWhilePreviousAndGoToStillWork) {
  W->QuerysaveimageMenu->setChecked(false);
  OpenVideo();
  for (const int f : {5, 6, 7}) {
    GoToFrame(f);
    Capture();
  }
  EXPECT_EQ(CurrentSpecimen, 4);
  Multi()->close();
  // QTRY_VERIFY keeps processing events until the deferred delete has run.
  QTRY_VERIFY(multiF.isNull());
  EXPECT_FALSE(W->RightSB->isEnabled());
  EXPECT_FALSE(W->NextMenu->isEnabled());
  W->LeftSBClick();
  EXPECT_EQ(CurrentSpecimen, 3);
  FDialogs->QueueNumber(2);
  W->GotoMenuClick();
  EXPECT_EQ(CurrentSpecimen, 2);
  EXPECT_EQ(DataList->Items(1)->comment(), "digits100.mp4 - frame 5");
  // Forward again to the last; past it nothing is made without the window.
  W->RightSBClick();
  W->RightSBClick();
  EXPECT_EQ(CurrentSpecimen, 4);
  W->RightSBClick();
  EXPECT_EQ(CurrentSpecimen, 4);
  EXPECT_EQ(DataList->Count(), 4);
}

// A capture on a specimen that is not the last steps to the next one. Only at the end does it make
// a new specimen, from frame 20 still shown.
TEST_F(TVideo, CaptureAfterGoingBackStepsForwardInsteadOfMakingASpecimen) {
  W->QuerysaveimageMenu->setChecked(false);
  OpenVideo();
  GoToFrame(20);
  Capture();
  W->LeftSBClick();
  EXPECT_EQ(CurrentSpecimen, 1);
  Capture();
  EXPECT_EQ(CurrentSpecimen, 2);
  EXPECT_EQ(DataList->Count(), 2);
  Capture();
  EXPECT_EQ(CurrentSpecimen, 3);
  EXPECT_EQ(MainFrame(), 20);
}

// Opening a second video deletes the first window and hands Next to the new one. Opening a data
// file closes the window and sets source kind 1.
TEST_F(TVideo, OneWindowAtMost) {
  OpenVideo(".mp4");
  QPointer<QWidget> first = multiF;
  // The change flags are cleared so the next open asks no question about unsaved work.
  DataChanged = SpecimenChanged = false;
  OpenVideo(".avi");
  QTRY_VERIFY(first.isNull());
  ASSERT_TRUE(Multi());
  EXPECT_EQ(Multi()->windowTitle().toStdString(), "Multimedia input: digits100.avi");
  EXPECT_TRUE(W->RightSB->isEnabled()) << "the old window's closing leaves Next to the new one";
  DataChanged = SpecimenChanged = false;
  Open(CopyExamples());
  QTRY_VERIFY(multiF.isNull());
  EXPECT_EQ(SourceKind, 1);
  EXPECT_EQ(DataList->Count(), 3);
}

// Even a cancelled append closes the window and turns Next off.
TEST_F(TVideo, AppendClosesTheWindow) {
  OpenVideo();
  DataChanged = SpecimenChanged = false;
  FDialogs->QueueCancel();
  W->AppendfileMenuClick();
  QTRY_VERIFY(multiF.isNull());
  EXPECT_FALSE(W->RightSB->isEnabled());
}

// A file of 3000 'x' bytes cannot be read as a video. The message is shown and source, count,
// current specimen and panel stay as they were.
TEST_F(TVideo, ADamagedVideoGivesTheMessageAndLeavesTheDataSetAsItWas) {
  Open(CopyExamples());
  W->RightSBClick();
  EXPECT_EQ(CurrentSpecimen, 2);
  FDialogs->Clear();
  Put(File("clip.mov"), std::string(3000, 'x'));
  Open(File("clip.mov"));
  EXPECT_TRUE(FDialogs->Shown("Cannot open the video file:\n" + File("clip.mov")));
  EXPECT_EQ(SourceKind, 1);
  EXPECT_EQ(DataList->Count(), 3);
  EXPECT_EQ(CurrentSpecimen, 2);
  EXPECT_TRUE(multiF.isNull());
  EXPECT_EQ(Text(W->FileNamePanel), "   2: specimen2.png");
}

// OpenVideo returns whether the video opened. A missing file gives false and the message, and
// keeps the window already open.
TEST_F(TVideo, AVideoNamedAtStartUpOpensLikeOneChosenInTheDialog) {
  EXPECT_TRUE(W->OpenVideo(NumberedVideo(".mkv")));
  ASSERT_TRUE(Multi());
  EXPECT_EQ(SourceKind, 3);
  EXPECT_EQ(CurrentSpecimen, 1);
  EXPECT_EQ(MainFrame(), 1);
  EXPECT_EQ(Text(W->FileNamePanel), "   1: * unsaved frame 1 *");
  EXPECT_FALSE(W->OpenVideo(File("missing.mp4")));
  EXPECT_TRUE(FDialogs->Shown("Cannot open the video file:\n" + File("missing.mp4")));
  EXPECT_TRUE(Multi()) << "the window open before stays";
}

// IsVideoFile matches these extensions in any letter case. It rejects .mpg and a bare "avi" with
// no dot. The open filter lists the patterns in lower case.
TEST_F(TVideo, TheOpenFilterAndTheExtensionTestTakeTodaysVideoFormats) {
  for (const char* name : {"a.avi", "a.MOV", "a.mp4", "a.M4V", "a.mkv", "a.WebM"})
    EXPECT_TRUE(TMorvexF::IsVideoFile(name)) << name;
  for (const char* name : {"a.lmk", "a.png", "a.mpg", "avi"})
    EXPECT_FALSE(TMorvexF::IsVideoFile(name)) << name;
  FDialogs->QueueCancel();
  W->OpenfileMenuClick();
  const std::string filter = FDialogs->LastFileOptions().Filter;
  for (const char* pattern : {"*.avi", "*.mov", "*.mp4", "*.m4v", "*.mkv", "*.webm"})
    EXPECT_NE(filter.find(pattern), std::string::npos) << pattern;
}

}  // namespace
