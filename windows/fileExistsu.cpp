/*
 * Asks, in a small dialog kept on top, what to do with a file name that already exists: overwrite
 * it, append to it or cancel. Overwrite and Append each set their own flag and accept, while
 * Cancel rejects. Choice reads the flags in that order, so a dialog closed any other way reports
 * Cancel. RunFileExists builds the dialog on the stack, runs it modally and returns the choice.
 * The caller may watch the running dialog through an optional QPointer.
 */
#include "windows/fileExistsu.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "windows/FormParts.h"
#include "windows/HelpWindow.h"
#include "workspace/MORVEX2_IDH.h"

TFileExistsF::TFileExistsF(const std::string& fullName, QWidget* parent) : QDialog(parent) {
  setObjectName("FileExistsF");
  SetHelpTopic(this, IDH_SMALL_DIALOGS);
  setWindowTitle("File exists!");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto outer = std::make_unique<QVBoxLayout>();
  // Each label is centred, named for lookup and stored in the member passed in. The layout takes
  // ownership once the pointer is released.
  auto label = [&](const char* name, const QString& text, QLabel*& field) {
    auto l = std::make_unique<QLabel>(text);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignHCenter);
    field = l.get();
    outer->addWidget(l.release());
  };
  label("ExistsLab", QString::fromStdString("File " + fullName), ExistsLab);
  label("Label1", "exists!", Label1);
  auto buttons = std::make_unique<QHBoxLayout>();
  overwriteBtn = AddButton(*buttons, "overwriteBtn", "Overwrite");
  appendBtn = AddButton(*buttons, "appendBtn", "&Append");
  cancelBtn = AddButton(*buttons, "cancelBtn", "Cancel");
  // Overwrite is the default button, so Enter picks it.
  overwriteBtn->setDefault(true);
  outer->addLayout(buttons.release());
  setLayout(outer.release());
  connect(overwriteBtn, &QPushButton::clicked, this, &TFileExistsF::overwriteBtnClick);
  connect(appendBtn, &QPushButton::clicked, this, &TFileExistsF::appendBtnClick);
  connect(cancelBtn, &QPushButton::clicked, this, &TFileExistsF::cancelBtnClick);

  // Centred on the screen, not on the window that asked.
  adjustSize();
  // Without a primary screen the dialog stays where Qt places it.
  if (QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

void TFileExistsF::overwriteBtnClick() {
  Foverwrite = true;
  accept();
}

void TFileExistsF::appendBtnClick() {
  Fappend = true;
  accept();
}

void TFileExistsF::cancelBtnClick() {
  reject();
}

TFileExistsChoice TFileExistsF::Choice() const {
  if (Foverwrite) return TFileExistsChoice::Overwrite;
  if (Fappend) return TFileExistsChoice::Append;
  return TFileExistsChoice::Cancel;
}

TFileExistsChoice RunFileExists(QWidget* parent, const std::string& fullName,
                                QPointer<QWidget>* slot) {
  TFileExistsF dlg(fullName, parent);
  // The QPointer turns null by itself when dlg is destroyed at return, so a caller holding slot
  // never reaches a dead dialog.
  if (slot) *slot = &dlg;
  dlg.exec();
  return dlg.Choice();
}
