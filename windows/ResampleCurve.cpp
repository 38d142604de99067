/*
 * Modal dialog that shows a curve's current point count and asks for a new count and a resampling
 * method. OK parses the count, passes the chosen method to the callback, and then either shows the
 * red warning and beeps or accepts. ResampleCount and BySteps hold the results for the caller.
 * Escape and the close box are ignored until FMayClose is set, which happens only after a valid OK
 * or on Cancel.
 */
#include "windows/ResampleCurve.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "digitize/core/Curves.h"
#include "model/NumberFormat.h"
#include "platform/Dialogs.h"
#include "windows/FormParts.h"

// The callback is moved in and may be empty, since OKbtnClick tests it before calling.
TResampleCurveF::TResampleCurveF(int nCurvePoints, bool hasLength, bool bySteps,
                                 std::function<void(bool)> setBySteps, QWidget* parent)
    : QDialog(parent),
      FnCurvePoints(nCurvePoints),
      FHasLength(hasLength),
      FSetBySteps(std::move(setBySteps)) {
  setObjectName("ResampleCurveF");
  setWindowTitle("Resample curve");
  setModal(true);
  auto top = std::make_unique<QVBoxLayout>();

  auto current = std::make_unique<QGroupBox>("Current");
  current->setObjectName("CurrentGB");
  auto currentRow = std::make_unique<QHBoxLayout>();
  // The current count is written once here and is not updated later.
  auto lab = std::make_unique<QLabel>(QString("Number of points: %1").arg(nCurvePoints));
  lab->setObjectName("nPointsLab");
  nPointsLab = lab.get();
  currentRow->addWidget(lab.release());
  current->setLayout(currentRow.release());
  top->addWidget(current.release());

  auto fresh = std::make_unique<QGroupBox>("New");
  fresh->setObjectName("NewGB");
  auto freshCol = std::make_unique<QVBoxLayout>();
  auto countRow = std::make_unique<QHBoxLayout>();
  auto newLab = std::make_unique<QLabel>("Number of points: ");
  newLab->setObjectName("nNewPointsLab");
  // The edit starts at the current count, so pressing OK at once asks for the same number of
  // points.
  auto edit = std::make_unique<QLineEdit>(QString::number(nCurvePoints));
  edit->setObjectName("nNewPointsEdit");
  edit->setToolTip("Enter new number of points (>1)");
  edit->setAccessibleName("Number of points");
  newLab->setBuddy(edit.get());
  nNewPointsEdit = edit.get();
  countRow->addWidget(newLab.release());
  countRow->addWidget(edit.release());
  freshCol->addLayout(countRow.release());
  auto steps = std::make_unique<QRadioButton>("By steps");
  steps->setObjectName("ByStepsRB");
  steps->setToolTip("Select points");
  ByStepsRB = steps.get();
  auto length = std::make_unique<QRadioButton>("By length");
  length->setObjectName("ByLengthRB");
  length->setToolTip("Interpolate new points");
  ByLengthRB = length.get();
  freshCol->addWidget(steps.release());
  freshCol->addWidget(length.release());
  (bySteps ? ByStepsRB : ByLengthRB)->setChecked(true);
  fresh->setLayout(freshCol.release());
  top->addWidget(fresh.release());

  auto warn = std::make_unique<QLabel>("Number of points invalid!");
  warn->setObjectName("WarnLab");
  warn->setStyleSheet("color: red");
  // The warning stays hidden until an OK is refused.
  warn->setVisible(false);
  WarnLab = warn.get();
  top->addWidget(warn.release());

  auto buttons = std::make_unique<QHBoxLayout>();
  OKbtn = AddButton(*buttons, "OKbtn", "OK", true);
  OKbtn->setDefault(true);
  OKbtn->setToolTip("Accept changes and close window");
  Cancelbtn = AddButton(*buttons, "Cancelbtn", "Cancel");
  Cancelbtn->setToolTip("Reject changes and close window");
  top->addLayout(buttons.release());
  setLayout(top.release());
  // A fixed size makes the dialog resize to fit when the warning appears.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(OKbtn, &QPushButton::clicked, this, &TResampleCurveF::OKbtnClick);
  connect(Cancelbtn, &QPushButton::clicked, this, &TResampleCurveF::CancelbtnClick);
}

bool TResampleCurveF::BySteps() const {
  return ByStepsRB->isChecked();
}

void TResampleCurveF::OKbtnClick() {
  const bool steps = BySteps();
  // The callback runs before validation, so the chosen method is kept even when the count is
  // refused.
  if (FSetBySteps) FSetBySteps(steps);
  int m = 0;
  // Text that is not a whole number becomes 0, which ResampleCount then reports.
  if (!TryStrToInt(nNewPointsEdit->text().trimmed().toStdString(), m)) m = 0;
  FResampleCount = m;
  // By length also needs a curve with length, so a count that passes the check is still refused
  // when the curve has none.
  if (!ValidResampleCount(m, FnCurvePoints, steps) || (!steps && !FHasLength)) {
    WarnLab->setVisible(true);
    Beep();
    return;
  }
  FMayClose = true;
  accept();
}

void TResampleCurveF::CancelbtnClick() {
  // FMayClose is set first so that the reject override below lets the dialog close.
  FMayClose = true;
  QDialog::reject();
}

void TResampleCurveF::reject() {
  // Escape does not close it: only OK or Cancel do.
  if (FMayClose) QDialog::reject();
}

// The window's close box does nothing until OK or Cancel has set FMayClose.
void TResampleCurveF::closeEvent(QCloseEvent* e) {
  if (FMayClose)
    QDialog::closeEvent(e);
  else
    e->ignore();
}
