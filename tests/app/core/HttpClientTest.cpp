/*
 * Exercises the libcurl POST and GET clients against a LoopbackHttpServer on the local machine,
 * which records each request it receives and answers with a fixed body, optionally after a delay.
 * Each test builds a client from a URL and two timeout values, calls Run, then checks the returned
 * flag, the response, the libcurl code and error text, and the requests the server recorded. The
 * cases cover default headers, empty and NUL-cut bodies, URL escaping, repeated runs, refused
 * connections, a response size cap, timeouts, a hook that sets error text before the transfer, and
 * a refused non-web scheme.
 */
#include "app/core/CCurlHttpPost.h"
#include "app/core/CCurlHttpQuery.h"
#include "tests/app/core/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpClient, PostSendsBodyAndDefaultHeaders) {
  LoopbackHttpServer server("reply body");
  CCurlHttpPost post(server.Url("/DoLoadLog.php"), 2000, 5000);
  // "%26" must arrive exactly as given, so the client does not escape the body again.
  post.body = "a=1&b=%26";
  ASSERT_TRUE(post.Run()) << testing::PrintToString(post.GetErrorText());
  EXPECT_EQ(post.GetResponse(), "reply body");
  EXPECT_TRUE(post.Succeeded());
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine, "POST /DoLoadLog.php HTTP/1.1");
  EXPECT_EQ(requests[0].body, "a=1&b=%26");
  // The server stores header names in lower case, so these lookups do not depend on how the client
  // spells them.
  EXPECT_EQ(requests[0].headers.at("connection"), "keep-alive");
  EXPECT_EQ(requests[0].headers.at("cache-control"), "no-cache");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
}

TEST(HttpClient, EmptyPostBodyAndBodyCutAtNul) {
  LoopbackHttpServer server;
  // Timeouts of 0 still allow a normal exchange with no body set.
  CCurlHttpPost post(server.Url(), 0, 0);
  ASSERT_TRUE(post.Run());
  // The string holds a NUL after "x=1"; the server records only "x=1", so the body is sent up to
  // its first NUL.
  post.body = std::string("x=1\0y=2", 7);
  ASSERT_TRUE(post.Run());
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // A request with no body set still carries an explicit content-length of 0.
  EXPECT_EQ(requests[0].headers.at("content-length"), "0");
  EXPECT_EQ(requests[1].body, "x=1");
}

TEST(HttpClient, QueryKeepsEscapesAndEncodesBlanks) {
  LoopbackHttpServer server("img");
  // Blanks in the path and query become %20, while the existing %2F stays as written and is not
  // turned into a slash.
  CCurlHttpQuery get(server.Url("/a b/c%2Fd.png?q=x y&r=1"), 0, 0);
  ASSERT_TRUE(get.Run());
  EXPECT_EQ(get.GetResponse(), "img");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].requestLine, "GET /a%20b/c%2Fd.png?q=x%20y&r=1 HTTP/1.1");
}

TEST(HttpClient, RunningTwiceStartsClean) {
  LoopbackHttpServer server("same");
  CCurlHttpQuery get(server.Url(), 0, 0);
  ASSERT_TRUE(get.Run());
  // A second Run on the same object yields the body once, not appended twice, and leaves no
  // earlier error text.
  ASSERT_TRUE(get.Run());
  EXPECT_EQ(get.GetResponse(), "same");
  EXPECT_TRUE(get.GetErrorText().empty());
}

TEST(HttpClient, RefusedConnectionReportsTheLibraryError) {
  // Nothing listens on ClosedPort, so the connection fails with CURLE_COULDNT_CONNECT and the
  // error text is libcurl's message as a wide string.
  CCurlHttpQuery get("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/", 2000, 5000);
  EXPECT_FALSE(get.Run());
  EXPECT_EQ(get.GetLastCode(), CURLE_COULDNT_CONNECT);
  EXPECT_EQ(get.GetErrorText(), L"Couldn't connect to server");
  EXPECT_TRUE(get.GetResponse().empty());
}

TEST(HttpClient, ReplyBeyondTheMaximumFailsTheRequest) {
  LoopbackHttpServer server(std::string(70000, 'z'));
  CCurlHttpQuery get(server.Url(), 2000, 5000);
  // 70000 bytes exceed the 65536-byte cap, so the transfer aborts with CURLE_WRITE_ERROR and no
  // partial body is kept.
  get.SetMaxResponseBytes(65536);
  EXPECT_FALSE(get.Run());
  EXPECT_EQ(get.GetLastCode(), CURLE_WRITE_ERROR);
  EXPECT_TRUE(get.GetResponse().empty());
  EXPECT_FALSE(get.Succeeded());
  get.SetMaxResponseBytes(70000);  // exactly the maximum is fine
  ASSERT_TRUE(get.Run());
  EXPECT_EQ(get.GetResponse().size(), 70000u);
}

TEST(HttpClient, SlowServerHitsTheTotalTimeout) {
  LoopbackHttpServer server("late", std::chrono::milliseconds(5000));
  // The server waits 5000 ms before replying, longer than the client allows, so libcurl reports
  // CURLE_OPERATION_TIMEDOUT.
  CCurlHttpQuery get(server.Url(), 1000, 300);
  EXPECT_FALSE(get.Run());
  EXPECT_EQ(get.GetLastCode(), CURLE_OPERATION_TIMEDOUT);
}

// BeforePerform sets error text and returns true, which lets the transfer go on; the later connect
// error is then appended after a CRLF instead of replacing the hook's text.
class HookedPost : public CCurlHttpPost {
 public:
  using CCurlHttpPost::CCurlHttpPost;
  bool BeforePerform() override {
    SetErrorText(L"hook said");
    return true;
  }
};

TEST(HttpClient, TransferErrorFollowsAnEarlierErrorText) {
  HookedPost post("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/", 2000, 5000);
  EXPECT_FALSE(post.Run());
  EXPECT_EQ(post.GetErrorText(), L"hook said\r\nCouldn't connect to server");
}

TEST(HttpClient, OnlyWebProtocolsAreSpoken) {
  // A file: URL is refused, so nothing is read from the local disk and the response stays empty.
  CCurlHttpQuery get("file:///etc/passwd", 0, 0);
  EXPECT_FALSE(get.Run());
  EXPECT_TRUE(get.GetResponse().empty());
}

}  // namespace
