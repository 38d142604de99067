#pragma once
// The multimedia input window: plays and steps through the frames of a video and hands the
// visible one to the main window as a new specimen (Capture). Frames are decoded on demand
// by TVideoFrames; the window keeps only the list of frame numbers, so Delete drops a frame
// from the window and never changes the file.

#include <QImage>
#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "platform/IniFile.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QTimer;
class QToolBar;
class QToolButton;
class TVideoFrames;

class TmultiF : public QMainWindow {
  Q_OBJECT
 public:
  // Opens the video and shows its first frame; raises EVideoError when it cannot.
  TmultiF(const std::string& FullFileName, TIniRef ini, QWidget* parent = nullptr);
  ~TmultiF() override;

  // Handlers.
  void CaptureBtnClick();
  void firstBtnClick();
  void prevBtnClick();
  void nextBtnClick();
  void lastBtnClick();
  void playBtnClick();
  void pauseBtnClick();
  void stopBtnClick();
  void TrackBarChange();
  void frameEditExit();
  void skipEditExit();
  void ImageEnMViewImageDraw(int idx);
  void delay_none_menuClick(QAction* item);
  void DeleteMenuClick();
  void LoopMenuClick();
  void TrackBarMenuClick();
  void FullsizeMenuClick();
  void ThreeQuartersSizeMenuClick();
  void HalfsizeMenuClick();
  void QuarterSizeMenuClick();

  // What the main window reads: the visible frame (0-based in the window's list), the number
  // of frames in the list, the first frame's size and the visible frame's pixels.
  int VisibleFrame() const { return FVisible; }
  int FrameCount() const { return int(FFrames.size()); }
  int FrameWidth() const { return FFirst.width(); }
  int FrameHeight() const { return FFirst.height(); }
  // Raises EVideoError when the frame cannot be decoded.
  QImage VisibleImage();
  const QImage& ShownImage() const { return FShown; }
  bool Playing() const { return started; }
  int Delay() const { return FDelay; }
  int HelpContext() const { return 14; }
  const TVideoFrames& Source() const { return *FSource; }

  QWidget* NavigatePanel = nullptr;
  QToolBar* NavigateTB = nullptr;
  QSlider* TrackBar = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QLabel* ImageEnMView = nullptr;
  QToolButton* playBtn = nullptr;
  QToolButton* pauseBtn = nullptr;
  QToolButton* stopBtn = nullptr;
  QToolButton* firstBtn = nullptr;
  QToolButton* prevBtn = nullptr;
  QToolButton* nextBtn = nullptr;
  QToolButton* lastBtn = nullptr;
  QLineEdit* frameEdit = nullptr;
  QLineEdit* skipEdit = nullptr;
  QPushButton* CaptureBtn = nullptr;
  QToolButton* closeBtn = nullptr;
  QAction* SaveAviMenu = nullptr;
  QAction* CopyMenu = nullptr;
  QAction* CutMenu = nullptr;
  QAction* PasteMenu = nullptr;
  QAction* DeleteMenu = nullptr;
  QAction* FullsizeMenu = nullptr;
  QAction* ThreeQuartersSizeMenu = nullptr;
  QAction* HalfsizeMenu = nullptr;
  QAction* QuarterSizeMenu = nullptr;
  QActionGroup* DelayGroup = nullptr;
  QAction* LoopMenu = nullptr;
  QAction* TrackbarMenu = nullptr;
  QTimer* PlayTimer = nullptr;

  bool AdvancedManually = false;

 signals:
  // Capture asks the main window to run Next; Closed tells it that the window is going.
  void Capture();
  void Closed();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void BuildMenus();
  void BuildNavigation();
  void FormCreate(const std::string& FullFileName);
  // Shows frame i of the list (clamped); false when it could not be decoded, which is
  // reported and leaves the frame shown before.
  bool ShowFrame(int i);
  void ShowPosition();
  void SetDisplaySize(int num, int den);
  void PlayTick();
  int Step() const;

  TIniRef FIni;
  std::unique_ptr<TVideoFrames> FSource;
  std::vector<int> FFrames;  // the video's frame numbers still in the window
  int FVisible = 0;
  int FShownFrame = -1;  // the video frame FShown holds
  QImage FFirst;
  QImage FShown;
  int FDelay = 33;
  bool FLoop = false;
  bool started = false;
};
