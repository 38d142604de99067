#pragma once
// What the view shows while nothing is open: how to begin (open a data file or an image, open
// the example data) and where help is, instead of an empty grey area. It goes away as soon as
// a file is open.

#include <QFrame>
#include <string>

class QLabel;
class QPushButton;
class TMorvexF;

class TFirstRunGuide : public QFrame {
  Q_OBJECT
 public:
  explicit TFirstRunGuide(TMorvexF& main);
  // Shows the guide when nothing is open, else hides it; keeps it centred in the view.
  void UpdateGuide();
  QPushButton* OpenButton = nullptr;
  QPushButton* ExampleButton = nullptr;
  QPushButton* HelpButton = nullptr;

  // The example data set: installed beside the program's shared files, or in the source tree
  // the program was built from. Empty when neither exists.
  static std::string ExampleDataFile();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void OpenExample();
  void QueueUpdate();
  TMorvexF& FMain;
  bool FQueued = false;
};

// Creates the guide over the main window's view (the view owns it).
TFirstRunGuide* InstallFirstRunGuide(TMorvexF& main);
