#pragma once
// The image tools window: colours and sizes of what is drawn over the image, the image edits
// (grey, negative, flips, crop, enhancement, undo and redo), the digitizing cursor, the
// outline threshold with its two-tone preview, the paint pen, and the measurement page. A
// top-level window of its own, freed when it closes; the settings it edits live in the
// workspace, so the program works the same without it.

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TMorvexF;

class TImageToolsF : public QWidget {
  Q_OBJECT
 public:
  enum { ColorsPage, ToolsPage, CursorsPage, OutlinesPage, PaintPage, MeasurePage, PageCount };

  explicit TImageToolsF(TMorvexF& main);
  ~TImageToolsF() override;

  // Puts the measurement page's widget into its place (the window owns it from then on).
  void SetMeasurePage(QWidget* page);
  QWidget* MeasurePageHost() const { return FMeasureHost; }
  void SetPage(int page);
  // Puts the focus on the first control of the page shown.
  void FocusPage();
  int Page() const;
  // The main window's undo stacks or image changed: the buttons follow.
  void UndoRedoChanged(bool undo, bool redo);
  // Copies the settings into the controls (the window's showing).
  void FormShow();
  // Sets the crop selection button up and takes the selection off the mouse.
  void CropOff();

  // Colors page.
  QPushButton* LandmarksColorBtn = nullptr;
  QSpinBox* LMradiusSpin = nullptr;
  QCheckBox* LMfillCB = nullptr;
  QPushButton* LabelsColorBtn = nullptr;
  QSpinBox* LabelSizeSpin = nullptr;
  QCheckBox* LabelBoldCB = nullptr;
  QCheckBox* WindowPixelsCB = nullptr;
  QCheckBox* LabelLinesCB = nullptr;
  QPushButton* OutlinesColorBtn = nullptr;
  QSpinBox* OutlineRadiusSpin = nullptr;
  QPushButton* CurvesColorBtn = nullptr;
  QSpinBox* MeasurementLableSizeSpin = nullptr;
  QPushButton* MeasureColorBtn = nullptr;
  // Tools page.
  QGroupBox* ConvertGroup = nullptr;
  QGroupBox* FlipGroup = nullptr;
  QGroupBox* ControlGroup = nullptr;
  QGroupBox* EnhanceGroup = nullptr;
  QPushButton* BWSB = nullptr;
  QPushButton* NegativeSB = nullptr;
  QPushButton* FlipLRSB = nullptr;
  QPushButton* FlipTBSB = nullptr;
  QPushButton* CropSelectBtn = nullptr;
  QPushButton* CropBtn = nullptr;
  QPushButton* PreviewBtn = nullptr;
  QPushButton* UndoBtn = nullptr;
  QPushButton* RedoBtn = nullptr;
  // Cursors page.
  std::array<QRadioButton*, 6> CursorRB{};
  // Outlines page.
  QRadioButton* DarkRB = nullptr;
  QRadioButton* LightRB = nullptr;
  QSpinBox* ThresholdSpin = nullptr;
  QSlider* ThresholdBar = nullptr;
  QPushButton* viewBtn = nullptr;
  QPushButton* RestoreBtn = nullptr;
  // Paint page.
  QSlider* PenWidthTrackbar = nullptr;
  QPushButton* PaintPenColorBtn = nullptr;
  QWidget* PenSample = nullptr;
  QGroupBox* DrawGroup = nullptr;
  QPushButton* DrawImageModeSB = nullptr;
  QPushButton* UndoImageModeSB = nullptr;
  QPushButton* RedoImageModeSB = nullptr;

  QTabWidget* Pages = nullptr;

  // Handlers.
  void BWSBClick();
  void NegativeSBClick();
  void FlipLRSBClick();
  void FlipTBSBClick();
  void CropSelectBtnClick();
  void CropBtnClick();
  void PreviewBtnClick();
  void UndoBtnClick();
  void RedoBtnClick();
  void CursorRBClick(int k);
  void viewBtnClick();
  void RestoreBtnClick();
  void ThresholdSpinChange();
  void ThresholdBarChange();
  void LMradiusSpinChange();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void PlaceBesideMainWindow();
  QWidget* BuildColors();
  QWidget* BuildTools();
  QWidget* BuildCursors();
  QWidget* BuildOutlines();
  QWidget* BuildPaint();
  // A colour button: caption, hint, the setting it edits, and whether it restyles the objects.
  QPushButton* ColorButton(const char* name, const char* caption, const char* hint, int& color);
  void ThresholdControls(bool on);
  void Rethreshold();
  void EnableImageCommands();

  TMorvexF& FMain;
  QWidget* FMeasureHost = nullptr;
  QVBoxLayout* FMeasureLayout = nullptr;
  bool FSyncing = false;  // the threshold spin and bar setting each other
};
