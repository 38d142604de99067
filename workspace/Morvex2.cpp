// Program entry: the application, the style, the main window, the style chooser and the
// generic About window (both hidden), then the message loop until the main window closes.

#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/Styles.h"
#include "windows/Aboutu.h"
#include "windows/Lmklst.h"
#include "windows/ProgramDialogs.h"
#include "windows/WindowsStylesDialog.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"
#include "workspace/SingleInstance.h"

namespace {

// For the end-to-end run: MORVEX_SCREENSHOT=<file.png> saves the main window (and beside it
// the listing) once they are on screen and then closes the program the normal way.
void ScheduleScreenshot(TMorvexF& main) {
  const QByteArray shot = qgetenv("MORVEX_SCREENSHOT");
  if (shot.isEmpty()) return;
  QTimer::singleShot(1500, &main, [&main, file = QString::fromLocal8Bit(shot)] {
    main.grab().save(file);
    if (lmkLstF) {
      QString listing = file;
      listing.replace(".png", "-listing.png");
      lmkLstF->grab().save(listing);
    }
    main.close();
  });
}

// For the measurement script: MORVEX_QUIT_WHEN_SHOWN=1 ends the program as soon as the window
// has painted the image it opened, printing the milliseconds since start on standard error.
void QuitWhenShown(TMorvexF& main, const QElapsedTimer& clock) {
  if (!qEnvironmentVariableIsSet("MORVEX_QUIT_WHEN_SHOWN")) return;
  auto* poll = new QTimer(&main);
  poll->setInterval(2);
  QObject::connect(poll, &QTimer::timeout, &main, [&main, &clock, poll] {
    if (!main.ImageShown()) return;
    poll->stop();
    main.repaint();
    std::cerr << "shown after " << clock.elapsed() << " ms\n";
    QCoreApplication::exit(0);
  });
  poll->start();
}

// A data file, image or video named on the command line (file managers pass it so) is opened once
// the window is up; "-E" may come first.
std::string FileArgument() {
  const std::vector<std::string>& a = ProgramArguments;
  std::size_t k = 1;
  if (k < a.size() && (a[k] == "-E" || a[k] == "-e")) ++k;
  return k < a.size() ? a[k] : std::string();
}

void OpenFileArgument(TMorvexF& main) {
  const std::string file = FileArgument();
  if (file.empty()) return;
  QTimer::singleShot(0, &main, [&main, file] { OpenPassedFile(main, file); });
}

const char* const KUsage =
    "Usage: Morvex2 [-E] [FILE]\n"
    "Digitizes the shape of specimens from their images: landmarks, curves, outlines,\n"
    "scale and measurements, saved as LMK data files and MXT matrices.\n"
    "\n"
    "  FILE       an LMK data file, an image or a video to open at start-up\n"
    "  -E         keep the settings file Morvex2.ini beside the program\n"
    "  --version  print the version and exit\n"
    "  --help     print this text and exit\n"
    "\n"
    "Example: Morvex2 specimens.lmk\n"
    "Help for every window: F1, or Help > Contents. See also morvex2-cli --help.\n";

// --version and --help answer on the terminal without opening a window.
int CommandLineAnswer(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--version") == 0) {
      std::cout << "Morvex2 2.32\n";
      return 0;
    }
    if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
      std::cout << KUsage;
      return 0;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  if (const int rc = CommandLineAnswer(argc, argv); rc >= 0) return rc;
  TApplication app(argc, argv);
  app.setApplicationName("Morvex2");
  app.setApplicationVersion("2.32");
  // The desktop entry's name, so that the desktop groups our windows under its icon.
  app.setDesktopFileName("morvex2");
  app.setWindowIcon(ProgramIcon("morvex2"));
  for (const QString& a : QCoreApplication::arguments())
    ProgramArguments.push_back(a.toStdString());
  // The number and file-exists questions get the program's own dialogs.
  SetDialogs(std::make_unique<TProgramDialogs>(&FileExistsF, &GetDimsF));
  // A file opened from the desktop while the program runs goes to the running window.
  const QString instance = InstanceName();
  if (!FileArgument().empty() && SendToRunningInstance(instance, FileArgument())) return 0;
  InstallApplicationHooks();
  TStyleManager::TrySetStyle("Iceberg Classico");

  auto mainWindow = std::make_unique<TMorvexF>();
  QObject::connect(mainWindow.get(), &TMorvexF::Closed, &app, &QApplication::quit);
  mainWindow->show();
  std::make_unique<TInstanceServer>(*mainWindow, instance).release();  // the window owns it
  auto styles = std::make_unique<TAvailableStylesF>(ProgramIni(), mainWindow.get());
  AvailableStylesF = styles.get();
  auto about = std::make_unique<TAboutF>(ProgramIni());
  AboutF = about.get();
  if (qEnvironmentVariableIsSet("MORVEX_SCREENSHOT")) mainWindow->ViewlistingMenuClick();
  OpenFileArgument(*mainWindow);
  ScheduleScreenshot(*mainWindow);
  QuitWhenShown(*mainWindow, clock);
  // For end-to-end runs: the window as it was when the program ended.
  const QByteArray atExit = qgetenv("MORVEX_SCREENSHOT_AT_EXIT");
  if (!atExit.isEmpty())
    QObject::connect(&app, &QApplication::aboutToQuit, [&mainWindow, atExit] {
      if (mainWindow) mainWindow->grab().save(QString::fromLocal8Bit(atExit));
    });
  const int rc = app.exec();
  about.reset();
  styles.reset();
  mainWindow.reset();
  return rc;
}
