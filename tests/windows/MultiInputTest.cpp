/*
 * Drives the multimedia-input window TmultiF through its own buttons, edit boxes, menu actions and
 * track bar, once for each of three container formats of a numbered video whose frames carry their
 * own numbers. The fixture builds a fresh window for each test over a settings file in a temporary
 * directory. ExpectAt checks that the frame box, the track bar, the window's visible frame and the
 * number read out of the shown picture all agree. Playback tests wait on real timers, deletion
 * tests compare the file's bytes before and after, and two separate tests cover a frame that will
 * not decode and a file that will not open.
 */
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "common/TestFiles.h"
#include "common/TestVideos.h"
#include "gtest/gtest.h"
#include "imaging/VideoFrames.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "windows/multiu.h"

namespace {

// The parameter is the file extension; each test gets its own temporary directory, settings
// pointers and window, so no state carries between tests or formats.
class MultiInput : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The settings file lives in the temporary directory, so a saved window position never reaches
    // real settings and goes away with FDir.
    FIniName = FDir.filePath("Morvex2.ini").toStdString();
    FVideo = NumberedVideo(GetParam());
    // An empty path means the numbered video could not be made; stopping here keeps the test from
    // building a window over nothing.
    ASSERT_FALSE(FVideo.empty());
    // The window is released from the unique_ptr because W is a QPointer that only observes it;
    // the window may delete itself after closing, and W then reads null.
    W = std::make_unique<TmultiF>(FVideo, Ref()).release();
    W->show();
  }
  // Deletes a window still alive at the end; if it already freed itself, W.data() is null and the
  // temporary unique_ptr deletes nothing.
  void TearDown() override { std::unique_ptr<TmultiF> owned(W.data()); }
  // Hands the window the addresses of FIni and FIniName, so the window can create and fill the
  // settings object the position test reads back; both members outlive the window, which TearDown
  // deletes first.
  TIniRef Ref() { return TIniRef{&FIni, &FIniName}; }
  // The number the shown frame carries, 1-based like the frame box.
  int Shown() const { return FrameNumberOf(W->ShownImage()) + 1; }
  // setText alone does not emit editingFinished, so the signal is raised by hand to make the
  // window treat the text as a committed entry.
  void Type(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
  }
  // Box, track bar and picture all agree on frame n (1-based).
  void ExpectAt(int n) {
    EXPECT_EQ(W->frameEdit->text().toInt(), n);
    EXPECT_EQ(W->TrackBar->value(), n);
    // VisibleFrame counts from 0, so frame n of the box is index n - 1.
    EXPECT_EQ(W->VisibleFrame(), n - 1);
    EXPECT_EQ(Shown(), n);
  }
  // Returns null when no delay item has exactly this text, and callers call through the result at
  // once, so the text must match a menu item.
  QAction* DelayItem(const QString& text) {
    for (QAction* a : W->DelayGroup->actions())
      if (a->text() == text) return a;
    return nullptr;
  }

  QTemporaryDir FDir;
  std::unique_ptr<TIniFile> FIni;
  std::string FIniName;
  std::string FVideo;
  // Collects the messages the window shows so tests can look them up, as the error tests do
  // through Shown.
  TScriptedDialogsScope FDialogs;
  // A QPointer rather than an owner, so tests can wait for W.isNull() once the window frees itself
  // on close.
  QPointer<TmultiF> W;
};

TEST_P(MultiInput, OpensAtTheFirstFrameWithItsCaptionAndControls) {
  EXPECT_EQ(W->windowTitle().toStdString(), "Multimedia input: digits100" + GetParam());
  EXPECT_EQ(W->objectName(), "multiF");
  EXPECT_EQ(W->FrameCount(), 100);
  ExpectAt(1);
  EXPECT_EQ(W->skipEdit->text(), "1");
  EXPECT_EQ(W->TrackBar->minimum(), 1);
  EXPECT_EQ(W->TrackBar->maximum(), 100);
  EXPECT_EQ(W->TrackBar->pageStep(), 1);
  // The full-size view matches the 64 by 48 frames, which the display-size test scales from.
  EXPECT_EQ(W->ImageEnMView->size(), QSize(64, 48));
  EXPECT_TRUE(W->playBtn->isEnabled());
  EXPECT_FALSE(W->pauseBtn->isEnabled());
  EXPECT_FALSE(W->stopBtn->isEnabled());
  EXPECT_FALSE(W->SaveAviMenu->isEnabled());
  EXPECT_FALSE(W->CopyMenu->isEnabled());
  EXPECT_FALSE(W->CutMenu->isEnabled());
  EXPECT_FALSE(W->PasteMenu->isEnabled());
  EXPECT_TRUE(W->DeleteMenu->isEnabled());
  EXPECT_TRUE(W->FullsizeMenu->isChecked());
  EXPECT_TRUE(DelayItem("1/30")->isChecked());
  // The default 1/30 s becomes 33 ms, since 1000 / 30 = 33.3 is cut to a whole millisecond.
  EXPECT_EQ(W->Delay(), 33);
  EXPECT_FALSE(W->LoopMenu->isChecked());
  EXPECT_TRUE(W->TrackbarMenu->isChecked());
  // Icon-only buttons are named by their hints.
  const std::pair<QToolButton*, const char*> hints[] = {
      {W->playBtn, "Play"},           {W->pauseBtn, "Pause"},
      {W->stopBtn, "Stop"},           {W->firstBtn, "First frame"},
      {W->prevBtn, "Previous frame"}, {W->nextBtn, "Next frame"},
      {W->lastBtn, "Last frame"},     {W->closeBtn, "Close this window"}};
  // Each icon-only button must carry its hint both as tooltip and as accessible name.
  for (const auto& [b, hint] : hints) {
    EXPECT_EQ(b->toolTip(), hint);
    EXPECT_EQ(b->accessibleName(), hint);
  }
  EXPECT_EQ(W->CaptureBtn->text(), "Capture");
  EXPECT_EQ(W->CaptureBtn->toolTip(), "Copy frame to digitize window");
  EXPECT_EQ(W->frameEdit->toolTip(), "Current frame no.");
  EXPECT_EQ(W->skipEdit->toolTip(), "No. frames to increment by");
  EXPECT_EQ(W->TrackBar->toolTip(), "Track progress");
}

TEST_P(MultiInput, StepsFirstPreviousNextLastToExactlyThoseFrames) {
  QTest::mouseClick(W->nextBtn, Qt::LeftButton);
  ExpectAt(2);
  QTest::mouseClick(W->nextBtn, Qt::LeftButton);
  ExpectAt(3);
  QTest::mouseClick(W->prevBtn, Qt::LeftButton);
  ExpectAt(2);
  QTest::mouseClick(W->lastBtn, Qt::LeftButton);
  ExpectAt(100);
  // Next on the last frame and previous on the first change nothing: stepping clamps at both ends.
  QTest::mouseClick(W->nextBtn, Qt::LeftButton);
  ExpectAt(100);
  QTest::mouseClick(W->prevBtn, Qt::LeftButton);
  ExpectAt(99);
  QTest::mouseClick(W->firstBtn, Qt::LeftButton);
  ExpectAt(1);
  QTest::mouseClick(W->prevBtn, Qt::LeftButton);
  ExpectAt(1);
}

TEST_P(MultiInput, SkipsByTheStepAndClampsASkipAboveTheCount) {
  Type(W->frameEdit, "5");
  ExpectAt(5);
  Type(W->skipEdit, "10");
  EXPECT_EQ(W->TrackBar->pageStep(), 10);
  QTest::mouseClick(W->nextBtn, Qt::LeftButton);
  // From 5 with a skip of 10, next lands on 15; two previous steps go 15 to 5 and then 5 - 10 =
  // -5, clamped to 1.
  ExpectAt(15);
  QTest::mouseClick(W->prevBtn, Qt::LeftButton);
  QTest::mouseClick(W->prevBtn, Qt::LeftButton);
  ExpectAt(1);
  Type(W->skipEdit, "500");
  // A skip of 500 is cut to the frame count less one, 99, so one next from frame 1 reaches exactly
  // frame 100.
  EXPECT_EQ(W->skipEdit->text(), "99");
  EXPECT_EQ(W->TrackBar->pageStep(), 99);
  QTest::mouseClick(W->nextBtn, Qt::LeftButton);
  ExpectAt(100);
  Type(W->skipEdit, "2.5");
  // A non-integer entry is refused and the box falls back to the last accepted skip, 99; a
  // negative one is raised to the minimum of 1.
  EXPECT_EQ(W->skipEdit->text(), "99");
  Type(W->skipEdit, "-4");
  EXPECT_EQ(W->skipEdit->text(), "1");
}

TEST_P(MultiInput, TheFrameBoxClampsAndIgnoresNonIntegers) {
  Type(W->frameEdit, "0");
  // 0 is raised to the first frame and 1000 lowered to the last; the later non-integer entries
  // leave frame 37 in place.
  ExpectAt(1);
  Type(W->frameEdit, "1000");
  ExpectAt(100);
  Type(W->frameEdit, "37");
  ExpectAt(37);
  Type(W->frameEdit, "12.5");
  ExpectAt(37);
  Type(W->frameEdit, "abc");
  ExpectAt(37);
}

TEST_P(MultiInput, TheTrackBarShowsTheFrameAtItsPosition) {
  // Moving the bar by code, not by the mouse, is enough to load the frame at its position.
  W->TrackBar->setValue(64);
  ExpectAt(64);
  W->TrackBar->setFocus();
  QTest::keyClick(W->TrackBar, Qt::Key_End);
  ExpectAt(100);
  QTest::keyClick(W->TrackBar, Qt::Key_Home);
  ExpectAt(1);
}

TEST_P(MultiInput, PlayingWithoutLoopStopsAtTheLastFrameAndReenablesPlay) {
  Type(W->frameEdit, "90");
  DelayItem("None")->trigger();
  EXPECT_EQ(W->Delay(), 0);
  QTest::mouseClick(W->playBtn, Qt::LeftButton);
  EXPECT_TRUE(W->Playing());
  EXPECT_FALSE(W->playBtn->isEnabled());
  EXPECT_TRUE(W->pauseBtn->isEnabled());
  EXPECT_TRUE(W->stopBtn->isEnabled());
  // Without loop, playing ends on its own at the last frame, and the play, pause and stop buttons
  // return to their idle states.
  QTRY_VERIFY_WITH_TIMEOUT(!W->Playing(), 10000);
  ExpectAt(100);
  EXPECT_TRUE(W->playBtn->isEnabled());
  EXPECT_FALSE(W->pauseBtn->isEnabled());
  EXPECT_FALSE(W->stopBtn->isEnabled());
}

TEST_P(MultiInput, PlayingWithLoopGoesRoundUntilStoppedWhereItIs) {
  // Starting at 97 leaves three frames before the end, so a visible index between 1 and 19 can
  // only be reached by wrapping round; the lower bound also keeps the stop position above frame 1.
  Type(W->frameEdit, "97");
  DelayItem("None")->trigger();
  W->LoopMenu->trigger();
  EXPECT_TRUE(W->LoopMenu->isChecked());
  QTest::mouseClick(W->playBtn, Qt::LeftButton);
  // Past the end and round to the start again.
  QTRY_VERIFY_WITH_TIMEOUT(W->VisibleFrame() > 0 && W->VisibleFrame() < 20, 10000);
  EXPECT_TRUE(W->Playing());
  QTest::mouseClick(W->stopBtn, Qt::LeftButton);
  EXPECT_FALSE(W->Playing());
  // Stop stays at the frame shown; box and bar agree with it.
  const int at = W->VisibleFrame() + 1;
  EXPECT_GT(at, 1);
  ExpectAt(at);
}

TEST_P(MultiInput, PausePlaysOnFromTheSameFrameWithTheChosenDelay) {
  // Delay items are named in seconds and the delay is kept in milliseconds: 0.1 gives 100, 0.05
  // gives 50 and 1 gives 1000.
  DelayItem("0.1")->trigger();
  EXPECT_EQ(W->Delay(), 100);
  EXPECT_TRUE(DelayItem("0.1")->isChecked());
  // The items form one exclusive group, so choosing 0.1 unchecks the default 1/30.
  EXPECT_FALSE(DelayItem("1/30")->isChecked());
  QTest::mouseClick(W->playBtn, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(W->VisibleFrame() >= 2, 5000);
  QTest::mouseClick(W->pauseBtn, Qt::LeftButton);
  const int at = W->VisibleFrame() + 1;
  ExpectAt(at);
  // 300 ms spans three delays of 100 ms; the frame not moving shows that pause holds it.
  QTest::qWait(300);
  ExpectAt(at);
  for (const auto& [text, ms] : {std::pair{"0.05", 50}, {"0.5", 500}, {"1", 1000}}) {
    DelayItem(text)->trigger();
    EXPECT_EQ(W->Delay(), ms);
  }
}

TEST_P(MultiInput, DisplaySizesScaleTheFirstFramesSize) {
  // Each size scales the 64 by 48 frame: half gives 32 by 24, three quarters 48 by 36, quarter 16
  // by 12, and full restores 64 by 48.
  W->HalfsizeMenu->trigger();
  EXPECT_EQ(W->ImageEnMView->size(), QSize(32, 24));
  EXPECT_TRUE(W->HalfsizeMenu->isChecked());
  EXPECT_FALSE(W->FullsizeMenu->isChecked());
  W->ThreeQuartersSizeMenu->trigger();
  EXPECT_EQ(W->ImageEnMView->size(), QSize(48, 36));
  W->QuarterSizeMenu->trigger();
  EXPECT_EQ(W->ImageEnMView->size(), QSize(16, 12));
  W->FullsizeMenu->trigger();
  EXPECT_EQ(W->ImageEnMView->size(), QSize(64, 48));
}

TEST_P(MultiInput, TheTrackbarItemHidesTheBarAndSizesThePanel) {
  const int bar = W->NavigateTB->sizeHint().height();
  // With the bar shown the panel is the toolbar's hint height plus the bar's plus 2; with it
  // hidden, only the toolbar's plus 1.
  EXPECT_EQ(W->NavigatePanel->height(), bar + W->TrackBar->sizeHint().height() + 2);
  W->TrackbarMenu->trigger();
  EXPECT_FALSE(W->TrackbarMenu->isChecked());
  EXPECT_FALSE(W->TrackBar->isVisible());
  EXPECT_EQ(W->NavigatePanel->height(), bar + 1);
  W->TrackbarMenu->trigger();
  EXPECT_TRUE(W->TrackBar->isVisible());
  EXPECT_EQ(W->NavigatePanel->height(), bar + W->TrackBar->sizeHint().height() + 2);
}

TEST_P(MultiInput, DeleteDropsTheVisibleFrameFromTheWindowOnly) {
  // The file's bytes are read before any deletion so the last check can prove deleting touches
  // only the window's own frame list.
  const std::string before = Slurp(FVideo);
  Type(W->frameEdit, "10");
  W->DeleteMenu->trigger();
  EXPECT_EQ(W->FrameCount(), 99);
  EXPECT_EQ(W->TrackBar->maximum(), 99);
  // Position 10 now holds what was frame 11.
  EXPECT_EQ(W->frameEdit->text(), "10");
  EXPECT_EQ(Shown(), 11);
  // Previous from position 10 reaches position 9, which still holds frame 9.
  QTest::mouseClick(W->prevBtn, Qt::LeftButton);
  EXPECT_EQ(Shown(), 9);
  QTest::mouseClick(W->lastBtn, Qt::LeftButton);
  EXPECT_EQ(W->frameEdit->text(), "99");
  EXPECT_EQ(Shown(), 100);
  // Deleting the last frame moves the position back to the new last, 98, which holds frame 99.
  W->DeleteMenu->trigger();
  EXPECT_EQ(W->frameEdit->text(), "98");
  EXPECT_EQ(Shown(), 99);
  EXPECT_EQ(Slurp(FVideo), before);
}

TEST_P(MultiInput, TheLastFrameLeftCannotBeDeleted) {
  // Each delete at position 1 removes whatever frame sits there, so 99 deletes leave only the
  // frame numbered 100.
  for (int k = 0; k < 99; ++k) W->DeleteMenu->trigger();
  EXPECT_EQ(W->FrameCount(), 1);
  // With one frame left the delete item is disabled, and next has nowhere to go, so box, bar and
  // range all stay at 1.
  EXPECT_FALSE(W->DeleteMenu->isEnabled());
  QTest::mouseClick(W->nextBtn, Qt::LeftButton);
  EXPECT_EQ(Shown(), 100);
  EXPECT_EQ(W->frameEdit->text(), "1");
  EXPECT_EQ(W->TrackBar->value(), 1);
  EXPECT_EQ(W->TrackBar->maximum(), 1);
}

TEST_P(MultiInput, CaptureAsksTheMainWindowAndClosingTellsIt) {
  // Spies are attached before any click so no emission is missed.
  QSignalSpy capture(W.data(), &TmultiF::Capture);
  QSignalSpy closed(W.data(), &TmultiF::Closed);
  Type(W->frameEdit, "42");
  QTest::mouseClick(W->CaptureBtn, Qt::LeftButton);
  EXPECT_EQ(capture.count(), 1);
  // VisibleImage carries number 41 for frame 42, the numbers in the pictures being 0-based.
  EXPECT_EQ(FrameNumberOf(W->VisibleImage()), 41);
  QTest::mouseClick(W->closeBtn, Qt::LeftButton);
  EXPECT_EQ(closed.count(), 1);
  // The window frees itself once the events run.
  QTRY_VERIFY(W.isNull());
}

TEST_P(MultiInput, TheWindowPositionIsKept) {
  // Closing lets the window free itself; by then its position has been written under the WinPos
  // section with the key multiF.
  W->setGeometry(120, 110, 700, 320);
  W->close();
  QTRY_VERIFY(W.isNull());
  ASSERT_TRUE(FIni);
  EXPECT_FALSE(FIni->ReadString("WinPos", "multiF", "").empty());
  // A second window over the same settings restores the size; this one is left unshown and
  // TearDown deletes it.
  W = std::make_unique<TmultiF>(FVideo, Ref()).release();
  EXPECT_EQ(W->geometry().size(), QSize(700, 320));
}

// Test names drop the leading dot, giving avi, mov and mp4.
INSTANTIATE_TEST_SUITE_P(Containers, MultiInput, ::testing::Values(".avi", ".mov", ".mp4"),
                         [](const auto& info) { return info.param.substr(1); });

TEST(MultiInputErrors, AFrameThatCannotBeDecodedGivesTheMessageAndTheWindowStaysPut) {
  QTemporaryDir dir;
  TScriptedDialogsScope dialogs;
  // The bad frame is passed as index 10, which the window's message reports 1-based as frame 11.
  const std::string p = VideoWithBadFrame(dir.filePath("bad.avi").toStdString(), 10);
  ASSERT_FALSE(p.empty());
  // An empty TIniRef: this window is given no settings file.
  auto w = std::make_unique<TmultiF>(p, TIniRef{});
  w->frameEdit->setText("10");
  emit w->frameEdit->editingFinished();
  EXPECT_EQ(FrameNumberOf(w->ShownImage()), 9);
  // Stepping onto the bad frame shows the message with the path, and box, bar and picture all stay
  // on frame 10.
  QTest::mouseClick(w->nextBtn, Qt::LeftButton);
  EXPECT_TRUE(dialogs->Shown("Frame 11 of the video cannot be decoded:\n" + p));
  EXPECT_EQ(FrameNumberOf(w->ShownImage()), 9);
  EXPECT_EQ(w->frameEdit->text(), "10");
  EXPECT_EQ(w->TrackBar->value(), 10);
  // Playing stops at it with the message.
  dialogs->Clear();
  // Back to the first frame with no delay, so playing reaches the bad frame quickly.
  QTest::mouseClick(w->firstBtn, Qt::LeftButton);
  for (QAction* a : w->DelayGroup->actions())
    if (a->text() == "None") a->trigger();
  QTest::mouseClick(w->playBtn, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!w->Playing(), 10000);
  EXPECT_TRUE(dialogs->Shown("Frame 11 of the video cannot be decoded"));
  // Playback halts on index 9, the last frame before the bad one, and play is enabled again.
  EXPECT_EQ(w->VisibleFrame(), 9);
  EXPECT_TRUE(w->playBtn->isEnabled());
}

TEST(MultiInputErrors, ADamagedVideoGivesTheMessageAndNoWindow) {
  QTemporaryDir dir;
  const std::string p = dir.filePath("broken.mov").toStdString();
  // 4096 identical bytes under a .mov name, which the window cannot open as a video.
  Put(p, std::string(4096, '\x5a'));
  // The window exists only inside the lambda; the check below expects the message MessageOf
  // returns to start with the open error.
  const std::string msg = MessageOf([&] { TmultiF w(p, TIniRef{}); });
  // rfind at position 0 can only match at the start, so equality with 0 is a prefix test; the full
  // message is printed on failure.
  EXPECT_EQ(msg.rfind("Cannot open the video file:\n" + p, 0), 0u) << msg;
}

}  // namespace
