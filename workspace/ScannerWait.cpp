/*
 * Keeps the window responsive while a scanner task runs by polling it in a loop that processes
 * events. A cancellable progress dialog follows the task's received and expected counts. The wait
 * ends when the task is done, when the user cancels, or when the total or stall limit runs out.
 */
#include "workspace/ScannerWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <algorithm>
#include <chrono>
#include <thread>

#include "imaging/Scanner.h"

bool WaitForScanTask(TScanTask& t, QWidget* parent, const char* label, const TScanWaits& waits,
                     std::string& error) {
  // The range of 1000 gives tenths of a percent. Values are capped at 999, so the dialog never
  // reaches its maximum and auto-resets while the task still runs.
  QProgressDialog dlg(label, "Cancel", 0, 1000, parent);
  dlg.setObjectName("ScanProgress");
  dlg.setAccessibleName(label);
  dlg.setWindowTitle("Scanner");
  dlg.setWindowModality(Qt::WindowModal);
  dlg.setMinimumDuration(400);
  dlg.setValue(0);
  QElapsedTimer total, quiet, cancelling;
  total.start();
  quiet.start();
  long long last = 0;
  while (!t.Done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Cancel is sent only once. From then on, CancelMs bounds the wait even if the task never
    // reports Done.
    if (dlg.wasCanceled() && !t.Cancelled()) {
      t.Cancel();
      cancelling.start();
    }
    // Any new data restarts the stall timer.
    if (t.Received() != last) {
      last = t.Received();
      quiet.restart();
    }
    // For example, 500 of 2000 expected gives 500*1000/2000 = 250.
    if (t.Expected() > 0)
      dlg.setValue(static_cast<int>(std::min(999LL, last * 1000 / t.Expected())));
    if (cancelling.isValid() && cancelling.elapsed() > waits.CancelMs) {
      error = "Scan cancelled";
      return false;
    }
    if (waits.TotalMs > 0 && total.elapsed() > waits.TotalMs) {
      t.Cancel();
      error =
          "The scanner did not answer within " + std::to_string(waits.TotalMs / 1000) + " seconds.";
      return false;
    }
    if (waits.StallMs > 0 && quiet.elapsed() > waits.StallMs) {
      t.Cancel();
      error = "The scanner stopped answering: nothing came for " +
              std::to_string(waits.StallMs / 1000) + " seconds.";
      return false;
    }
  }
  if (!t.Ok()) {
    error = t.Error();
    return false;
  }
  return true;
}
