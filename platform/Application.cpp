#include "platform/Application.h"

#include <clocale>

#include "platform/Dialogs.h"
#include "platform/WinPos.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Qt takes the C locale from the environment; the program's own decimal setting decides
  // how numbers are written, so printf-style text must keep the period.
  std::setlocale(LC_NUMERIC, "C");
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  CallGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

void CallGuarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const EAbort&) {
  } catch (const EScriptError&) {
    throw;  // a test's script went wrong: the test reports it
  } catch (const std::exception& e) {
    Dialogs().ShowError(e.what());
  }
}
