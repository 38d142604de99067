// Waiting for a scanner that does not answer: the wait ends, says why and cancels the task.

#include "workspace/ScannerWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>

#include "gtest/gtest.h"
#include "imaging/Scanner.h"

namespace {

TEST(ScannerWait, ADeviceThatNeverAnswersIsGivenUpOnAfterTheTotalWait) {
  TScanTask never;  // never done
  std::string error;
  QElapsedTimer clock;
  clock.start();
  // Only the first limit is set here. It bounds the total wait in milliseconds, as the message in
  // seconds shows, and the upper bound of 8000 ms leaves slack for a slow run.
  EXPECT_FALSE(WaitForScanTask(never, nullptr, "Looking for scanners...", {2000, 0, 500}, error));
  EXPECT_GE(clock.elapsed(), 2000);
  EXPECT_LT(clock.elapsed(), 8000);
  EXPECT_EQ(error, "The scanner did not answer within 2 seconds.");
  EXPECT_TRUE(never.Cancelled());
}

TEST(ScannerWait, AScanThatSendsNothingIsGivenUpOn) {
  TScanTask stalled;
  std::string error;
  // With the first limit zero and the second 2000, the time without data ends the wait instead,
  // with its own message.
  EXPECT_FALSE(WaitForScanTask(stalled, nullptr, "Scanning...", {0, 2000, 500}, error));
  EXPECT_EQ(error, "The scanner stopped answering: nothing came for 2 seconds.");
  EXPECT_TRUE(stalled.Cancelled());
}

TEST(ScannerWait, CancelInTheProgressDialogStopsTheWait) {
  TScanTask never;
  bool found = false;
  // The timer fires only while WaitForScanTask runs events. It finds the progress dialog by its
  // object name among the top-level widgets and cancels it.
  QTimer::singleShot(700, [&found] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->objectName() == "ScanProgress") {
        found = true;
        d->cancel();
      }
  });
  std::string error;
  EXPECT_FALSE(WaitForScanTask(never, nullptr, "Scanning...", {0, 0, 300}, error));
  EXPECT_TRUE(found);
  EXPECT_EQ(error, "Scan cancelled");
  EXPECT_TRUE(never.Cancelled());
}

}  // namespace
