#pragma once
// The add-variable dialog: one "keyword = value" item appended to the variables of the
// specimen on screen.

#include <QDialog>
#include <QPoint>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

class TAddVariableF : public QDialog {
  Q_OBJECT
 public:
  explicit TAddVariableF(QWidget* parent = nullptr);
  ~TAddVariableF() override;

  // Appends the item to the specimen's variables, counts the measurement once, updates an
  // open information window; then closes. An empty item adds nothing.
  void OKbtnClick();

  QLineEdit* NewVariableEdit = nullptr;
  QPushButton* OKbtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  std::string NewVar;
};

// Shows the dialog modally at screen position `at` (when given) with `text` to edit; true when
// the item was added.
bool RunAddVariable(QWidget* parent, const std::string& text, std::optional<QPoint> at);
