#pragma once
// The "Measure" page of the image tools: the scale factor from a reference line of known
// length, the unit, and the commands for the measurement drawn last.

#include <QWidget>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TMorvexF;

class TMeasurePage : public QWidget {
  Q_OBJECT
 public:
  TMeasurePage(TMorvexF& main, QWidget* parent = nullptr);
  ~TMeasurePage() override;

  // The page is turned to: the scale of the specimen on screen.
  void Refresh();
  // Another specimen is shown: its scale factor.
  void ShowScaleFactor();
  // The main window entered another mode (Set scale waits while a reference line is drawn).
  void ModeChanged();
  // The text of the measurement drawn or pointed at.
  void ShowMeasurement(const std::string& text);

  void ReferenceLengthEditChange();
  void UnitsComboChange();
  void SetScaleBtnClick();
  void ScaleOKbtnClick();
  void ClearRulerBtnClick();
  void AddToListingBtnClick();
  void AddToVariablesBtnClick();
  void MeasureClearBtnClick();
  void LabelLinesCBClick();

  QLineEdit* ReferenceLengthEdit = nullptr;
  QComboBox* UnitsCombo = nullptr;
  QPushButton* SetScaleBtn = nullptr;
  QPushButton* ScaleOKbtn = nullptr;
  QPushButton* ClearRulerBtn = nullptr;
  QLineEdit* ImageScaleLengthPanel = nullptr;
  QLineEdit* ScaleFactorPanel = nullptr;
  QLineEdit* MeasurePanel = nullptr;
  QPushButton* AddToListingBtn = nullptr;
  QPushButton* AddToVariablesBtn = nullptr;
  QPushButton* MeasureClearBtn = nullptr;
  QCheckBox* LabelLinesCB = nullptr;

 private:
  // The scale becomes s for the specimen on screen and the specimens after it.
  void ApplyScale(double s);
  // Commands that need a specimen wait for one; Set scale waits while a line is drawn.
  void EnableButtons();
  TMorvexF& FMain;
};
