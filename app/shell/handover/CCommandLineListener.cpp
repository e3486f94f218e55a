/*
 * Runs the hand-over listener. Start opens a loopback socket on a port the system picks, an
 * eventfd and the thread, and Run polls them together with every open connection. Stop writes to
 * the eventfd, joins the thread and closes everything. Client sockets live only in Run's local
 * list, so only the listener thread touches them. Each connection feeds its own frame reader. At
 * end of stream the frame goes to the sink, and the connection is closed normally if the frame was
 * taken and reset otherwise.
 */
#include "app/shell/handover/CCommandLineListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/handover/PeerOwner.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/RandomSource.h"

namespace tw::shell {

namespace {

using Clock = std::chrono::steady_clock;

// After a failing accept the pause doubles from 50 ms: 50, 100, 200, 400, 800, 1600, then 2000 ms
// for every later failure. One successful accept resets it.
constexpr int kFirstBackoffMs = 50;
constexpr int kMaxBackoffMs = 2000;

struct Connection {
  int fd = -1;
  Clock::time_point deadline;
  CommandLineFrameReader reader;
};

// Random 32-bit values are appended four bytes at a time and the result is cut to length. For
// example, a 10-byte token takes three draws, 12 bytes, trimmed to 10.
std::string NewToken() {
  std::string token;
  while (token.size() < kHandOverTokenBytes) {
    const std::uint32_t value = tw::RandomUInt32();
    token.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  token.resize(kHandOverTokenBytes);
  return token;
}

// Closes with a reset, so the sender learns its frame was refused.
void Abort(int fd) {
  const linger hard{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(fd);
}

void Debug(const std::string& line) { tw::OutputDebugText("hand-over: " + line + "\n"); }

// Clamped to [0, 60000] ms. A deadline already passed gives 0, so poll returns at once and the
// loop can drop the connection.
int MsUntil(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

}  // namespace

CCommandLineListener::CCommandLineListener(Sink sink) : CCommandLineListener(std::move(sink), Options{}) {}

CCommandLineListener::CCommandLineListener(Sink sink, Options options)
    : sink_(std::move(sink)), options_(std::move(options)) {
  // Without a supplied owner lookup, the socket-owner lookup from PeerOwner is used.
  if (!options_.peerOwner) options_.peerOwner = PeerSocketOwner;
}

CCommandLineListener::~CCommandLineListener() { Stop(); }

bool CCommandLineListener::Start() {
  // A second Start while running keeps the old token and port.
  if (IsRunning()) return true;
  token_ = NewToken();
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) {
    Debug(std::string("socket failed: ") + std::strerror(errno));
    return false;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, and getsockname then reads the chosen one back into
  // addr.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::listen(listenFd_, 5) != 0) {
    Debug(std::string("listen failed: ") + std::strerror(errno));
    CloseAll();
    return false;
  }
  port_ = ntohs(addr.sin_port);
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) {
    Debug(std::string("eventfd failed: ") + std::strerror(errno));
    CloseAll();
    return false;
  }
  // Creating the thread can throw. If it does, the sockets are closed so a failed Start leaves
  // nothing open.
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    Debug(std::string("no thread: ") + e.what());
    CloseAll();
    return false;
  }
  return true;
}

void CCommandLineListener::Stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    // Adding 1 to the eventfd makes its poll entry readable, which ends Run's loop.
    if (::write(stopFd_, &one, sizeof one) != sizeof one) Debug("cannot wake the listener");
    thread_.join();
  }
  CloseAll();
}

void CCommandLineListener::CloseAll() {
  if (listenFd_ >= 0) ::close(listenFd_);
  if (stopFd_ >= 0) ::close(stopFd_);
  listenFd_ = stopFd_ = -1;
  port_ = 0;
}

void CCommandLineListener::Run() {
  std::vector<Connection> conns;
  int backoffMs = 0;
  // Set to now so the first pass already accepts.
  Clock::time_point acceptAgain = Clock::now();
  const uid_t me = ::getuid();

  // A clean end (no reason) closes normally; any other drop resets.
  auto drop = [&](std::size_t i, const std::string& why) {
    if (why.empty()) {
      ::close(conns[i].fd);
    } else {
      Debug(why);
      Abort(conns[i].fd);
    }
    conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i));
  };

  while (true) {
    const bool acceptNow = Clock::now() >= acceptAgain;
    std::vector<pollfd> fds;
    fds.push_back({stopFd_, POLLIN, 0});
    // A negative fd makes poll ignore that entry, so no accept is tried during a backoff.
    fds.push_back({acceptNow ? listenFd_ : -1, POLLIN, 0});
    for (const Connection& c : conns) fds.push_back({c.fd, POLLIN, 0});
    // With no backoff and no connections the timeout stays -1, and poll waits until something
    // happens.
    int timeout = -1;
    if (!acceptNow) timeout = MsUntil(acceptAgain);
    for (const Connection& c : conns) {
      const int left = MsUntil(c.deadline);
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) {
      Debug(std::string("poll failed: ") + std::strerror(errno));
      break;
    }
    // A stop request wins over any pending data or connections that are ready in the same poll.
    if (ready > 0 && (fds[0].revents & POLLIN)) break;

    // Connections first (their indices match fds from 2 on), back to front
    // so that dropping one does not shift the ones still to visit.
    for (std::size_t i = conns.size(); i-- > 0;) {
      // When poll timed out (ready is 0), revents are not read, and only the deadline check below
      // runs.
      const short ev = ready > 0 ? fds[i + 2].revents : 0;
      if (ev & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t n = ::recv(conns[i].fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) {
          drop(i, std::string("receive failed: ") + std::strerror(errno));
          continue;
        }
        if (n == 0) {
          // The sender has finished: its one frame, or nothing at all.
          auto frame = conns[i].reader.Finish();
          if (!frame) {
            drop(i, "connection refused: " + conns[i].reader.Refusal());
          } else if (!sink_(std::move(*frame))) {
            drop(i, "command line refused: too many wait to be dispatched");
          } else {
            drop(i, std::string());
          }
          continue;
        }
        if (!conns[i].reader.Feed(std::string_view(buf, static_cast<std::size_t>(n)))) {
          drop(i, "connection refused: " + conns[i].reader.Refusal());
          continue;
        }
      }
      // The deadline is checked even after data arrived, so a sender trickling bytes is still
      // dropped at its deadline.
      if (Clock::now() >= conns[i].deadline) drop(i, "connection dropped: timed out");
    }

    if (acceptNow && ready > 0 && (fds[1].revents & POLLIN)) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
          backoffMs = backoffMs ? std::min(backoffMs * 2, kMaxBackoffMs) : kFirstBackoffMs;
          acceptAgain = Clock::now() + std::chrono::milliseconds(backoffMs);
          Debug(std::string("accept failed: ") + std::strerror(errno));
        }
        continue;
      }
      // Only a successful accept clears the backoff. EAGAIN, EINTR and ECONNABORTED neither raise
      // it nor clear it.
      backoffMs = 0;
      // The owner is checked before the connection limit, so a foreign peer is refused even when
      // there is room.
      const auto owner = options_.peerOwner(fd);
      if (!owner || *owner != me) {
        Debug("connection refused: peer of another user");
        Abort(fd);
      } else if (static_cast<int>(conns.size()) >= options_.maxConnections) {
        Debug("connection refused: too many open connections");
        Abort(fd);
      } else {
        conns.push_back({fd, Clock::now() + std::chrono::milliseconds(options_.connectionTimeoutMs),
                         CommandLineFrameReader(token_)});
      }
    }
  }
  // Connections still open when the loop ends are reset, not read to the end.
  for (Connection& c : conns) Abort(c.fd);
}

}  // namespace tw::shell
