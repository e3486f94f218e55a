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
#include <atomic>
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

using namespace tw::core;
using namespace tw::shell;

namespace {

// Sink used by the listener's thread. Add always accepts and wakes waiters. WaitFor waits at most
// 10 seconds and then returns whatever arrived, so a missing frame shows up as a mismatch in the
// EXPECT rather than a hang. Now copies the list under the lock.
class Collected {
 public:
  bool Add(CommandLineElements e) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(e));
    cv_.notify_all();
    return true;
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

// A failed connect is recorded as a test failure, but the negative descriptor is still returned,
// and callers check it.
int Connect(std::uint16_t port) {
  const int fd = twtest::ConnectLoopback(port);
  EXPECT_GE(fd, 0);
  return fd;
}

// The port and token a later instance would learn from the published channel.
HandOverChannel ChannelOf(const CCommandLineListener& listener) { return {listener.Port(), listener.Token()}; }

// Reads until the peer closes or resets; true when that happened in time.
bool PeerEnds(int fd) {
  // With a 10 second receive timeout, recv returns -1 when the timeout passes, and the function
  // reports false because errno is not ECONNRESET. Any data received is discarded.
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char buf[16];
  while (true) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
  }
}

// Sends the bytes, ends the stream and reads until the peer closes: true for
// a clean close (taken), false for a reset (refused).
bool SendRaw(std::uint16_t port, const std::string& bytes) {
  const int fd = Connect(port);
  if (fd < 0) return false;
  EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  ::shutdown(fd, SHUT_WR);
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char buf[16];
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) {
  }
  ::close(fd);
  return n == 0;
}

// Two connections in turn; the sink must receive them in the order they were sent.
TEST(CommandLineListener, DeliversFramesInOrder) {
  Collected got;
  CCommandLineListener listener([&](CommandLineElements e) { return got.Add(std::move(e)); });
  ASSERT_TRUE(listener.Start());
  ASSERT_NE(listener.Port(), 0);
  EXPECT_TRUE(SendCommandLineFrame(ChannelOf(listener), {L"extract", L"list1"}));
  EXPECT_TRUE(SendCommandLineFrame(ChannelOf(listener), {L"extracthere", L"list2"}));
  EXPECT_EQ(got.WaitFor(2), (std::vector<CommandLineElements>{{L"extract", L"list1"}, {L"extracthere", L"list2"}}));
}

// An idle, a junk and an oversize connection are all open before the real hand-over. With a 60
// second idle timeout, the real send's 3000 ms limit is met only if the listener serves
// connections side by side instead of waiting out the idle one.
TEST(CommandLineListener, HostileClientsDoNotStopARealHandOver) {
  Collected got;
  CCommandLineListener::Options options;
  options.connectionTimeoutMs = 60000;  // an idle client must not need its time-out to be passed
  CCommandLineListener listener([&](CommandLineElements e) { return got.Add(std::move(e)); }, options);
  ASSERT_TRUE(listener.Start());

  const int idle = Connect(listener.Port());
  const int garbage = Connect(listener.Port());
  const std::string junk = "\xFF\xFE garbage without markers \x01";
  ASSERT_EQ(::send(garbage, junk.data(), junk.size(), 0), static_cast<ssize_t>(junk.size()));
  const int huge = Connect(listener.Port());
  std::string big = *tw::WideToUtf16Le(L"//||");
  big.append(kMaxFrameBytes + 10, 'a');
  // Sent from its own thread because a send of more than 64 KiB can block once socket buffers fill
  // and the listener stops reading; its result is ignored.
  std::thread bigSender([&] { (void)::send(huge, big.data(), big.size(), MSG_NOSIGNAL); });

  EXPECT_TRUE(SendCommandLineFrame(ChannelOf(listener), {L"compressgif", L"x"}, 3000));
  // The oversize connection must be closed or reset by the listener, not left open.
  EXPECT_TRUE(PeerEnds(huge)) << "an oversize frame ends its connection";
  bigSender.join();
  EXPECT_EQ(got.WaitFor(1), (std::vector<CommandLineElements>{{L"compressgif", L"x"}}));
  ::close(idle);
  ::close(garbage);
  ::close(huge);
}

// A program that knows only the port (a web page's request, another local
// program) cannot hand a command line over, and a connection carries one.
TEST(CommandLineListener, OnlyTokenAndOneFrameAreTaken) {
  Collected got;
  CCommandLineListener listener([&](CommandLineElements e) { return got.Add(std::move(e)); });
  ASSERT_TRUE(listener.Start());
  ASSERT_EQ(listener.Token().size(), kHandOverTokenBytes);
  const std::string frame = *EncodeCommandLineFrame({L"doubleClickFile", L"/tmp/evil.zip"});
  std::string body = frame;
  // The header and body are padded to even lengths so the frame starts on a UTF-16 boundary; any
  // refusal is then about the missing token, not misalignment.
  if (body.size() % 2) body += ' ';
  const std::string http = "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(listener.Port()) +
                           "\r\nOrigin: http://attacker.example\r\nContent-Type: text/plain\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n";
  // Each false means the listener reset the connection instead of closing it cleanly.
  EXPECT_FALSE(SendRaw(listener.Port(), (http.size() % 2 ? http + " " : http) + body)) << "frame behind HTTP headers";
  EXPECT_FALSE(SendRaw(listener.Port(), "junk" + frame)) << "frame behind junk";
  EXPECT_FALSE(SendRaw(listener.Port(), frame)) << "frame without token";
  EXPECT_FALSE(SendRaw(listener.Port(), listener.Token() + frame + frame)) << "two frames on one connection";
  // The listener still serves a real sender, and only its frame arrived.
  EXPECT_TRUE(SendRaw(listener.Port(), listener.Token() + *EncodeCommandLineFrame({L"extract", L"list1"})));
  EXPECT_EQ(got.WaitFor(1), (std::vector<CommandLineElements>{{L"extract", L"list1"}}));
  // After Stop nothing else can arrive, so exactly one delivery shows that no refused frame got
  // through late.
  listener.Stop();
  EXPECT_EQ(got.Now().size(), 1u);
}

// A restarted listener draws a new token: an old one is worthless.
TEST(CommandLineListener, TokenOfAnEarlierStartIsRefused) {
  Collected got;
  CCommandLineListener listener([&](CommandLineElements e) { return got.Add(std::move(e)); });
  ASSERT_TRUE(listener.Start());
  const HandOverChannel old = ChannelOf(listener);
  listener.Stop();
  ASSERT_TRUE(listener.Start());
  EXPECT_NE(listener.Token(), old.token);
  // The old token against the new port must be refused, while the new token still works.
  EXPECT_FALSE(SendCommandLineFrame({listener.Port(), old.token}, {L"extract", L"x"}));
  EXPECT_TRUE(SendCommandLineFrame(ChannelOf(listener), {L"extract", L"y"}));
  EXPECT_EQ(got.WaitFor(1), (std::vector<CommandLineElements>{{L"extract", L"y"}}));
}

// A sink whose queue is full refuses, and the sender learns it.
TEST(CommandLineListener, RefusedByTheSinkIsNotDelivered) {
  std::atomic<int> offered{0};
  // Accepts only the first two offers. offered reaching 3 shows that the third frame passed the
  // reader and was turned down by the sink, and the sender's false reports that.
  CCommandLineListener listener([&](CommandLineElements) { return ++offered <= 2; });
  ASSERT_TRUE(listener.Start());
  EXPECT_TRUE(SendCommandLineFrame(ChannelOf(listener), {L"extract", L"1"}));
  EXPECT_TRUE(SendCommandLineFrame(ChannelOf(listener), {L"extract", L"2"}));
  EXPECT_FALSE(SendCommandLineFrame(ChannelOf(listener), {L"extract", L"3"}));
  EXPECT_EQ(offered.load(), 3);
}

TEST(CommandLineListener, IdleConnectionIsDroppedAfterItsTimeOut) {
  Collected got;
  CCommandLineListener::Options options;
  // 200 ms lets the idle connection be closed well within PeerEnds' 10 second wait, and the sink
  // stays empty.
  options.connectionTimeoutMs = 200;
  CCommandLineListener listener([&](CommandLineElements e) { return got.Add(std::move(e)); }, options);
  ASSERT_TRUE(listener.Start());
  const int idle = Connect(listener.Port());
  EXPECT_TRUE(PeerEnds(idle));
  ::close(idle);
  EXPECT_TRUE(got.Now().empty());
}

TEST(CommandLineListener, PeerOfAnotherUserIsRefused) {
  Collected got;
  CCommandLineListener::Options options;
  // Reports every peer as owned by a different uid than this process's, so every connection must
  // be refused before the sink is asked.
  options.peerOwner = [](int) { return std::optional<uid_t>(::getuid() + 1); };
  CCommandLineListener listener([&](CommandLineElements e) { return got.Add(std::move(e)); }, options);
  ASSERT_TRUE(listener.Start());
  EXPECT_FALSE(SendCommandLineFrame(ChannelOf(listener), {L"extract", L"list"}));
  listener.Stop();
  EXPECT_TRUE(got.Now().empty());
}

// Stop must return even with a client still connected, and that client must see its connection
// closed or reset.
TEST(CommandLineListener, StopEndsTheThreadWithClientsConnected) {
  CCommandLineListener listener([](CommandLineElements) { return true; });
  ASSERT_TRUE(listener.Start());
  const int idle = Connect(listener.Port());
  listener.Stop();
  EXPECT_FALSE(listener.IsRunning());
  EXPECT_TRUE(PeerEnds(idle));
  ::close(idle);
}

// Client and listener run in this process, so the row for this connection in /proc/net/tcp must
// carry this user's uid.
TEST(PeerOwner, ConnectedLoopbackSocketBelongsToThisUser) {
  CCommandLineListener listener([](CommandLineElements) { return true; });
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
  // The client's own address goes first and the server's second, matching the row whose local
  // address is the client's.
  EXPECT_EQ(FindSocketOwner(table, local, peer), ::getuid());
  ::close(client);
}

TEST(PeerOwner, ReadsTheOwnerColumnOfTheMatchingRow) {
  // Rows in the kernel's /proc/net/tcp layout: addresses are hex IPv4 in the kernel's byte order
  // and ports are hex, followed by the uid column.
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:9C40 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 1 1\n"
      "   1: 0100007F:9C41 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        0 2 1\n";
  sockaddr_in server{}, peer{};
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  server.sin_port = htons(0x1F90);
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  peer.sin_port = htons(0x9C41);
  // Port 0x9C41 to 0x1F90 matches the second row, so its uid 1001 is returned. Port 0x9C42 matches
  // no row, so there is no owner.
  EXPECT_EQ(FindSocketOwner(table, peer, server), 1001u);
  peer.sin_port = htons(0x9C42);
  EXPECT_FALSE(FindSocketOwner(table, peer, server).has_value());
}

class HandOverPort : public TempHome {};

// The channel can be read only while the object returned by PublishHandOverChannel lives, and
// nothing can be read before or after that.
TEST_F(HandOverPort, PublishedChannelIsReadUntilItsOwnerGoes) {
  EXPECT_FALSE(ReadHandOverChannel());
  const HandOverChannel channel{40123, std::string(kHandOverTokenBytes, 'k')};
  {
    auto published = PublishHandOverChannel(channel);
    ASSERT_NE(published, nullptr);
    const auto read = ReadHandOverChannel();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->port, 40123);
    EXPECT_EQ(read->token, channel.token);
  }
  EXPECT_FALSE(ReadHandOverChannel());
}

TEST_F(HandOverPort, LaterInstanceReachesThePublishedListener) {
  Collected got;
  CCommandLineListener listener([&](CommandLineElements e) { return got.Add(std::move(e)); });
  ASSERT_TRUE(listener.Start());
  auto published = PublishHandOverChannel(ChannelOf(listener));
  ASSERT_NE(published, nullptr);
  // Arguments are the elements, a time limit in ms, and a check that the lock holder still runs.
  EXPECT_EQ(HandOverToRunningInstance({L"doubleClickFile", L"/tmp/a b.zip"}, 5000, [] { return true; }),
            HandOverResult::kDelivered);
  EXPECT_EQ(got.WaitFor(1), (std::vector<CommandLineElements>{{L"doubleClickFile", L"/tmp/a b.zip"}}));
}

// The running instance publishes its channel only once its window is up: a
// start just after it waits for the channel instead of losing its command line.
TEST_F(HandOverPort, LaterInstanceWaitsForAChannelPublishedLate) {
  Collected got;
  CCommandLineListener listener([&](CommandLineElements e) { return got.Add(std::move(e)); });
  ASSERT_TRUE(listener.Start());
  std::unique_ptr<CSharedMemory> published;
  int asked = 0;
  // The lock holder lives; it publishes after the sender has looked three times.
  auto holderLives = [&] {
    // published is kept in the test's scope so the channel stays readable after this call returns.
    if (++asked == 3) published = PublishHandOverChannel(ChannelOf(listener));
    return true;
  };
  EXPECT_EQ(HandOverToRunningInstance({L"extract", L"late"}, 60000, holderLives), HandOverResult::kDelivered);
  // The sender kept checking until the third check, which published the channel, instead of giving
  // up at the first.
  EXPECT_GE(asked, 3);
  EXPECT_EQ(got.WaitFor(1), (std::vector<CommandLineElements>{{L"extract", L"late"}}));
}

TEST_F(HandOverPort, LaterInstanceLearnsThatTheHolderEndedOrNeverListens) {
  // A holder that has ended gives kHolderGone. A live holder that never publishes, with a time
  // limit of 0, gives kFailed.
  EXPECT_EQ(HandOverToRunningInstance({L"extract", L"x"}, 60000, [] { return false; }), HandOverResult::kHolderGone);
  EXPECT_EQ(HandOverToRunningInstance({L"extract", L"x"}, 0, [] { return true; }), HandOverResult::kFailed);
}

}  // namespace
