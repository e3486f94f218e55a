/*
 * Drives the curl-based POST and GET clients against the loopback recording server and against
 * real failure cases. Each test builds a client from a URL and two time limits, calls Run, then
 * reads GetResponse, GetLastCode and GetErrorText. The server's recorded request line, headers and
 * body show what actually went on the wire. A local TLS server started from the openssl tool
 * checks peer and host-name verification. A subclass that overrides BeforePerform shows how an
 * error text set earlier is combined with a transfer error.
 */
#include "app/core/net/CCurlHttpPost.h"
#include "app/core/net/CCurlHttpQuery.h"
#include "tests/app/core/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/process/CChildProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;

namespace {

TEST(HttpClient, PostSendsBodyAndDefaultHeaders) {
  LoopbackHttpServer server("reply body");
  CCurlHttpPost post(server.Url("/DoLoadLog.php"), 2000, 5000);
  post.body = "a=1&b=%26";
  // PrintToString renders the wide error text, so a failed assertion shows the library's message.
  ASSERT_TRUE(post.Run()) << testing::PrintToString(post.GetErrorText());
  EXPECT_EQ(post.GetResponse(), "reply body");
  EXPECT_TRUE(post.Succeeded());
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine, "POST /DoLoadLog.php HTTP/1.1");
  EXPECT_EQ(requests[0].body, "a=1&b=%26");
  // Header names are looked up in lower case because the server folds them. at() throws when the
  // client sent no such header, which fails the test.
  EXPECT_EQ(requests[0].headers.at("connection"), "keep-alive");
  EXPECT_EQ(requests[0].headers.at("cache-control"), "no-cache");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
}

TEST(HttpClient, EmptyPostBodyAndBodyCutAtNul) {
  LoopbackHttpServer server;
  CCurlHttpPost post(server.Url(), 0, 0);
  // No body is set for the first Run, so its content-length must read "0".
  ASSERT_TRUE(post.Run());
  // This is seven bytes with a NUL after "x=1". Only the three bytes before the NUL reach the
  // server, so the body is sent as a C string.
  post.body = std::string("x=1\0y=2", 7);
  ASSERT_TRUE(post.Run());
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].headers.at("content-length"), "0");
  EXPECT_EQ(requests[1].body, "x=1");
}

TEST(HttpClient, QueryKeepsEscapesAndEncodesBlanks) {
  LoopbackHttpServer server("img");
  CCurlHttpQuery get(server.Url("/a b/c%2Fd.png?q=x y&r=1"), 0, 0);
  ASSERT_TRUE(get.Run());
  EXPECT_EQ(get.GetResponse(), "img");
  ASSERT_EQ(server.Requests().size(), 1u);
  // Blanks in the path and query become %20, while the existing %2F escape stays as it is and is
  // not encoded again as %252F.
  EXPECT_EQ(server.Requests()[0].requestLine, "GET /a%20b/c%2Fd.png?q=x%20y&r=1 HTTP/1.1");
}

TEST(HttpClient, RunningTwiceStartsClean) {
  LoopbackHttpServer server("same");
  CCurlHttpQuery get(server.Url(), 0, 0);
  ASSERT_TRUE(get.Run());
  // A second Run on the same object must not append to the first response: the result is "same"
  // once, with no error text left over.
  ASSERT_TRUE(get.Run());
  EXPECT_EQ(get.GetResponse(), "same");
  EXPECT_TRUE(get.GetErrorText().empty());
}

TEST(HttpClient, RefusedConnectionReportsTheLibraryError) {
  // ClosedPort returns a port that was bound and released at once, so the connect is refused.
  CCurlHttpQuery get("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/", 2000, 5000);
  EXPECT_FALSE(get.Run());
  EXPECT_EQ(get.GetLastCode(), CURLE_COULDNT_CONNECT);
  // The error text is the library's own message for the failing code, widened.
  EXPECT_EQ(get.GetErrorText(), L"Couldn't connect to server");
  EXPECT_TRUE(get.GetResponse().empty());
}

TEST(HttpClient, ReplyBeyondTheMaximumFailsTheRequest) {
  LoopbackHttpServer server(std::string(70000, 'z'));
  CCurlHttpQuery get(server.Url(), 2000, 5000);
  // A 70000-byte reply against a 65536-byte limit aborts the transfer as a write error. No partial
  // body is kept.
  get.SetMaxResponseBytes(65536);
  EXPECT_FALSE(get.Run());
  EXPECT_EQ(get.GetLastCode(), CURLE_WRITE_ERROR);
  EXPECT_TRUE(get.GetResponse().empty());
  EXPECT_FALSE(get.Succeeded());
  get.SetMaxResponseBytes(70000);  // exactly the maximum is fine
  ASSERT_TRUE(get.Run());
  EXPECT_EQ(get.GetResponse().size(), 70000u);
}

// Makes one plain TCP connect to a loopback port and closes the socket again. It returns true once
// something accepts there, and the TLS test polls it until openssl is listening.
bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// A TLS server on 127.0.0.1 with a certificate of its own making: unknown to
// the system, so verification fails, until the test's certificate is given
// as the CA; a name the certificate does not carry still fails.
using HttpsClient = TempHome;
TEST_F(HttpsClient, VerifiesThePeerAndTheHostName) {
  const std::string cert = (root / "cert.pem").string(), key = (root / "key.pem").string();
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                  "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
                                  "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));
  // Gives openssl a port on which nothing listened a moment ago.
  const int port = LoopbackHttpServer::ClosedPort();
  tw::CChildProcess server;
  tw::CChildProcess::Options options;
  options.program = "/usr/bin/openssl";
  options.argv = {"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert", cert, "-key", key, "-www"};
  std::string error;
  ASSERT_TRUE(server.Start(options, &error)) << error;
  // Polls up to 500 times at 20 ms each, about 10 s, before the final check.
  for (int i = 0; i < 500 && !Accepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(Accepts(port));
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/";

  CCurlHttpQuery untrusted(url, 5000, 10000);
  // The self-made certificate is unknown to the system store, so verification fails before any
  // body is read.
  EXPECT_FALSE(untrusted.Run());
  EXPECT_EQ(untrusted.GetLastCode(), CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_TRUE(untrusted.GetResponse().empty());

  CCurlHttpQuery trusted(url, 5000, 10000);
  trusted.SetCaFile(cert);
  ASSERT_TRUE(trusted.Run()) << testing::PrintToString(trusted.GetErrorText());
  // With -www, s_server answers a GET with a status page that names itself, so finding "s_server"
  // shows the TLS request got through.
  EXPECT_NE(trusted.GetResponse().find("s_server"), std::string::npos);

  // The certificate carries only the IP as its name, so "localhost" fails the name check even when
  // the CA is trusted.
  CCurlHttpQuery otherName("https://localhost:" + std::to_string(port) + "/", 5000, 10000);
  otherName.SetCaFile(cert);
  EXPECT_FALSE(otherName.Run());
  EXPECT_EQ(otherName.GetLastCode(), CURLE_PEER_FAILED_VERIFICATION);
}

TEST(HttpClient, SlowServerHitsTheTotalTimeout) {
  LoopbackHttpServer server("late", std::chrono::milliseconds(5000));
  // The reply is delayed by 5000 ms, far beyond both limits given here.
  CCurlHttpQuery get(server.Url(), 1000, 300);
  EXPECT_FALSE(get.Run());
  EXPECT_EQ(get.GetLastCode(), CURLE_OPERATION_TIMEDOUT);
}

class HookedPost : public CCurlHttpPost {
 public:
  using CCurlHttpPost::CCurlHttpPost;
  // Sets an error text before the transfer and returns true so that Run goes on.
  bool BeforePerform() override {
    SetErrorText(L"hook said");
    return true;
  }
};

TEST(HttpClient, TransferErrorFollowsAnEarlierErrorText) {
  HookedPost post("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/", 2000, 5000);
  EXPECT_FALSE(post.Run());
  // The transfer error is appended after a CRLF to the earlier text instead of replacing it.
  EXPECT_EQ(post.GetErrorText(), L"hook said\r\nCouldn't connect to server");
}

TEST(HttpClient, OnlyWebProtocolsAreSpoken) {
  // The file scheme is refused, so nothing is read from the local file.
  CCurlHttpQuery get("file:///etc/passwd", 0, 0);
  EXPECT_FALSE(get.Run());
  EXPECT_TRUE(get.GetResponse().empty());
}

}  // namespace
