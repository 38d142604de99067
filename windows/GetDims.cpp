/*
 * A modal dialog asks for one whole number, the dimensions, between limits the caller sets.
 * RunGetDims sets the caption, label, starting value and limits, then runs it. The show event
 * copies n into the edit, and OK copies the typed value back only when it lies between nMin and
 * nMax. Both accept and reject go through TryClose, so every way of closing passes the close query
 * before done() ends exec.
 */
#include "windows/GetDims.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "model/NumberFormat.h"
#include "platform/FormatSettings.h"
#include "windows/FormParts.h"
#include "windows/HelpWindow.h"
#include "workspace/MORVEX2_IDH.h"

TGetDimsF::TGetDimsF(QWidget* parent) : QDialog(parent) {
  setObjectName("GetDimsF");
  SetHelpTopic(this, IDH_SMALL_DIALOGS);
  setWindowTitle("Dims");
  auto outer = std::make_unique<QVBoxLayout>();
  auto row = std::make_unique<QHBoxLayout>();
  auto label = std::make_unique<QLabel>("Dimensions:");
  label->setObjectName("EditLabel");
  EditLabel = label.get();
  auto edit = std::make_unique<QLineEdit>();
  edit->setObjectName("DimsEdit");
  edit->setMaxLength(5);
  edit->setToolTip("Enter number of dimensions");
  // Only digits are accepted, and setMaxLength allows at most five of them. No sign can be typed,
  // and the edit can hold at most 99999.
  edit->setValidator(
      std::make_unique<QRegularExpressionValidator>(QRegularExpression("[0-9]*"), edit.get())
          .release());
  DimsEdit = edit.get();
  label->setBuddy(DimsEdit);
  row->addWidget(label.release());
  row->addWidget(edit.release());
  outer->addLayout(row.release());
  auto buttons = std::make_unique<QHBoxLayout>();
  buttons->addStretch();
  CancelBitBtn = AddButton(*buttons, "CancelBitBtn", "Cancel");
  OKBitBtn = AddButton(*buttons, "OKBitBtn", "OK");
  OKBitBtn->setDefault(true);
  outer->addLayout(buttons.release());
  setLayout(outer.release());
  connect(OKBitBtn, &QPushButton::clicked, this, &TGetDimsF::OKBitBtnClick);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TGetDimsF::CancelBitBtnClick);
}

void TGetDimsF::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // FormShow runs on every showing, so the edit always starts from the current n.
  FormShow();
}

void TGetDimsF::FormShow() {
  DimsEdit->setText(QString::fromStdString(Format("%d", {n})));
}

void TGetDimsF::OKBitBtnClick() {
  const int value = StrToInt(DimsEdit->text().toStdString());
  // A value out of range leaves n unchanged. With limits 2 and 3, typing 7 keeps the earlier n.
  if (nMin <= value && value <= nMax) n = value;
  accept();
}

void TGetDimsF::CancelBitBtnClick() {
  // Setting done makes FormCloseQuery pass, whatever value the edit holds.
  done = true;
  close();
}

bool TGetDimsF::FormCloseQuery() const {
  return done || InRange();
}

void TGetDimsF::FormClose() {
  // The result is Accepted only when InRange answers true; otherwise it is Rejected.
  QDialog::done(InRange() ? Accepted : Rejected);
}

void TGetDimsF::accept() {
  TryClose();
}

void TGetDimsF::reject() {
  TryClose();
}

void TGetDimsF::TryClose() {
  if (FormCloseQuery()) FormClose();
}

std::optional<int> RunGetDims(QWidget* parent, const std::string& caption, const std::string& label,
                              int value, int min, int max, QPointer<QWidget>* slot) {
  TGetDimsF dlg(parent);
  dlg.setWindowTitle(QString::fromStdString(caption));
  dlg.EditLabel->setText(QString::fromStdString(label));
  dlg.n = value;
  dlg.nMin = min;
  dlg.nMax = max;
  // slot is a QPointer, so it turns null when dlg is destroyed at the end of this call.
  if (slot) *slot = &dlg;
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.n;
}
