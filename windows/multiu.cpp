/*
 * Shows a video frame by frame in its own top-level window, which deletes itself on close. The
 * window holds a TVideoFrames source and FFrames, a list of frame numbers. FVisible indexes that
 * list, and the slider and frame box show the position 1-based. ShowFrame is the one path that
 * decodes and paints a frame; ShowPosition then brings the box and slider into line. A QTimer
 * drives playback through PlayTick, using FDelay as its interval, and started is true while
 * playback runs. Capture and Closed are the signals the owner listens to.
 */
#include "windows/multiu.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <numeric>

#include "imaging/VideoFrames.h"
#include "platform/Dialogs.h"
#include "platform/WinPos.h"
#include "windows/HelpWindow.h"

namespace {

// A whole number in the text, or none ("2.5", "", "x" are none).
std::optional<int> WholeNumber(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

QToolButton* AddToolButton(QToolBar& bar, const char* name, QStyle::StandardPixmap icon,
                           const QString& hint) {
  auto b = std::make_unique<QToolButton>();
  b->setObjectName(name);
  b->setIcon(bar.style()->standardIcon(icon));
  b->setToolTip(hint);
  b->setAccessibleName(hint);
  QToolButton* p = b.get();
  bar.addWidget(b.release());
  return p;
}

QLineEdit* AddEdit(QToolBar& bar, const char* name, const QString& label, const QString& hint) {
  auto l = std::make_unique<QLabel>(label);
  auto e = std::make_unique<QLineEdit>();
  e->setObjectName(name);
  e->setToolTip(hint);
  e->setAccessibleName(hint);
  // The box is sized to seven zero digits in its own font, so its width does not depend on what it
  // holds.
  e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
  l->setBuddy(e.get());
  QLineEdit* p = e.get();
  bar.addWidget(l.release());
  bar.addWidget(e.release());
  return p;
}

}  // namespace

TmultiF::TmultiF(const std::string& FullFileName, TIniRef ini, QWidget* parent)
    : QMainWindow(parent), FIni(ini) {
  setObjectName("multiF");
  setWindowTitle("Multimedia input");
  // A window of its own with its own task-bar entry, not one owned by the main window.
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  BuildMenus();
  BuildNavigation();
  PlayTimer = std::make_unique<QTimer>(this).release();  // the window owns it
  connect(PlayTimer, &QTimer::timeout, this, &TmultiF::PlayTick);
  FormCreate(FullFileName);
}

TmultiF::~TmultiF() = default;

void TmultiF::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  SaveAviMenu = file->addAction("Save AVI ...");
  SaveAviMenu->setEnabled(false);
  QMenu* edit = menuBar()->addMenu("&Edit");
  CopyMenu = edit->addAction("Copy");
  CutMenu = edit->addAction("Cut");
  PasteMenu = edit->addAction("Paste");
  for (QAction* a : {CopyMenu, CutMenu, PasteMenu}) a->setEnabled(false);
  DeleteMenu = edit->addAction("Delete");
  connect(DeleteMenu, &QAction::triggered, this, &TmultiF::DeleteMenuClick);

  QMenu* options = menuBar()->addMenu("&Options");
  QMenu* size = options->addMenu("Display size");
  // The group makes the four sizes mutually exclusive, and the window owns it.
  QActionGroup* sizes = std::make_unique<QActionGroup>(this).release();
  const auto addSize = [&](const char* text, void (TmultiF::*handler)()) {
    QAction* a = size->addAction(text);
    a->setCheckable(true);
    sizes->addAction(a);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  FullsizeMenu = addSize("Full size", &TmultiF::FullsizeMenuClick);
  ThreeQuartersSizeMenu = addSize("3/4", &TmultiF::ThreeQuartersSizeMenuClick);
  HalfsizeMenu = addSize("1/2", &TmultiF::HalfsizeMenuClick);
  QuarterSizeMenu = addSize("1/4", &TmultiF::QuarterSizeMenuClick);
  FullsizeMenu->setChecked(true);

  QMenu* delay = options->addMenu("Delay");
  DelayGroup = std::make_unique<QActionGroup>(this).release();
  // Each delay's data is its timer interval in milliseconds. The 33 ms entry starts checked,
  // matching FDelay's starting value.
  const std::pair<const char*, int> delays[] = {{"None", 0},  {"1/30", 33}, {"0.05", 50},
                                                {"0.1", 100}, {"0.5", 500}, {"1", 1000}};
  for (const auto& [text, tag] : delays) {
    QAction* a = delay->addAction(text);
    a->setCheckable(true);
    a->setData(tag);
    a->setChecked(tag == 33);
    DelayGroup->addAction(a);
  }
  // One handler serves the whole group; it reads the interval from the data of the action that was
  // triggered.
  connect(DelayGroup, &QActionGroup::triggered, this, &TmultiF::delay_none_menuClick);

  LoopMenu = options->addAction("Loop");
  LoopMenu->setCheckable(true);
  connect(LoopMenu, &QAction::triggered, this, &TmultiF::LoopMenuClick);
  TrackbarMenu = options->addAction("Trackbar");
  TrackbarMenu->setCheckable(true);
  TrackbarMenu->setChecked(true);
  connect(TrackbarMenu, &QAction::triggered, this, &TmultiF::TrackBarMenuClick);
}

void TmultiF::BuildNavigation() {
  auto panel = std::make_unique<QWidget>();
  panel->setObjectName("NavigatePanel");
  auto column = std::make_unique<QVBoxLayout>();
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto bar = std::make_unique<QToolBar>();
  bar->setObjectName("NavigateTB");
  NavigateTB = bar.get();
  playBtn = AddToolButton(*bar, "playBtn", QStyle::SP_MediaPlay, "Play");
  pauseBtn = AddToolButton(*bar, "pauseBtn", QStyle::SP_MediaPause, "Pause");
  stopBtn = AddToolButton(*bar, "stopBtn", QStyle::SP_MediaStop, "Stop");
  bar->addSeparator();
  firstBtn = AddToolButton(*bar, "firstBtn", QStyle::SP_MediaSkipBackward, "First frame");
  prevBtn = AddToolButton(*bar, "prevBtn", QStyle::SP_MediaSeekBackward, "Previous frame");
  nextBtn = AddToolButton(*bar, "nextBtn", QStyle::SP_MediaSeekForward, "Next frame");
  lastBtn = AddToolButton(*bar, "lastBtn", QStyle::SP_MediaSkipForward, "Last frame");
  bar->addSeparator();
  frameEdit = AddEdit(*bar, "frameEdit", "Frame:", "Current frame no.");
  skipEdit = AddEdit(*bar, "skipEdit", "Skip by:", "No. frames to increment by");
  bar->addSeparator();
  auto capture = std::make_unique<QPushButton>("Capture");
  capture->setObjectName("CaptureBtn");
  capture->setToolTip("Copy frame to digitize window");
  CaptureBtn = capture.get();
  bar->addWidget(capture.release());
  closeBtn = AddToolButton(*bar, "closeBtn", QStyle::SP_DialogCloseButton, "Close this window");
  pauseBtn->setEnabled(false);
  stopBtn->setEnabled(false);

  auto track = std::make_unique<QSlider>(Qt::Horizontal);
  track->setObjectName("TrackBar");
  track->setToolTip("Track progress");
  track->setAccessibleName("Track progress");
  TrackBar = track.get();
  column->addWidget(bar.release());
  column->addWidget(track.release());
  panel->setLayout(column.release());
  NavigatePanel = panel.get();
  // Capture must never hide in the toolbar's overflow menu.
  NavigatePanel->setMinimumWidth(NavigateTB->sizeHint().width());

  auto view = std::make_unique<QLabel>();
  view->setObjectName("ImageEnMView");
  view->setAccessibleName("Video frame");
  // Scaled contents stretch the pixmap to the label's fixed size, which SetDisplaySize derives
  // from the first frame.
  view->setScaledContents(true);
  ImageEnMView = view.get();
  auto scroll = std::make_unique<QScrollArea>();
  scroll->setObjectName("ScrollBox");
  scroll->setWidget(view.release());
  ScrollBox = scroll.get();

  auto central = std::make_unique<QWidget>();
  auto outer = std::make_unique<QVBoxLayout>();
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel.release());
  // Stretch 1 gives the scroll area all the height left over after the navigation panel.
  outer->addWidget(scroll.release(), 1);
  central->setLayout(outer.release());
  setCentralWidget(central.release());

  connect(playBtn, &QToolButton::clicked, this, &TmultiF::playBtnClick);
  connect(pauseBtn, &QToolButton::clicked, this, &TmultiF::pauseBtnClick);
  connect(stopBtn, &QToolButton::clicked, this, &TmultiF::stopBtnClick);
  connect(firstBtn, &QToolButton::clicked, this, &TmultiF::firstBtnClick);
  connect(prevBtn, &QToolButton::clicked, this, &TmultiF::prevBtnClick);
  connect(nextBtn, &QToolButton::clicked, this, &TmultiF::nextBtnClick);
  connect(lastBtn, &QToolButton::clicked, this, &TmultiF::lastBtnClick);
  connect(CaptureBtn, &QPushButton::clicked, this, &TmultiF::CaptureBtnClick);
  connect(closeBtn, &QToolButton::clicked, this, &TmultiF::close);
  connect(frameEdit, &QLineEdit::editingFinished, this, &TmultiF::frameEditExit);
  connect(skipEdit, &QLineEdit::editingFinished, this, &TmultiF::skipEditExit);
  // valueChanged also fires on setValue from code, so ShowPosition and ImageEnMViewImageDraw
  // re-enter TrackBarChange. ShowFrame then returns early because that frame is already shown.
  connect(TrackBar, &QSlider::valueChanged, this, &TmultiF::TrackBarChange);
}

void TmultiF::FormCreate(const std::string& FullFileName) {
  // The saved position is read before the video opens, and an exception from TVideoFrames leaves
  // the constructor.
  ReadWinPos(this, FIni.Get(), "multiF");
  FSource = std::make_unique<TVideoFrames>(FullFileName);
  // FFrames starts as 0..n-1; a 5-frame video gives {0,1,2,3,4}. Deletions later remove entries
  // but never renumber the rest.
  FFrames.resize(std::size_t(FSource->FrameCount()));
  std::iota(FFrames.begin(), FFrames.end(), 0);
  // The first frame fixes the display size for every later frame, through SetDisplaySize,
  // FrameWidth and FrameHeight.
  FFirst = FSource->Frame(0);
  skipEdit->setText("1");
  std::string name = FullFileName;
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
    name = name.substr(slash + 1);
  setWindowTitle(QString::fromStdString("Multimedia input: " + name));
  started = false;
  // The blocker lasts to the end of the function. Setting the range, and ShowPosition's setValue
  // below, therefore do not run TrackBarChange while the frame state is half set.
  const QSignalBlocker quiet(TrackBar);
  // Slider values are 1-based list positions, from 1 to FrameCount. The page step doubles as the
  // skip size used by Previous and Next.
  TrackBar->setMinimum(1);
  TrackBar->setMaximum(FrameCount());
  TrackBar->setPageStep(1);
  TrackBar->setSingleStep(1);
  FullsizeMenuClick();
  FDelay = 33;
  LoopMenu->setChecked(false);
  FLoop = false;
  // The first frame is shown directly rather than through ShowFrame, so FShownFrame is set by hand
  // to match it.
  FShown = FFirst;
  FShownFrame = 0;
  FVisible = 0;
  ImageEnMView->setPixmap(QPixmap::fromImage(FShown));
  ShowPosition();
  // Sizes the navigation panel to match the Trackbar menu item's checked state.
  TrackBarMenuClick();
}

QImage TmultiF::VisibleImage() {
  // Decodes the frame afresh from the source rather than returning FShown.
  return FSource->Frame(FFrames[std::size_t(FVisible)]);
}

int TmultiF::Step() const {
  // The slider's page step holds the skip size, kept at 1 or more so Previous and Next always
  // move.
  return std::max(1, TrackBar->pageStep());
}

bool TmultiF::ShowFrame(int i) {
  // Out-of-range requests land on the nearest end; asking for index 12 in a 10-frame list shows
  // index 9.
  i = std::clamp(i, 0, FrameCount() - 1);
  const int frame = FFrames[std::size_t(i)];
  // Decoding is skipped when both the list position and the video frame are unchanged.
  // DeleteMenuClick sets FShownFrame to -1 to force a redraw at the same position.
  if (i == FVisible && frame == FShownFrame) return true;
  QImage img;
  try {
    img = FSource->Frame(frame);
  } catch (const EVideoError& e) {
    // Playback stops before the error is shown, so the timer does not repeat the failure on every
    // tick.
    if (started) stopBtnClick();
    Dialogs().ShowError(e.what());
    return false;
  }
  FVisible = i;
  FShownFrame = frame;
  FShown = img;
  ImageEnMView->setPixmap(QPixmap::fromImage(FShown));
  // During playback the slider is moved along with the frame. The valueChanged this triggers
  // re-enters TrackBarChange, which finds the frame already shown.
  if (started) ImageEnMViewImageDraw(FVisible);
  return true;
}

void TmultiF::ShowPosition() {
  frameEdit->setText(QString::number(FVisible + 1));
  TrackBar->setValue(FVisible + 1);
}

void TmultiF::CaptureBtnClick() {
  emit Capture();
}

void TmultiF::firstBtnClick() {
  ShowFrame(0);
  ShowPosition();
}

void TmultiF::prevBtnClick() {
  ShowFrame(FVisible - Step());
  ShowPosition();
}

void TmultiF::nextBtnClick() {
  ShowFrame(FVisible + Step());
  ShowPosition();
}

void TmultiF::lastBtnClick() {
  ShowFrame(FrameCount() - 1);
  ShowPosition();
}

void TmultiF::TrackBarChange() {
  // Slider value 1 is list index 0.
  ShowFrame(TrackBar->value() - 1);
  frameEdit->setText(QString::number(FVisible + 1));
  // Without looping, playback stops once the slider reaches its maximum, which is the last frame
  // in the list.
  if (started && !FLoop && TrackBar->value() == TrackBar->maximum()) stopBtnClick();
}

void TmultiF::frameEditExit() {
  // Text that is no whole number leaves the frame shown where it was.
  const int n = std::clamp(WholeNumber(frameEdit->text()).value_or(FVisible + 1), 1, FrameCount());
  // The value is clamped to 1..FrameCount before use; "0" shows the first frame and "999" in a
  // 10-frame list shows the tenth.
  ShowFrame(n - 1);
  ShowPosition();
}

void TmultiF::skipEditExit() {
  // A non-number keeps the current step, and the result is at least 1. A value above the frame
  // count is cut to count minus one, so 50 in a 10-frame list becomes 9. The box is then rewritten
  // with the value used.
  int n = std::max(1, WholeNumber(skipEdit->text()).value_or(Step()));
  if (n > FrameCount()) n = std::max(1, FrameCount() - 1);
  TrackBar->setPageStep(n);
  skipEdit->setText(QString::number(n));
}

void TmultiF::playBtnClick() {
  playBtn->setEnabled(false);
  pauseBtn->setEnabled(true);
  stopBtn->setEnabled(true);
  // The slider is brought into line with the shown frame before the timer starts.
  TrackBar->setValue(FVisible + 1);
  started = true;
  PlayTimer->start(FDelay);
}

void TmultiF::PlayTick() {
  // Each tick moves exactly one frame, not by the skip step. Past the end it wraps to 0 when
  // looping and stops otherwise.
  int i = FVisible + 1;
  if (i >= FrameCount()) {
    if (!FLoop) {
      stopBtnClick();
      return;
    }
    i = 0;
  }
  ShowFrame(i);
}

void TmultiF::ImageEnMViewImageDraw(int idx) {
  TrackBar->setValue(idx + 1);
}

void TmultiF::pauseBtnClick() {
  PlayTimer->stop();
  started = false;
  playBtn->setEnabled(true);
  pauseBtn->setEnabled(false);
  stopBtn->setEnabled(false);
  ShowPosition();
}

void TmultiF::stopBtnClick() {
  pauseBtnClick();
}

void TmultiF::delay_none_menuClick(QAction* item) {
  FDelay = item->data().toInt();
  // A running timer takes the new interval at once; otherwise playBtnClick uses FDelay when
  // playback next starts.
  if (PlayTimer->isActive()) PlayTimer->setInterval(FDelay);
}

void TmultiF::DeleteMenuClick() {
  // The window always shows a frame: the last one left stays.
  if (FrameCount() <= 1) return;
  if (started) stopBtnClick();
  // Only the list entry goes, and the video is untouched. The next entry moves into FVisible's
  // place.
  FFrames.erase(FFrames.begin() + FVisible);
  // The position stays the same, or moves to the new last entry if the last was deleted. Deleting
  // index 4 of 5 leaves 4 frames and shows index 3.
  const int keep = std::min(FVisible, FrameCount() - 1);
  {
    // Signals are blocked so that a value clamped by the new maximum does not run TrackBarChange
    // before FShownFrame is reset below.
    const QSignalBlocker quiet(TrackBar);
    TrackBar->setMaximum(FrameCount());
  }
  FShownFrame = -1;
  ShowFrame(keep);
  ShowPosition();
  // Delete is disabled once one frame is left, matching the guard at the top.
  DeleteMenu->setEnabled(FrameCount() > 1);
}

void TmultiF::LoopMenuClick() {
  FLoop = LoopMenu->isChecked();
}

void TmultiF::TrackBarMenuClick() {
  const bool shown = TrackbarMenu->isChecked();
  TrackBar->setVisible(shown);
  const int bar = NavigateTB->sizeHint().height();
  // The panel's height is fixed to the toolbar plus, when shown, the slider, so the scroll area
  // below gets the remaining space.
  NavigatePanel->setFixedHeight(shown ? bar + TrackBar->sizeHint().height() + 2 : bar + 1);
}

void TmultiF::SetDisplaySize(int num, int den) {
  // Uses integer division of the first frame's size; a 640x480 frame at 3/4 gives 480x360.
  ImageEnMView->setFixedSize(FFirst.width() * num / den, FFirst.height() * num / den);
}

void TmultiF::FullsizeMenuClick() {
  FullsizeMenu->setChecked(true);
  SetDisplaySize(1, 1);
}

void TmultiF::ThreeQuartersSizeMenuClick() {
  ThreeQuartersSizeMenu->setChecked(true);
  SetDisplaySize(3, 4);
}

void TmultiF::HalfsizeMenuClick() {
  HalfsizeMenu->setChecked(true);
  SetDisplaySize(1, 2);
}

void TmultiF::QuarterSizeMenuClick() {
  QuarterSizeMenu->setChecked(true);
  SetDisplaySize(1, 4);
}

void TmultiF::closeEvent(QCloseEvent* e) {
  // The position is saved, the timer stopped and the owner told before the window goes;
  // WA_DeleteOnClose then deletes it.
  SaveWinPos(this, FIni.Get(), "multiF");
  PlayTimer->stop();
  started = false;
  emit Closed();
  e->accept();
}

void TmultiF::keyPressEvent(QKeyEvent* e) {
  // F1 opens this window's help topic instead of passing the key on to QMainWindow.
  if (e->key() == Qt::Key_F1) {
    ShowHelpTopic(HelpContext());
    return;
  }
  QMainWindow::keyPressEvent(e);
}
