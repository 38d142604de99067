#pragma once
// Waiting for a scanner task without freezing the window: a cancellable progress dialog, the
// window's events running, and an end to the wait when the scanner does not answer.

#include <QtGlobal>
#include <string>

class QWidget;
class TScanTask;

struct TScanWaits {
  qint64 TotalMs = 0;   // give up after this long in all (0: no limit)
  qint64 StallMs = 0;   // give up when nothing came for this long (0: no limit)
  qint64 CancelMs = 0;  // after Cancel, how long to wait for the task to stop
};

// True when the task finished well; otherwise false with the reason in error ("Scan
// cancelled" when the user cancelled). A task given up on is asked to cancel.
bool WaitForScanTask(TScanTask& t, QWidget* parent, const char* label, const TScanWaits& waits,
                     std::string& error);
