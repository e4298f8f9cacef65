#include "shell/HandOverServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <cerrno>
#include <functional>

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

void HandOverServer::Listener::incomingConnection(quintptr socketDescriptor) {
  owner_.Adopt(static_cast<int>(socketDescriptor));
}

namespace {

// Connections served at once; more are closed at once (only this user can
// connect, but a stuck script should not use up our descriptors).
constexpr int kMaxConnections = 16;
// Answers waiting for a client that does not read; reading pauses beyond it.
constexpr qsizetype kMaxPendingAnswers = 4096;

// One client: lines in, one answer per line out, until the client has ended
// its input and every answer is sent.
class Connection : public QObject {
 public:
  Connection(int fd, QObject* parent, std::function<void(const HandOver&)> deliver)
      : QObject(parent), fd_(fd), deliver_(std::move(deliver)) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    reader_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    writer_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    writer_->setEnabled(false);
    connect(reader_, &QSocketNotifier::activated, this, [this] { Read(); });
    connect(writer_, &QSocketNotifier::activated, this, [this] { Flush(); });
  }
  ~Connection() override { ::close(fd_); }

 private:
  void Read() {
    char buf[512];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) {
        in_.append(buf, n);
        Answer();
        if (out_.size() > kMaxPendingAnswers) break;  // let the client catch up
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // End of input (or a broken connection): a last line without its line
      // break is still a line.
      if (n == 0 && !skipping_ && !in_.isEmpty()) Reply(in_);
      in_.clear();
      ended_ = true;
      break;
    }
    Flush();
  }

  // Answers every complete line. A line longer than any valid one gets its
  // answer as soon as that is clear; the rest of it is skipped.
  void Answer() {
    for (;;) {
      const qsizetype nl = in_.indexOf('\n');
      if (skipping_) {
        if (nl < 0) {
          in_.clear();
          return;
        }
        in_.remove(0, nl + 1);
        skipping_ = false;
        continue;
      }
      if (nl >= 0) {
        Reply(in_.left(nl + 1));
        in_.remove(0, nl + 1);
        continue;
      }
      if (in_.size() > static_cast<qsizetype>(kHandOverMaxLine)) {
        out_ += "ERROR\n";
        in_.clear();
        skipping_ = true;
      }
      return;
    }
  }

  void Reply(const QByteArray& line) {
    const auto h = ParseHandOverLine(
        std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    out_ += h ? "OK\n" : "ERROR\n";
    if (h) deliver_(*h);
  }

  void Flush() {
    while (!out_.isEmpty()) {
      const ssize_t n =
          ::send(fd_, out_.constData(), static_cast<size_t>(out_.size()), MSG_NOSIGNAL);
      if (n > 0) {
        out_.remove(0, n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      out_.clear();  // the client is gone: nobody to answer
      ended_ = true;
    }
    writer_->setEnabled(!out_.isEmpty());
    reader_->setEnabled(!ended_ && out_.size() <= kMaxPendingAnswers);
    if (ended_ && out_.isEmpty()) {
      reader_->setEnabled(false);
      deleteLater();
    }
  }

  int fd_;
  std::function<void(const HandOver&)> deliver_;
  QSocketNotifier* reader_ = nullptr;
  QSocketNotifier* writer_ = nullptr;
  QByteArray in_, out_;
  bool ended_ = false;
  bool skipping_ = false;
};

}  // namespace

void HandOverServer::Adopt(int fd) {
  if (connections_ >= kMaxConnections) {
    ::close(fd);
    return;
  }
  ++connections_;
  auto* c = new Connection(fd, this, [this](const HandOver& h) { emit handOver(h.port, h.code); });
  connect(c, &QObject::destroyed, this, [this] { --connections_; });
}

}  // namespace ravset::shell
