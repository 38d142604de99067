#include "workspace/SingleInstance.h"

#include <unistd.h>
#include <QApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "platform/Dialogs.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

namespace {
constexpr int KRetryMs = 200;
constexpr int KConnectMs = 1000;
}  // namespace

QString InstanceName() {
  // Separate displays (as under xvfb-run -a) and separate settings folders are separate
  // sessions, each with its own window.
  const QByteArray key =
      qgetenv("DISPLAY") + '|' + qgetenv("WAYLAND_DISPLAY") + '|' +
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toUtf8();
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
  return QString("morvex2-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool SendToRunningInstance(const QString& name, const std::string& file) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(KConnectMs)) return false;
  const std::string path = std::filesystem::absolute(file).string();
  socket.write(QByteArray::fromStdString(path) + '\n');
  if (!socket.waitForBytesWritten(KConnectMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(KConnectMs);
  return true;
}

void OpenPassedFile(TMorvexF& main, const std::string& file) {
  // Never inside another command or over an open question: try again once they are done.
  if (main.Busy() || QApplication::activeModalWidget()) {
    QPointer<TMorvexF> guard(&main);
    QTimer::singleShot(KRetryMs, &main, [guard, file] {
      if (guard) OpenPassedFile(*guard, file);
    });
    return;
  }
  try {
    if (TMorvexF::IsVideoFile(file)) {
      main.OpenVideo(std::filesystem::absolute(file).string());
      return;
    }
    main.OpenDataFile(std::filesystem::absolute(file).string(), true);
    CurrentSpecimen = std::max(CurrentSpecimen, 1);
  } catch (const std::exception& e) {
    Dialogs().ShowError(e.what());
  }
}

TInstanceServer::TInstanceServer(TMorvexF& main, const QString& name)
    : QObject(&main), FMain(main), FServer(std::make_unique<QLocalServer>()) {
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  if (!FServer->listen(name)) {
    // A socket left by a program that ended without closing it; nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(KConnectMs)) return;  // another window listens: leave it
    QLocalServer::removeServer(name);
    FServer->listen(name);
  }
  connect(FServer.get(), &QLocalServer::newConnection, this, &TInstanceServer::Accept);
}

TInstanceServer::~TInstanceServer() = default;

bool TInstanceServer::Listening() const {
  return FServer->isListening();
}

void TInstanceServer::Accept() {
  while (QLocalSocket* socket = FServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(*socket); });
    Read(*socket);  // what arrived before the connection was taken
  }
}

void TInstanceServer::Read(QLocalSocket& socket) {
  while (socket.canReadLine()) {
    const std::string file = socket.readLine().trimmed().toStdString();
    if (file.empty()) continue;
    // Opened from the event loop, not from here: reading lets events run, and the socket may
    // go away with them.
    QPointer<TMorvexF> main(&FMain);
    QTimer::singleShot(0, &FMain, [main, file] {
      if (!main) return;
      main->show();
      main->raise();
      main->activateWindow();
      OpenPassedFile(*main, file);
    });
  }
}
