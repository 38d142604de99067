/*
 * Edits the specimen ID, comment and variables held in workspace globals through three line edits
 * in a window of fixed size. Each time the window is shown, setup reloads the boxes from the
 * globals. OK copies the boxes back through OneLine and closes; Cancel only closes. Either way,
 * closing saves the window position. Typing in a box sets SpecimenChanged, which marks the
 * specimen as needing to be stored.
 */
#include "windows/lmkInfo.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/WinPos.h"
#include "windows/FormParts.h"
#include "windows/HelpWindow.h"
#include "workspace/Lmkglob.h"
#include "workspace/MORVEX2_IDH.h"

// A CR followed by LF is skipped at the CR, so the pair becomes one blank rather than two. For
// example, "a\r\nb" gives "a b", while a lone \r or \n each becomes one blank.
std::string OneLine(const std::string& text) {
  std::string s;
  s.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    s += (c == '\r' || c == '\n') ? ' ' : c;
  }
  return s;
}

TlmkInfoF::TlmkInfoF(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("lmkInfoF");
  setWindowTitle("Specimen Information");
  SetHelpTopic(this, IDH_SPECIMEN_INFO);
  auto outer = std::make_unique<QVBoxLayout>();
  auto grid = std::make_unique<QGridLayout>();
  int row = 0;
  auto edit = [&](const char* name, const char* caption, const char* hint) {
    auto label = std::make_unique<QLabel>(caption);
    auto e = std::make_unique<QLineEdit>();
    e->setObjectName(name);
    e->setToolTip(hint);
    e->setAccessibleName(QString(caption).remove(':'));
    e->setMinimumWidth(320);
    label->setBuddy(e.get());
    QLineEdit* p = e.get();
    grid->addWidget(label.release(), row, 0);
    grid->addWidget(e.release(), row, 1);
    ++row;
    // Only what the user types marks the specimen; filling the boxes does not.
    connect(p, &QLineEdit::textEdited, this, [] { SpecimenChanged = true; });
    return p;
  };
  IDEdit = edit("IDEdit", "ID:", "Specimen identification code");
  CommentEdit = edit("CommentEdit", "Comment:", "Any comments?");
  VariablesEdit =
      edit("VariablesEdit", "Variables:", "Codes to be used by other software to sort specimens");
  outer->addLayout(grid.release());
  auto buttons = std::make_unique<QHBoxLayout>();
  buttons->addStretch();
  CloseBtn = AddButton(*buttons, "CloseBtn", "OK");
  CancelBtn = AddButton(*buttons, "CancelBtn", "Cancel");
  CloseBtn->setDefault(true);
  outer->addLayout(buttons.release());
  setLayout(outer.release());
  // SetFixedSize makes the window take its layout's size hint and keeps the user from resizing it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  connect(CloseBtn, &QPushButton::clicked, this, &TlmkInfoF::CloseBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TlmkInfoF::CancelBtnClick);
  // The position is read under the key lmkInfo, the same key closeEvent writes it back to.
  ReadWinPos(this, IniFile.get(), "lmkInfo");
}

TlmkInfoF::~TlmkInfoF() = default;

// The base handler runs first; setup then refills the boxes, which discards anything left from an
// earlier, cancelled edit.
void TlmkInfoF::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  setup();
}

void TlmkInfoF::setup() {
  IDEdit->setText(QString::fromStdString(SpecimenID));
  CommentEdit->setText(QString::fromStdString(SpecimenComment));
  VariablesEdit->setText(QString::fromStdString(SpecimenVariables));
}

void TlmkInfoF::CopyToWorkspace() {
  SpecimenID = OneLine(IDEdit->text().toStdString());
  SpecimenComment = OneLine(CommentEdit->text().toStdString());
  SpecimenVariables = OneLine(VariablesEdit->text().toStdString());
}

void TlmkInfoF::CloseBtnClick() {
  CopyToWorkspace();
  close();
}

void TlmkInfoF::CancelBtnClick() {
  close();
}

void TlmkInfoF::closeEvent(QCloseEvent* e) {
  // An EAbort is swallowed silently and an EInOutError is shown; in both cases the close still
  // goes ahead.
  try {
    SaveWinPos(this, IniFile.get(), "lmkInfo");
  } catch (const EAbort&) {
  } catch (const EInOutError& err) {
    Dialogs().ShowError(err.what());
  }
  e->accept();
}
