#pragma once
// The running instance's end of the hand-over: a loopback TCP listener on a
// port the system chooses, served by one thread.
//
// The thread polls the listening socket, its open connections and an
// eventfd that Stop() signals, so it never blocks in accept or recv. Only
// peers whose socket belongs to this user are served, and only connections
// that start with the token Start() drew and carry one frame (see
// CommandLineFrameReader). Each connection has its own reader and a
// deadline: a client that sends nothing, or too much, is dropped with a
// debug line and blocks nobody meanwhile. A failing accept backs off
// instead of spinning. A frame goes to the sink on the listener's thread
// once its sender has finished; a sink that refuses it (its queue is full)
// resets the connection, so the sender learns the command line was not taken.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/handover/CommandLineFrame.h"

namespace tw::shell {

class CCommandLineListener {
 public:
  // True when the command line was taken.
  using Sink = std::function<bool(CommandLineElements)>;
  struct Options {
    int connectionTimeoutMs = 5000;
    int maxConnections = 16;
    // Who owns the peer's socket; tests replace it.
    std::function<std::optional<uid_t>(int fd)> peerOwner;
  };

  explicit CCommandLineListener(Sink sink);
  CCommandLineListener(Sink sink, Options options);
  ~CCommandLineListener();
  CCommandLineListener(const CCommandLineListener&) = delete;
  CCommandLineListener& operator=(const CCommandLineListener&) = delete;

  // Draws a new token, binds 127.0.0.1 on a free port, listens and starts the thread. False
  // (and nothing running) on any failure.
  bool Start();
  // Wakes the thread, joins it and closes every socket. Safe to repeat.
  void Stop();
  std::uint16_t Port() const { return port_; }
  // The bytes a sender must put before its frame; publish it with the port.
  const std::string& Token() const { return token_; }
  bool IsRunning() const { return thread_.joinable(); }

 private:
  void Run();
  void CloseAll();

  Sink sink_;
  Options options_;
  int listenFd_ = -1;
  int stopFd_ = -1;
  std::uint16_t port_ = 0;
  std::string token_;
  std::thread thread_;
};

}  // namespace tw::shell
