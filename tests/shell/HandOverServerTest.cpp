// The hand-over socket answers every line of a connection, also when the
// client shuts its writing side right after sending (as a shell pipe does).
#include "shell/HandOverServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "shell/ShellTexts.h"

namespace ravset::shell {
namespace {

class HandOverServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("handover"));
    ASSERT_TRUE(server_.Listen(path_)) << server_.Error().toStdString();
    QObject::connect(&server_, &HandOverServer::handOver,
                     [this](int port, quint32 code) { got_.emplace_back(port, code); });
  }

  int Connect() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path_);
    std::memcpy(a.sun_path, p.constData(), static_cast<size_t>(p.size()));
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
  }

  // Sends `text`, shuts the writing side and collects the answers until the
  // server closes (the event loop runs meanwhile).
  std::string Exchange(const std::string& text, bool halfClose = true) {
    const int fd = Connect();
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    if (halfClose) ::shutdown(fd, SHUT_WR);
    std::string answers;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      char buf[256];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) answers.append(buf, static_cast<size_t>(n));
      if (n == 0) break;  // the server ended the connection
      if (!halfClose && answers.size() >= expectedBytes_) break;
    }
    ::close(fd);
    return answers;
  }

  QTemporaryDir dir_;
  QString path_;
  HandOverServer server_;
  std::vector<std::pair<int, quint32>> got_;
  size_t expectedBytes_ = 0;
};

TEST_F(HandOverServerTest, EveryLineIsAnsweredAfterTheClientHalfCloses) {
  for (int round = 0; round < 30; ++round) {
    got_.clear();
    EXPECT_EQ(Exchange("3 2147483553\n4 0x7FFFFFA2\n5 2147483556\n"), "OK\nOK\nOK\n") << round;
    EXPECT_EQ(got_, (std::vector<std::pair<int, quint32>>{
                        {3, kHandOverRelease}, {4, kHandOverRestart}, {5, kHandOverRetake}}));
  }
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "not a line " + std::to_string(i) + "\n";
  std::string errors;
  for (int i = 0; i < 9; ++i) errors += "ERROR\n";
  EXPECT_EQ(Exchange(nine), errors);
  // The last line needs no line break when the input ends.
  EXPECT_EQ(Exchange("7 1\nbad\n8 2"), "OK\nERROR\nOK\n");
}

TEST_F(HandOverServerTest, AnswersFlowWhileTheClientKeepsItsSideOpen) {
  expectedBytes_ = 3;
  EXPECT_EQ(Exchange("9 1\n", false), "OK\n");
  EXPECT_EQ(got_.size(), 1u);
}

// An overlong line is one error, however it arrives; the next line is read.
TEST_F(HandOverServerTest, AnOverlongLineIsOneError) {
  for (size_t length : {kHandOverMaxLine + 10, size_t{100000}}) {
    got_.clear();
    const std::string longLine(length, '1');
    EXPECT_EQ(Exchange("1 2\n" + longLine + "\n3 4\n"), "OK\nERROR\nOK\n") << length;
    EXPECT_EQ(got_.size(), 2u);
  }
}

}  // namespace
}  // namespace ravset::shell
