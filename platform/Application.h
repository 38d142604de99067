#pragma once
// The application object: an error that escapes an event handler is shown to the user by the
// dialogs service instead of ending the program; a silent abort shows nothing.

#include <QApplication>
#include <functional>

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Runs a command of a menu, button or other signal; an error that escapes it is shown by the
// dialogs service here, so that it never unwinds through Qt's signal code.
void CallGuarded(const std::function<void()>& command);
