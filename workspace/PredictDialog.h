#pragma once
// The "Predict landmarks" window: how many specimens can train a model, training and
// prediction on a worker thread with progress and Cancel while the main window stays usable.
// The worker reads a copy of the data list; results reach the list only on the window's
// thread, once everything is done and nothing was cancelled.

#include <QDialog>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TMorvexF;

class TPredictDialogF : public QDialog {
 public:
  explicit TPredictDialogF(TMorvexF& main);
  ~TPredictDialogF() override;

  void RefreshCounts();
  void PredictCurrentClick();
  void PredictAllClick();
  void CancelClick();
  bool Running() const { return FJob != nullptr; }
  // What the last run ended with ("Cancelled", "Predicted 3 specimens", an error).
  std::string LastOutcome() const { return FOutcome; }

  QLabel* CountsLabel = nullptr;
  QLabel* StageLabel = nullptr;
  QProgressBar* Progress = nullptr;
  QPushButton* CurrentButton = nullptr;
  QPushButton* AllButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* CloseButton = nullptr;

  struct TJob;

 private:
  void Start(std::vector<int> which, bool overwrite);
  void Poll();
  void Finish();
  void SetRunning(bool on);

  TMorvexF& FMain;
  std::shared_ptr<TJob> FJob;
  QTimer* FTimer = nullptr;
  std::string FOutcome;
};
