/*
 * Dialog for choosing the application's visual style from the style manager's list. Preview
 * applies the selected style at once and disables the main window. OK applies it and writes the
 * active style's name to the ini file under Style, Name. Cancel restores the style shown as
 * current when the dialog opened. Both done and the destructor enable the main window again.
 */
#include "windows/WindowsStylesDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Dialogs.h"
#include "platform/Styles.h"
#include "windows/FormParts.h"
#include "windows/HelpWindow.h"
#include "workspace/MORVEX2_IDH.h"

TAvailableStylesF::TAvailableStylesF(TIniRef ini, QWidget* mainWindow, QWidget* parent)
    : QDialog(parent), FIni(ini), FMainWindow(mainWindow) {
  setObjectName("AvailableStylesF");
  SetHelpTopic(this, IDH_STYLES);
  setWindowTitle("Window styles");
  auto grid = std::make_unique<QGridLayout>();
  auto combo = std::make_unique<QComboBox>();
  combo->setObjectName("AvailableStylesCombo");
  AvailableStylesCombo = combo.get();
  auto edit = std::make_unique<QLineEdit>();
  edit->setObjectName("CurrentStyleEdit");
  edit->setReadOnly(true);
  CurrentStyleEdit = edit.get();
  grid->addWidget(std::make_unique<QLabel>("Available Styles:").release(), 0, 0);
  grid->addWidget(combo.release(), 0, 1);
  grid->addWidget(std::make_unique<QLabel>("Current style:").release(), 1, 0);
  grid->addWidget(edit.release(), 1, 1);
  auto buttons = std::make_unique<QHBoxLayout>();
  PreviewBtn = AddButton(*buttons, "PreviewBtn", "Preview");
  OKBitBtn = AddButton(*buttons, "OKBitBtn", "OK");
  CancelBitBtn = AddButton(*buttons, "CancelBitBtn", "Cancel");
  CancelBitBtn->setToolTip("Restore original style");
  grid->addLayout(buttons.release(), 2, 0, 1, 2);
  setLayout(grid.release());
  connect(PreviewBtn, &QPushButton::clicked, this, &TAvailableStylesF::PreviewBtnClick);
  connect(OKBitBtn, &QPushButton::clicked, this, &TAvailableStylesF::OKBitBtnClick);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TAvailableStylesF::CancelBitBtnClick);

  // FormCreate
  for (const auto& n : TStyleManager::StyleNames())
    AvailableStylesCombo->addItem(QString::fromStdString(n));
  // The read-only edit keeps the style that was active at open, which is what Cancel restores. If
  // that name is not in the list, findText returns -1 and the combo shows no selection.
  OriginalStyle = TStyleManager::ActiveStyleName();
  CurrentStyleEdit->setText(QString::fromStdString(OriginalStyle));
  AvailableStylesCombo->setCurrentIndex(
      AvailableStylesCombo->findText(QString::fromStdString(OriginalStyle)));
}

TAvailableStylesF::~TAvailableStylesF() {
  // The main window is enabled again even when the dialog is destroyed without passing through
  // done.
  if (FMainWindow) FMainWindow->setEnabled(true);
}

void TAvailableStylesF::Activate(const std::string& name) {
  // An unknown name shows the manager's error and leaves the current style in place, while other
  // exceptions pass on to the caller.
  try {
    TStyleManager::SetStyle(name);
  } catch (const EStyleNotFound& e) {
    Dialogs().ShowError(e.what());
  }
}

void TAvailableStylesF::PreviewBtnClick() {
  Activate(AvailableStylesCombo->currentText().toStdString());
  // The main window stays disabled while a previewed style is on.
  if (FMainWindow) FMainWindow->setEnabled(false);
}

void TAvailableStylesF::CancelBitBtnClick() {
  // When no style name was recorded at open, Cancel closes without restoring anything.
  if (!CurrentStyleEdit->text().isEmpty()) Activate(CurrentStyleEdit->text().toStdString());
  reject();
}

void TAvailableStylesF::OKBitBtnClick() {
  Activate(AvailableStylesCombo->currentText().toStdString());
  // The name is written only if the ref holds an ini file. It is taken from the manager rather
  // than the combo, so if SetStyle failed, the style that stayed active is the one saved.
  if (TIniFile* ini = FIni.Get())
    ini->WriteString("Style", "Name", TStyleManager::ActiveStyleName());
  accept();
}

void TAvailableStylesF::done(int r) {
  // The main window is usable again however the chooser closes.
  if (FMainWindow) FMainWindow->setEnabled(true);
  QDialog::done(r);
}
