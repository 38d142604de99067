/*
 * A small modal dialog takes one "keyword = value" item and appends it to the comma-separated
 * variables of the specimen on screen. RunAddVariable builds the dialog, fills in the text, places
 * it and runs it; OKbtnClick does the work on the shared SpecimenVariables, SpecimenChanged,
 * MeasureCounted and nVariables, and copies the result into the information window when that
 * window is visible. AddVariableF points at the dialog only while it runs.
 */
#include "windows/AddVariable.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "model/Text.h"
#include "windows/FormParts.h"
#include "windows/HelpWindow.h"
#include "windows/lmkInfo.h"
#include "workspace/Lmkglob.h"
#include "workspace/MORVEX2_IDH.h"

TAddVariableF::TAddVariableF(QWidget* parent) : QDialog(parent) {
  setObjectName("AddVariableF");
  setWindowTitle("Add variable");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetHelpTopic(this, IDH_SMALL_DIALOGS);
  auto outer = std::make_unique<QVBoxLayout>();
  auto label = std::make_unique<QLabel>("New variable:");
  auto edit = std::make_unique<QLineEdit>();
  edit->setObjectName("NewVariableEdit");
  edit->setToolTip("Add new keyword = value field");
  edit->setAccessibleName("New variable");
  edit->setMinimumWidth(240);
  NewVariableEdit = edit.get();
  label->setBuddy(NewVariableEdit);
  outer->addWidget(label.release());
  outer->addWidget(edit.release());
  auto buttons = std::make_unique<QHBoxLayout>();
  buttons->addStretch();
  OKbtn = AddButton(*buttons, "OKbtn", "OK");
  OKbtn->setToolTip("Accept and add to variables field");
  OKbtn->setDefault(true);
  CancelBtn = AddButton(*buttons, "CancelBtn", "Cancel");
  CancelBtn->setToolTip("Discard and do not add to variables field");
  outer->addLayout(buttons.release());
  setLayout(outer.release());
  connect(OKbtn, &QPushButton::clicked, this, &TAddVariableF::OKbtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TAddVariableF::~TAddVariableF() = default;

void TAddVariableF::OKbtnClick() {
  // The text passes through OneLine and then Trim. If nothing is left, the dialog is rejected, so
  // no lone comma is appended and the specimen is not marked changed.
  NewVar = Trim(OneLine(NewVariableEdit->text().toStdString()));
  if (NewVar.empty()) {
    reject();
    return;
  }
  // An open information window shows what is stored; what the user typed there is kept.
  auto* info = qobject_cast<TlmkInfoF*>(lmkInfoF.data());
  if (info && info->isVisible())
    SpecimenVariables = OneLine(info->VariablesEdit->text().toStdString());
  // Items are joined by commas: "a=1" plus "b=2" gives "a=1,b=2". An empty list gets no leading
  // comma.
  if (!SpecimenVariables.empty()) SpecimenVariables += ",";
  SpecimenVariables += NewVar;
  SpecimenChanged = true;
  // nVariables grows only when an item is added while MeasureCounted is false. Later items leave
  // the count as it is.
  if (!MeasureCounted) {
    MeasureCounted = true;
    ++nVariables;
  }
  if (info && info->isVisible()) {
    info->VariablesEdit->setText(QString::fromStdString(SpecimenVariables));
    info->VariablesEdit->repaint();
  }
  accept();
}

bool RunAddVariable(QWidget* parent, const std::string& text, std::optional<QPoint> at) {
  TAddVariableF dlg(parent);
  dlg.NewVariableEdit->setText(QString::fromStdString(text));
  dlg.adjustSize();
  if (at) {
    // Where the menu was opened, kept on the screen.
    QPoint p = *at;
    if (QScreen* s = QGuiApplication::screenAt(p) ? QGuiApplication::screenAt(p)
                                                  : QGuiApplication::primaryScreen()) {
      const QRect r = s->availableGeometry();
      // The upper bound is kept at or above the lower one, as std::clamp requires. For a screen
      // from 0 to 1919 and a dialog 300 wide, x = 1800 becomes 1619. A dialog wider than the
      // screen is placed at its left edge.
      p.setX(std::clamp(p.x(), r.left(), std::max(r.left(), r.right() - dlg.width())));
      p.setY(std::clamp(p.y(), r.top(), std::max(r.top(), r.bottom() - dlg.height())));
    }
    dlg.move(p);
  }
  // AddVariableF is set only while exec runs and is cleared right after, because dlg lives on this
  // stack frame.
  AddVariableF = &dlg;
  const bool added = dlg.exec() == QDialog::Accepted;
  AddVariableF = nullptr;
  return added;
}
