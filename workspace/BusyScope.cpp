/*
 * Keeps the main window busy for the lifetime of a scope. It sets FBusy and swallows mouse, key
 * and wheel input aimed at that window through an application-wide event filter. It also shows a
 * window-modal progress dialog with no cancel button. While the scope lives, the core's
 * ProcessMessages hook updates the dialog from a per-mille callback and pumps events. The
 * destructor restores the previous hook and queues a close if one was requested meanwhile.
 */
#include "workspace/BusyScope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "model/Hooks.h"

bool TInputBlocker::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel: {
      auto* w = qobject_cast<QWidget*>(watched);
      if (w && w->window() == FWindow) return true;
      break;
    }
    default:
      break;
  }
  return false;
}

TMorvexF::TBusyScope::TBusyScope(TMorvexF& w, const std::string& what,
                                 std::function<int()> permille)
    : FWindow(w), FPrevious(CoreHooks().ProcessMessages) {
  FWindow.FBusy = true;
  // The progress dialog blocks the window only once it shows; until then input is held off here.
  FBlocker = std::make_unique<TInputBlocker>(&w);
  QCoreApplication::instance()->installEventFilter(FBlocker.get());
  FProgress =
      std::make_unique<QProgressDialog>(QString::fromStdString(what), QString(), 0, 1000, &w);
  FProgress->setWindowTitle("Morvex2");
  FProgress->setWindowModality(Qt::WindowModal);
  FProgress->setMinimumDuration(500);
  FProgress->setCancelButton(nullptr);
  FProgress->setAutoClose(false);
  QProgressDialog* p = FProgress.get();
  CoreHooks().ProcessMessages = [p, permille = std::move(permille)] {
    // Whatever permille returns is clamped to 0..1000, the dialog's range.
    p->setValue(std::clamp(permille(), 0, 1000));
    QCoreApplication::processEvents();
  };
}

TMorvexF::TBusyScope::~TBusyScope() {
  CoreHooks().ProcessMessages = FPrevious;
  QCoreApplication::instance()->removeEventFilter(FBlocker.get());
  FProgress.reset();
  FWindow.FBusy = false;
  if (FWindow.FCloseWhenIdle) {
    FWindow.FCloseWhenIdle = false;
    // The close is queued, so it runs only after this destructor and its caller have returned.
    QMetaObject::invokeMethod(&FWindow, &QWidget::close, Qt::QueuedConnection);
  }
}

std::function<int()> BlockProgress(int count, int block) {
  auto done = std::make_shared<long long>(0);
  // Each call adds block to a shared running total. With count 200 and block 50, successive calls
  // return 250, 500, 750 and 1000, then stay at 1000.
  return [done, count, block] {
    *done += block;
    return static_cast<int>(std::min<long long>(1000, *done * 1000 / std::max(count, 1)));
  };
}
