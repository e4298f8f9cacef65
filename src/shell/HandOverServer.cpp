#include "shell/HandOverServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include "shell/ShellTexts.h"

namespace ravset::shell {

namespace {

// A folder that exists, belongs to this user and is closed to others.
bool PrivateFolder(const QString& path) {
  const QByteArray p = QFile::encodeName(path);
  if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(p.constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString DefaultHandOverPath() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  QString base = runtime.isEmpty() ? QString() : QFile::decodeName(runtime);
  if (base.isEmpty() || !QFileInfo(base).isDir())
    base = QDir::tempPath() + QStringLiteral("/ravset2-%1").arg(::getuid());
  else
    base += QStringLiteral("/ravset2");
  if (!PrivateFolder(base)) return {};
  return base + QStringLiteral("/handover");
}

HandOverServer::HandOverServer(QObject* parent) : QObject(parent) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &HandOverServer::Accept);
}

HandOverServer::~HandOverServer() {
  server_.close();
}

bool HandOverServer::Listen(const QString& path) {
  error_.clear();
  if (path.isEmpty()) {
    error_ = QStringLiteral("no private folder for the hand-over socket");
    return false;
  }
  if (QFileInfo::exists(path)) {
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(100)) {
      error_ = QStringLiteral("another window already listens on %1").arg(path);
      return false;
    }
    QLocalServer::removeServer(path);
  }
  if (!server_.listen(path)) {
    error_ = server_.errorString();
    return false;
  }
  return true;
}

void HandOverServer::Accept() {
  while (QLocalSocket* s = server_.nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QLocalSocket::readyRead, this, [this, s] {
      while (s->canReadLine()) {
        const QByteArray line = s->readLine(static_cast<qint64>(kHandOverMaxLine) + 2);
        const auto h = ParseHandOverLine(
            std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
        if (!line.endsWith('\n') || !h) {
          s->write("ERROR\n");
          if (!line.endsWith('\n')) {
            s->disconnectFromServer();  // an overlong line: no resync
            return;
          }
          continue;
        }
        s->write("OK\n");
        emit handOver(h->port, h->code);
      }
      // A line longer than any valid one without its end: drop the peer.
      if (s->bytesAvailable() > static_cast<qint64>(kHandOverMaxLine)) {
        s->write("ERROR\n");
        s->disconnectFromServer();
      }
    });
  }
}

}  // namespace ravset::shell
