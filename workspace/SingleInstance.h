#pragma once
// One program window per desktop session: a file opened from the desktop while the program
// runs goes to the running window, which asks about unsaved data as Open does, instead of
// starting a second program that would share its settings file.

#include <QObject>
#include <QString>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;
class TMorvexF;

// The name the running program listens on: one per user, display and settings folder.
QString InstanceName();

// Hands file to the program listening on name; false when none answers.
bool SendToRunningInstance(const QString& name, const std::string& file);

// Opens a file passed from outside (command line, desktop, second start) in the main window,
// asking about unsaved data first; waits while the window is reading, writing or asking.
void OpenPassedFile(TMorvexF& main, const std::string& file);

// Listens for files sent by later starts and opens them in main.
class TInstanceServer : public QObject {
 public:
  TInstanceServer(TMorvexF& main, const QString& name);
  ~TInstanceServer() override;
  bool Listening() const;

 private:
  void Accept();
  void Read(QLocalSocket& socket);
  TMorvexF& FMain;
  std::unique_ptr<QLocalServer> FServer;
};
