/*
 * Both ends of the command-line hand-over live here: the running instance writes its port and
 * token into shared memory, and a later instance reads them, connects over loopback, sends the
 * token and one frame, and waits for the receiver to close. The shared memory holds exactly 4 port
 * bytes followed by the token. Sending uses a non-blocking socket so that connecting, writing and
 * waiting can all be bounded by one deadline through WaitFor. HandOverToRunningInstance keeps
 * retrying this read-and-send sequence until the frame is taken, the holder dies or the wait runs
 * out.
 */
#include "app/shell/handover/CommandLineHandOver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/core/process/CSharedMemory.h"
#include "platform/base/UniqueFd.h"

using namespace tw::core;

namespace tw::shell {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on fd until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  while (true) {
    // The remaining time is recomputed on each pass, so an EINTR retry never extends the wait;
    // under 1 ms left truncates to 0 and counts as a time-out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    // Error and hang-up events also count as ready, so the caller must still check the socket's
    // own result.
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

}  // namespace

// 36 bytes: a host-order int32 port at offset 0, then the token at offset 4.
constexpr int kChannelBytes = 4 + static_cast<int>(kHandOverTokenBytes);

std::unique_ptr<CSharedMemory> PublishHandOverChannel(const HandOverChannel& channel) {
  // The layout has room for exactly kHandOverTokenBytes, so a token of any other length publishes
  // nothing.
  if (channel.token.size() != kHandOverTokenBytes) return nullptr;
  auto memory = std::make_unique<CSharedMemory>(kHandOverSharedMemoryName, kChannelBytes);
  std::string bytes(kChannelBytes, '\0');
  const std::int32_t port = channel.port;
  std::memcpy(bytes.data(), &port, sizeof port);
  std::memcpy(bytes.data() + 4, channel.token.data(), kHandOverTokenBytes);
  if (!memory->Create() || !memory->Write(bytes.data(), bytes.size())) return nullptr;
  return memory;
}

std::optional<HandOverChannel> ReadHandOverChannel() {
  CSharedMemory memory(kHandOverSharedMemoryName, kChannelBytes);
  std::string bytes(kChannelBytes, '\0');
  if (!memory.Open() || !memory.Read(bytes.data(), bytes.size())) return std::nullopt;
  std::int32_t port = 0;
  std::memcpy(&port, bytes.data(), sizeof port);
  // A port of 0 is memory whose owner has not written it yet.
  if (port < 1 || port > 65535) return std::nullopt;
  return HandOverChannel{static_cast<std::uint16_t>(port), bytes.substr(4)};
}

bool SendCommandLineFrame(const HandOverChannel& channel, const CommandLineElements& elements, int timeoutMs) {
  const auto frame = EncodeCommandLineFrame(elements);
  // Port 0 is refused before any socket is opened.
  if (!frame || channel.port == 0) return false;
  const std::string bytes = channel.token + *frame;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  tw::UniqueFd sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (sock.Get() < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(channel.port);
  if (::connect(sock.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // A non-blocking connect reports EINPROGRESS; writability then signals that it completed, and
    // SO_ERROR says whether it succeeded, for example a refusal when no one listens.
    if (errno != EINPROGRESS || !WaitFor(sock.Get(), POLLOUT, deadline)) return false;
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(sock.Get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return false;
  }
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
    const ssize_t n = ::send(sock.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(sock.Get(), POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  // Half-closing marks the end of the stream, which the receiver waits for before it decides.
  if (::shutdown(sock.Get(), SHUT_WR) != 0) return false;
  // The receiver closes once it has taken the frame; a reset means it refused.
  while (WaitFor(sock.Get(), POLLIN, deadline)) {
    char buf[64];
    const ssize_t n = ::recv(sock.Get(), buf, sizeof buf, 0);
    // Zero means an orderly close; any bytes the receiver sends are read and ignored.
    if (n == 0) return true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
  }
  return false;
}

HandOverResult HandOverToRunningInstance(const CommandLineElements& elements, int waitMs,
                                         const std::function<bool()>& holderLives) {
  // A negative wait is treated as zero, which still allows one attempt.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
  while (true) {
    if (auto channel = ReadHandOverChannel()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // Each attempt gets the remaining time clamped to 1000–5000 ms: with 300 ms left it still
      // gets 1000 ms, and with 20 s left it gets 5000. The last attempt may therefore run past the
      // deadline.
      if (SendCommandLineFrame(*channel, elements, static_cast<int>(std::clamp<long long>(left, 1000, 5000)))) {
        return HandOverResult::kDelivered;
      }
    }
    // The order is delivery first, then the holder check, then the deadline, so a dead holder is
    // reported even when time remains.
    if (!holderLives()) return HandOverResult::kHolderGone;
    if (Clock::now() >= deadline) return HandOverResult::kFailed;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace tw::shell
