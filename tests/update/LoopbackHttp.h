// A tiny HTTP server on 127.0.0.1 for the update tests: answers every request
// with one canned response, or accepts and never answers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ravset::update::testing {

class LoopbackHttp {
 public:
  // `response(path)` gives the whole answer, status line included; an empty
  // answer keeps the connection open without a word.
  template <typename F>
  explicit LoopbackHttp(F response) : response_(std::move(response)) {
    // Port 0 from the zeroed address lets the system choose a free port, which getsockname then
    // reads back into port_.
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // On any failure the constructor returns with port_ still 0 and no serving thread, so the
    // destructor closes only what was opened.
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listen_, 8) != 0 || getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttp() {
    // Serve polls with 20 ms timeouts and checks stop_ between them, so the join returns within
    // about one poll period even while a request is still arriving.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    // Hanging connections are closed only after the join, since until then the serving thread
    // alone appends to open_.
    for (int fd : open_) close(fd);
    if (listen_ >= 0) close(listen_);
  }

  // The default path matches what the update tests request.
  std::string Url(const std::string& path = "/patch.xml") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Connections() const { return connections_.load(); }
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  static std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }
  static std::string Redirect(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }

 private:
  // Handles one connection at a time: it accepts, reads until the blank line that ends the
  // headers, records the request, asks response_ for the answer and sends it. Any request body is
  // left unread.
  void Serve() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int fd = accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      ++connections_;
      std::string request;
      char buf[2048];
      while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
        pollfd q{fd, POLLIN, 0};
        if (poll(&q, 1, 20) <= 0) continue;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, std::size_t(n));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
      }
      // For "GET /patch.xml HTTP/1.1" the first space is at 3, so the path is the text from 4 up
      // to the next space, "/patch.xml". A request without a space gives an empty path.
      const std::size_t sp = request.find(' ');
      const std::string path =
          sp == std::string::npos ? "" : request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
      const std::string answer = response_(path);
      if (answer.empty()) {
        open_.push_back(fd);  // the hanging server: accepted, never answered
        continue;
      }
      for (std::size_t done = 0; done < answer.size();) {
        // Loops over partial sends. MSG_NOSIGNAL keeps a client that has already hung up from
        // raising SIGPIPE in the test process.
        const ssize_t n = send(fd, answer.data() + done, answer.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += std::size_t(n);
      }
      close(fd);
    }
  }

  std::function<std::string(const std::string&)> response_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  // Guards requests_, which the serving thread appends to while the test thread reads it through
  // Requests().
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<int> open_;
  std::thread thread_;
};

}  // namespace ravset::update::testing
