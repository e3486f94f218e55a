#include "app/shell/handover/CommandLineHandOver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "app/core/process/CSharedMemory.h"

namespace {

using Clock = std::chrono::steady_clock;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Waits for `events` on fd until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

}  // namespace

std::unique_ptr<CSharedMemory> PublishHandOverPort(std::uint16_t port) {
  auto memory = std::make_unique<CSharedMemory>(kHandOverSharedMemoryName, 4);
  const std::int32_t value = port;
  if (!memory->Create() || !memory->Write(&value, sizeof value)) return nullptr;
  return memory;
}

std::uint16_t ReadHandOverPort() {
  CSharedMemory memory(kHandOverSharedMemoryName, 4);
  std::int32_t value = 0;
  if (!memory.Open() || !memory.Read(&value, sizeof value)) return 0;
  return (value >= 1 && value <= 65535) ? static_cast<std::uint16_t>(value) : 0;
}

bool SendCommandLineFrame(std::uint16_t port, const CommandLineElements& elements, int timeoutMs) {
  const auto frame = EncodeCommandLineFrame(elements);
  if (!frame || port == 0) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  Fd sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (sock.get() < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS || !WaitFor(sock.get(), POLLOUT, deadline)) return false;
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(sock.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return false;
  }
  std::size_t sent = 0;
  while (sent < frame->size()) {
    const ssize_t n = ::send(sock.get(), frame->data() + sent, frame->size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(sock.get(), POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  if (::shutdown(sock.get(), SHUT_WR) != 0) return false;
  // The receiver closes once it has read everything; a reset means it refused.
  while (WaitFor(sock.get(), POLLIN, deadline)) {
    char buf[64];
    const ssize_t n = ::recv(sock.get(), buf, sizeof buf, 0);
    if (n == 0) return true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
  }
  return false;
}

bool SendCommandLineToRunningInstance(const CommandLineElements& elements) {
  const std::uint16_t port = ReadHandOverPort();
  return port != 0 && SendCommandLineFrame(port, elements);
}
