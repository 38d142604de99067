#pragma once
// The resample dialog: asks for the new number of points of a curve and the method (by index
// steps or by length). It closes only through OK with a valid count, or through Cancel.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TResampleCurveF : public QDialog {
  Q_OBJECT
 public:
  // nCurvePoints: the curve's points now; hasLength: they are not all in one place (a curve
  // without length cannot be resampled by length). bySteps: the method checked at open.
  // setBySteps receives the method on every OK, valid or not (the option keeps the choice).
  TResampleCurveF(int nCurvePoints, bool hasLength, bool bySteps,
                  std::function<void(bool)> setBySteps, QWidget* parent = nullptr);

  void OKbtnClick();
  void CancelbtnClick();
  // The count read on the last OK (0 when the text was no whole number).
  int ResampleCount() const { return FResampleCount; }
  bool BySteps() const;

  QLabel* nPointsLab = nullptr;
  QLineEdit* nNewPointsEdit = nullptr;
  QRadioButton* ByStepsRB = nullptr;
  QRadioButton* ByLengthRB = nullptr;
  QLabel* WarnLab = nullptr;
  QPushButton* OKbtn = nullptr;
  QPushButton* Cancelbtn = nullptr;

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  int FnCurvePoints;
  bool FHasLength;
  int FResampleCount = 0;
  bool FMayClose = false;
  std::function<void(bool)> FSetBySteps;
};
