/*
 * Test HTTP server whose constructor binds a listening socket on loopback, creates a stop pipe and
 * starts a worker thread running Serve. The destructor writes to the pipe and joins that thread.
 * Serve waits on the listener and the pipe together and passes each accepted connection to Handle.
 * Handle reads the headers, parses them, reads the body by Content-Length, records the request
 * under the mutex, wakes any waiters, then answers. Tests read what was recorded through Requests
 * or WaitForRequests, and SetStatus changes the answers that follow.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (a port the system picks) that
// records each request's line, headers and body and answers with a fixed
// body, optionally after a delay. One connection at a time.
#include <arpa/inet.h>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct RecordedRequest {
  std::string requestLine;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class LoopbackHttpServer {
 public:
  // When bind, listen, getsockname or pipe2 fails, the constructor returns without starting the
  // worker, and the destructor then only closes descriptors. A failure before getsockname leaves
  // port at 0.
  explicit LoopbackHttpServer(std::string replyBody = "ok", std::chrono::milliseconds replyDelay = {})
      : reply(std::move(replyBody)), delay(replyDelay) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The zeroed address carries port 0, so the system picks a free port, and getsockname reads
    // the chosen port back.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    port = ntohs(addr.sin_port);
    if (::pipe2(stopPipe, O_CLOEXEC) != 0) return;
    worker = std::thread([this] { Serve(); });
  }
  ~LoopbackHttpServer() {
    if (worker.joinable()) {
      ::write(stopPipe[1], "x", 1);
      worker.join();
    }
    for (int fd : {listener, stopPipe[0], stopPipe[1]})
      if (fd >= 0) ::close(fd);
  }
  std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  std::vector<RecordedRequest> Requests() {
    std::lock_guard lock(mutex);
    // Returns a copy taken under the lock, so the caller can inspect it while the worker goes on
    // appending.
    return requests;
  }
  // Waits until at least n requests arrived or the time runs out.
  bool WaitForRequests(std::size_t n, std::chrono::seconds limit) {
    std::unique_lock lock(mutex);
    // The predicate covers spurious wakeups and requests that arrived before the wait started.
    return arrived.wait_for(lock, limit, [&] { return requests.size() >= n; });
  }
  // The status line and extra header lines of later answers ("404 Not Found";
  // "Location: /x\r\n").
  void SetStatus(std::string statusText, std::string headerLines = {}) {
    std::lock_guard lock(mutex);
    status = std::move(statusText);
    extraHeaders = std::move(headerLines);
  }
  // A port on which nothing listens.
  static int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

  // Stays 0 until the constructor has read back the bound port.
  int port = 0;

 private:
  void Serve() {
    for (;;) {
      pollfd fds[2] = {{listener, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
      // Ends on a poll error or on the stop byte. The stop byte wins even when a connection is
      // also waiting.
      if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
      const int conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      // A failed accept is skipped and the loop goes on waiting.
      if (conn < 0) continue;
      Handle(conn);
      ::close(conn);
    }
  }
  // Waits up to the given time on the stop pipe and returns true only if the stop byte arrived.
  bool Stopping(std::chrono::milliseconds wait) {
    pollfd fd{stopPipe[0], POLLIN, 0};
    return ::poll(&fd, 1, static_cast<int>(wait.count())) > 0;
  }
  void Handle(int conn) {
    std::string data;
    char buf[4096];
    std::size_t headerEnd;
    // Reads until the blank line that ends the headers. A peer that closes first leaves nothing
    // recorded.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
      if (n <= 0) return;
      data.append(buf, static_cast<std::size_t>(n));
    }
    RecordedRequest req;
    std::size_t lineEnd = data.find("\r\n");
    req.requestLine = data.substr(0, lineEnd);
    // Each header line is split at its first colon, the name is lower-cased and leading spaces are
    // dropped from the value, so "Content-Length: 3" becomes "content-length" with "3". A repeated
    // name keeps its last value.
    for (std::size_t pos = lineEnd + 2; pos < headerEnd;) {
      const std::size_t end = data.find("\r\n", pos);
      const std::string line = data.substr(pos, end - pos);
      const std::size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      req.headers[name] = value;
      pos = end + 2;
    }
    const std::size_t length =
        req.headers.count("content-length") ? std::stoul(req.headers["content-length"]) : 0;
    // Bytes read past the blank line start the body, and more reads follow until Content-Length
    // bytes are there or the peer stops.
    req.body = data.substr(headerEnd + 4);
    while (req.body.size() < length) {
      const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.body.append(buf, static_cast<std::size_t>(n));
    }
    std::string statusLine, headerLines;
    {
      std::lock_guard lock(mutex);
      // The request is recorded before the delay and the reply, so waiters can see it even when
      // the answer never comes.
      requests.push_back(req);
      statusLine = status;
      headerLines = extraHeaders;
    }
    arrived.notify_all();
    // If a stop arrives during the delay, the connection is closed without an answer.
    if (delay.count() > 0 && Stopping(delay)) return;
    // An exact Content-Length plus Connection: close lets the client finish after one answer on
    // each connection.
    const std::string answer = "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(reply.size()) +
                               "\r\n" + headerLines + "Connection: close\r\n\r\n" + reply;
    ::send(conn, answer.data(), answer.size(), MSG_NOSIGNAL);
  }

  std::string reply;
  std::chrono::milliseconds delay;
  int listener = -1;
  int stopPipe[2] = {-1, -1};
  std::thread worker;
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<RecordedRequest> requests;  // guarded by mutex
  std::string status = "200 OK";          // guarded by mutex
  std::string extraHeaders;               // guarded by mutex
};
