// The hand-over over real loopback sockets: a later instance's frame reaches
// the sink, hostile clients are dropped without stopping the listener, and
// the port travels through the named shared memory.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/core/process/CSharedMemory.h"
#include "app/shell/handover/CCommandLineListener.h"
#include "app/shell/handover/CommandLineHandOver.h"
#include "app/shell/handover/PeerOwner.h"
#include "platform/base/TextCodec.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestSockets.h"

namespace {

class Collected {
 public:
  void Add(CommandLineElements e) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(e));
    cv_.notify_all();
  }
  std::vector<CommandLineElements> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return lines_.size() >= count; });
    return lines_;
  }
  std::vector<CommandLineElements> Now() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<CommandLineElements> lines_;
};

int Connect(std::uint16_t port) {
  const int fd = twtest::ConnectLoopback(port);
  EXPECT_GE(fd, 0);
  return fd;
}

// Reads until the peer closes or resets; true when that happened in time.
bool PeerEnds(int fd) {
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char buf[16];
  while (true) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
  }
}

TEST(CommandLineListener, DeliversFramesInOrder) {
  Collected got;
  CCommandLineListener listener([&](CommandLineElements e) { got.Add(std::move(e)); });
  ASSERT_TRUE(listener.Start());
  ASSERT_NE(listener.Port(), 0);
  EXPECT_TRUE(SendCommandLineFrame(listener.Port(), {L"extract", L"list1"}));
  EXPECT_TRUE(SendCommandLineFrame(listener.Port(), {L"extracthere", L"list2"}));
  EXPECT_EQ(got.WaitFor(2), (std::vector<CommandLineElements>{{L"extract", L"list1"}, {L"extracthere", L"list2"}}));
}

TEST(CommandLineListener, HostileClientsDoNotStopARealHandOver) {
  Collected got;
  CCommandLineListener::Options options;
  options.connectionTimeoutMs = 60000;  // an idle client must not need its time-out to be passed
  CCommandLineListener listener([&](CommandLineElements e) { got.Add(std::move(e)); }, options);
  ASSERT_TRUE(listener.Start());

  const int idle = Connect(listener.Port());
  const int garbage = Connect(listener.Port());
  const std::string junk = "\xFF\xFE garbage without markers \x01";
  ASSERT_EQ(::send(garbage, junk.data(), junk.size(), 0), static_cast<ssize_t>(junk.size()));
  const int huge = Connect(listener.Port());
  std::string big = *tw::WideToUtf16Le(L"//||");
  big.append(kMaxFrameBytes + 10, 'a');
  std::thread bigSender([&] { (void)::send(huge, big.data(), big.size(), MSG_NOSIGNAL); });

  EXPECT_TRUE(SendCommandLineFrame(listener.Port(), {L"compressgif", L"x"}, 3000));
  EXPECT_TRUE(PeerEnds(huge)) << "an oversize frame ends its connection";
  bigSender.join();
  EXPECT_EQ(got.WaitFor(1), (std::vector<CommandLineElements>{{L"compressgif", L"x"}}));
  ::close(idle);
  ::close(garbage);
  ::close(huge);
}

TEST(CommandLineListener, IdleConnectionIsDroppedAfterItsTimeOut) {
  Collected got;
  CCommandLineListener::Options options;
  options.connectionTimeoutMs = 200;
  CCommandLineListener listener([&](CommandLineElements e) { got.Add(std::move(e)); }, options);
  ASSERT_TRUE(listener.Start());
  const int idle = Connect(listener.Port());
  EXPECT_TRUE(PeerEnds(idle));
  ::close(idle);
  EXPECT_TRUE(got.Now().empty());
}

TEST(CommandLineListener, PeerOfAnotherUserIsRefused) {
  Collected got;
  CCommandLineListener::Options options;
  options.peerOwner = [](int) { return std::optional<uid_t>(::getuid() + 1); };
  CCommandLineListener listener([&](CommandLineElements e) { got.Add(std::move(e)); }, options);
  ASSERT_TRUE(listener.Start());
  EXPECT_FALSE(SendCommandLineFrame(listener.Port(), {L"extract", L"list"}));
  listener.Stop();
  EXPECT_TRUE(got.Now().empty());
}

TEST(CommandLineListener, StopEndsTheThreadWithClientsConnected) {
  CCommandLineListener listener([](CommandLineElements) {});
  ASSERT_TRUE(listener.Start());
  const int idle = Connect(listener.Port());
  listener.Stop();
  EXPECT_FALSE(listener.IsRunning());
  EXPECT_TRUE(PeerEnds(idle));
  ::close(idle);
}

TEST(PeerOwner, ConnectedLoopbackSocketBelongsToThisUser) {
  CCommandLineListener listener([](CommandLineElements) {});
  ASSERT_TRUE(listener.Start());
  const int client = Connect(listener.Port());
  sockaddr_in local{}, peer{};
  socklen_t a = sizeof local, b = sizeof peer;
  ASSERT_EQ(::getsockname(client, reinterpret_cast<sockaddr*>(&local), &a), 0);
  ASSERT_EQ(::getpeername(client, reinterpret_cast<sockaddr*>(&peer), &b), 0);
  // From the server's side the client's address is the peer.
  std::string table;
  {
    std::ifstream in("/proc/net/tcp");
    table.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(FindSocketOwner(table, local, peer), ::getuid());
  ::close(client);
}

TEST(PeerOwner, ReadsTheOwnerColumnOfTheMatchingRow) {
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:9C40 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 1 1\n"
      "   1: 0100007F:9C41 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        0 2 1\n";
  sockaddr_in server{}, peer{};
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  server.sin_port = htons(0x1F90);
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  peer.sin_port = htons(0x9C41);
  EXPECT_EQ(FindSocketOwner(table, peer, server), 1001u);
  peer.sin_port = htons(0x9C42);
  EXPECT_FALSE(FindSocketOwner(table, peer, server).has_value());
}

class HandOverPort : public TempHome {};

TEST_F(HandOverPort, PublishedPortIsReadUntilItsOwnerGoes) {
  EXPECT_EQ(ReadHandOverPort(), 0);
  EXPECT_FALSE(SendCommandLineToRunningInstance({L"extract", L"x"}));
  {
    auto published = PublishHandOverPort(40123);
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(ReadHandOverPort(), 40123);
  }
  EXPECT_EQ(ReadHandOverPort(), 0);
}

TEST_F(HandOverPort, LaterInstanceReachesThePublishedListener) {
  Collected got;
  CCommandLineListener listener([&](CommandLineElements e) { got.Add(std::move(e)); });
  ASSERT_TRUE(listener.Start());
  auto published = PublishHandOverPort(listener.Port());
  ASSERT_NE(published, nullptr);
  EXPECT_TRUE(SendCommandLineToRunningInstance({L"doubleClickFile", L"/tmp/a b.zip"}));
  EXPECT_EQ(got.WaitFor(1), (std::vector<CommandLineElements>{{L"doubleClickFile", L"/tmp/a b.zip"}}));
}

}  // namespace
