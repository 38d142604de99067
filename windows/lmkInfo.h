#pragma once
// The specimen information window: ID, comment and variables of the specimen on screen. It
// edits the workspace's copies; while it is open, storing the specimen takes its boxes.

#include <QWidget>
#include <string>

class QLineEdit;
class QPushButton;

class TlmkInfoF : public QWidget {
  Q_OBJECT
 public:
  explicit TlmkInfoF(QWidget* parent = nullptr);
  ~TlmkInfoF() override;

  // Fills the boxes from the specimen on screen.
  void setup();
  // The boxes into the workspace (what Close does before closing).
  void CopyToWorkspace();
  void CloseBtnClick();
  void CancelBtnClick();

  QLineEdit* IDEdit = nullptr;
  QLineEdit* CommentEdit = nullptr;
  QLineEdit* VariablesEdit = nullptr;
  QPushButton* CloseBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
};

// A text the file keeps on one line: line breaks become blanks.
std::string OneLine(const std::string& text);
