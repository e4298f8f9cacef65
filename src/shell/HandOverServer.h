// The port hand-over channel: other programs of this user ask the window to
// let go of a serial port and to take it back by writing "PORT CODE" lines to
// a local socket that only this user can reach.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace ravset::shell {

// $XDG_RUNTIME_DIR/ravset2/handover, else a folder of this user under /tmp;
// the folder is made with mode 0700. Empty when no safe folder can be had.
QString DefaultHandOverPath();

// Each connection is read to its end and every line it brought is answered
// ("OK" or "ERROR"), also after the client shut its writing side, as
// `printf ... | socat - UNIX-CONNECT:...` does.
class HandOverServer : public QObject {
  Q_OBJECT

 public:
  explicit HandOverServer(QObject* parent = nullptr);
  ~HandOverServer() override;

  // Listens on the path. A socket left behind by a crashed run is replaced; a
  // live one (another running window) is left alone and false returned.
  bool Listen(const QString& path);
  QString Path() const { return server_.fullServerName(); }
  QString Error() const { return error_; }

 signals:
  void handOver(int port, quint32 code);

 private:
  // Hands accepted sockets over as plain descriptors: a QLocalSocket closes
  // the whole connection at the client's end of input, answers unsent.
  class Listener : public QLocalServer {
   public:
    explicit Listener(HandOverServer& owner) : owner_(owner) {}

   protected:
    void incomingConnection(quintptr socketDescriptor) override;

   private:
    HandOverServer& owner_;
  };
  void Adopt(int fd);

  Listener server_{*this};
  QString error_;
  int connections_ = 0;
};

}  // namespace ravset::shell
