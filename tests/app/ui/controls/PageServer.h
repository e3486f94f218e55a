/*
 * The constructor binds a listening socket to a port chosen by the system on loopback. It then
 * starts one thread that polls that socket together with an eventfd. The destructor writes to the
 * eventfd to end that loop and joins the thread. Only then does it close the held connections and
 * the sockets. Each accepted connection is read up to the blank line ending the headers, and its
 * path is looked up in the table. The reply is written with Connection: close, and unknown paths
 * get a 404 page.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for web-view tests: one thread, one
// request per connection, answers from a table of paths. A path marked
// "hang" is read and then never answered until the server stops.
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tw::ui::test {

// One table entry: the status code, the HTML body, and whether the request is held without any
// reply.
struct PageAnswer {
  int status = 200;
  std::string body;
  bool hang = false;
};

class PageServer {
 public:
  // Port 0 in addr lets the system choose a port, and getsockname then reads back the port it
  // chose.
  explicit PageServer(std::map<std::string, PageAnswer> pages) : pages_(std::move(pages)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      // On a failed setup no thread starts, port_ stays 0, and the destructor finds the thread not
      // joinable.
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~PageServer() {
    std::uint64_t one = 1;
    // Writing a count to the eventfd makes it readable, which wakes the poll in Serve and ends the
    // loop.
    [[maybe_unused]] ssize_t written = write(stop_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    // held_ is touched here only after the join, when the server thread can no longer add to it.
    for (int fd : held_) close(fd);
    close(listener_);
    close(stop_);
  }
  std::uint16_t Port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Requests to hanging paths so far.
  int HangingRequests() const { return hangs_.load(); }

  // A port where nothing listens: bound, then closed again.
  static std::uint16_t RefusedPort() {
    // Binding to port 0 makes the system pick a free port. After close nothing listens there, so a
    // connection to it is refused.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
  }

 private:
  void Serve() {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
      // A failed poll, such as one cut short by a signal, is simply retried.
      if (poll(fds, 2, -1) < 0) continue;
      // The stop signal is checked before accepting, so a waiting connection is not served once
      // the destructor has signalled.
      if (fds[1].revents) return;
      int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      // Connections are answered one at a time on this thread. Others wait in the listen backlog
      // of 16 meanwhile.
      if (fd >= 0) Answer(fd);
    }
  }
  void Answer(int fd) {
    std::string request;
    char buf[4096];
    // Reading stops at the blank line ending the headers. Any request body is ignored.
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      // Each wait for more bytes lasts at most 2 seconds. A silent or closed client ends the
      // reading, and whatever arrived is used.
      if (poll(&p, 1, 2000) <= 0) break;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    std::string path;
    if (auto sp = request.find(' '); sp != std::string::npos) {
      // The path is the text between the first and second spaces of the request line: "GET /a.png
      // HTTP/1.1" gives "/a.png". Without a second space, find returns npos and substr takes the
      // rest.
      path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
    }
    auto it = pages_.find(path);
    PageAnswer answer = it != pages_.end() ? it->second : PageAnswer{404, "<html><body>no</body></html>"};
    if (answer.hang) {
      ++hangs_;
      // The connection stays open with no reply. Its descriptor is kept in held_, and the
      // destructor closes it.
      held_.push_back(fd);
      return;
    }
    // The reason phrase is "OK" for any status below 400 and "Not Found" from 400 on, whatever the
    // exact code.
    std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + (answer.status < 400 ? " OK" : " Not Found") +
                        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                        std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
    // The loop resumes after partial writes. A failed write abandons the rest of the reply before
    // the socket is closed.
    for (size_t done = 0; done < reply.size();) {
      ssize_t n = write(fd, reply.data() + done, reply.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  }

  std::map<std::string, PageAnswer> pages_;
  int listener_ = -1;
  // The eventfd is made in the member initializer, before the constructor body runs, so it exists
  // even when the socket setup fails.
  int stop_ = eventfd(0, EFD_CLOEXEC);
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::vector<int> held_;  // server thread only, until it is joined
  // This is atomic because the server thread increments it while the test thread reads it.
  std::atomic<int> hangs_{0};
};

}  // namespace tw::ui::test
