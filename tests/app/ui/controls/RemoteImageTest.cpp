/*
 * Tests the image control that loads a picture from a web or file address, and the request it
 * uses. The fixture's Load sets the url attribute and pumps until the control stops loading. It
 * then runs pending messages so the loaded message reaches the host handler. That handler counts
 * the message in loaded_ before passing it to SImageWndEx. Tests check the shown picture, the
 * number of announcements and the requests made to the loopback server.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/image/RemoteImageRequest.h"
#include "app/ui/controls/image/SImageWndEx.h"
#include "tests/app/core/net/LoopbackHttpServer.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::ui {
namespace {

class RemoteImage : public test::ControlsFixture {
 protected:
  // The default gives one attempt per load. In the not-found test, url_retries 2 makes two
  // requests.
  SImageWndEx& Make(const std::string& attrs = "url_retries=\"1\"") {
    Host("<imgex name=\"img\" pos=\"0,0\" size=\"40px,40px\" " + attrs + "/>");
    // The handler sees every host message. It counts only UM_REMOTE_IMAGE_LOADED and leaves the
    // handling to HandleLoadedMessage.
    host_->handler = [this](UINT msg, WPARAM w, LPARAM l, LRESULT&) {
      if (msg == UM_REMOTE_IMAGE_LOADED) ++loaded_;
      return SImageWndEx::HandleLoadedMessage(msg, w, l);
    };
    return *host_->FindChildByName2<SImageWndEx>(L"img");
  }
  // Starts a load and serves messages until it has ended.
  void Load(SImageWndEx& img, const std::string& url) {
    img.SetAttribute(L"url", ui::Widen(url));
    // An ASSERT inside a void helper returns from Load only, and the calling test goes on.
    ASSERT_TRUE(test::PumpUntil([&] { return !img.IsLoading(); }));
    // The loaded message is posted, so pumping is needed before loaded_ and the holder reflect the
    // result.
    tw::PumpPendingMessages();
  }
  int loaded_ = 0;
};

TEST_F(RemoteImage, GoodPictureIsShownAndAnnounced) {
  // The server answers every request with an 8 by 6 opaque red PNG.
  LoopbackHttpServer server(test::PngBytes(8, 6, 1, 0, 0));
  auto& img = Make();
  Load(img, server.Url("/logo.png"));
  ui::ImagePtr picture = img.GetHolder()->Get();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->GetSize(), (ui::Size{8, 6}));
  EXPECT_EQ(loaded_, 1);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(RemoteImage, NotFoundIsAFailureTriedAsOftenAsAsked) {
  LoopbackHttpServer server(test::PngBytes(8, 6, 1, 0, 0));
  // Every attempt gets a 404, so with url_retries 2 there are two requests, no picture and no
  // announcement.
  server.SetStatus("404 Not Found");
  auto& img = Make("url_retries=\"2\"");
  Load(img, server.Url("/missing.png"));
  EXPECT_FALSE(img.GetHolder()->Get());  // the skin alone shows
  EXPECT_EQ(loaded_, 0);
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(RemoteImage, BodyOverTheCapIsDropped) {
  std::string big = test::PngBytes(8, 6, 1, 0, 0);
  // Zero padding past kMaxBytes keeps the PNG header but makes the body too large.
  big.resize(CASyncBitmap::kMaxBytes + 1024, '\0');
  LoopbackHttpServer server(big);
  std::atomic<int> cancel{0};
  // The request runs directly on the test thread, with a cancel flag that is never set.
  RemoteImageRequest request(server.Url("/big.png"), 0, 0, cancel);
  EXPECT_FALSE(request.Run());
  EXPECT_TRUE(request.Oversize());
  auto& img = Make();
  // The control, given the same over-cap body, shows nothing and announces nothing.
  Load(img, server.Url("/big.png"));
  EXPECT_FALSE(img.GetHolder()->Get());
  EXPECT_EQ(loaded_, 0);
}

TEST_F(RemoteImage, RedirectsAreFollowedAFewTimes) {
  LoopbackHttpServer server(test::PngBytes(8, 6, 1, 0, 0));
  // Every answer is a 302 back to /again, so the redirects never end and the request gives up.
  server.SetStatus("302 Found", "Location: " + server.Url("/again") + "\r\n");
  std::atomic<int> cancel{0};
  RemoteImageRequest request(server.Url("/start"), 0, 0, cancel);
  EXPECT_FALSE(request.Run());
  EXPECT_EQ(server.Requests().size(), 4u);  // the first and three redirects
}

TEST_F(RemoteImage, OnlyWebAndFileAddressesLoad) {
  LoopbackHttpServer server(test::PngBytes(8, 6, 1, 0, 0));
  auto& img = Make();
  std::string ftp = server.Url("/x.png");
  // Replacing "http" by "ftp" leaves an address with an unsupported scheme. The load ends without
  // contacting the server.
  ftp.replace(0, 4, "ftp");
  Load(img, ftp);
  EXPECT_FALSE(img.GetHolder()->Get());
  EXPECT_TRUE(server.Requests().empty());
  // The scheme check ignores case.
  EXPECT_TRUE(RemoteImageRequest::IsWebAddress("HTTPS://example.org/"));
}

TEST_F(RemoteImage, SlowServerIsCancelledByDestroyingTheControl) {
  // The server is slow enough that the load is still running when the control is destroyed.
  LoopbackHttpServer server(test::PngBytes(8, 6, 1, 0, 0), std::chrono::minutes(10));
  // Three retries and a receive limit of the largest 32-bit signed value mean that only
  // cancellation can end this load early.
  auto& img = Make("url_retries=\"3\" url_torecv=\"0x7FFFFFFF\"");
  img.SetAttribute(L"url", ui::Widen(server.Url("/slow.png")));
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(20)));
  // Destroying the window's tree destroys the control, which cancels the
  // transfer and joins its worker; it would hang here otherwise.
  host_.reset();
  EXPECT_EQ(server.Requests().size(), 1u);  // no further attempt after the cancel
  EXPECT_EQ(loaded_, 0);
}

TEST_F(RemoteImage, LocalFilesLoadAndFifosDoNotBlock) {
  ui::test::TempDir dir;
  std::string png = dir.Path() + "/pic.png";
  std::ofstream(png, std::ios::binary) << test::PngBytes(5, 5, 0, 1, 0);
  std::string fifo = dir.Path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto& img = Make();
  Load(img, "FILE://" + fifo);  // refused at once, nothing read
  EXPECT_FALSE(img.GetHolder()->Get());
  Load(img, "file://" + png);
  ASSERT_TRUE(img.GetHolder()->Get());
  EXPECT_EQ(img.GetHolder()->Get()->Width(), 5);
  Load(img, "");  // an empty address: the skin alone
  EXPECT_FALSE(img.GetHolder()->Get());
}

TEST_F(RemoteImage, CircleShapeLeavesTheCornersTransparent) {
  ui::test::TempDir dir;
  std::string png = dir.Path() + "/sq.png";
  std::ofstream(png, std::ios::binary) << test::PngBytes(40, 40, 0, 0, 1);
  // Lower-case "circle" and "high" are accepted, while "Circle" and "best" are refused on the next
  // lines.
  auto& img = Make("shape=\"circle\" wndShapeChange=\"1\" filter=\"high\"");
  EXPECT_EQ(img.SetAttribute(L"shape", L"Circle"), ui::AttrResult::Refused);
  EXPECT_EQ(img.SetAttribute(L"filter", L"best"), ui::AttrResult::Refused);
  Load(img, "file://" + png);
  ui::ImagePtr picture = img.GetHolder()->Get();
  ASSERT_TRUE(picture);
  cairo_surface_t* s = picture->Surface();
  auto alpha = [&](int x, int y) {
    auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    // ARGB32 pixels are 32-bit words with alpha in the top byte. The corners lie outside the
    // circle and read 0, and the centre reads 255.
    return reinterpret_cast<std::uint32_t*>(row)[x] >> 24;
  };
  EXPECT_EQ(alpha(0, 0), 0u);
  EXPECT_EQ(alpha(39, 39), 0u);
  EXPECT_EQ(alpha(20, 20), 255u);
  auto* native = dynamic_cast<ui::OffscreenWindow*>(host_->NativeWindow());
  // Painting the window with the shaped picture has to produce a snapshot.
  ASSERT_TRUE(native && native->Snapshot());
}

TEST_F(RemoteImage, SameAddressLoadsAgainUnlessChangeLoad) {
  ui::test::TempDir dir;
  std::string png = dir.Path() + "/a.png";
  std::ofstream(png, std::ios::binary) << test::PngBytes(5, 5, 0, 1, 0);
  auto& img = Make();
  Load(img, "file://" + png);
  Load(img, "file://" + png);
  // Without url_changeLoad, the same address loaded again starts a second load.
  EXPECT_EQ(img.GetLoadsStarted(), 2);
  img.SetAttribute(L"url_changeLoad", L"1");
  Load(img, "file://" + png);
  // With url_changeLoad set, the same address starts no load, so the count stays at 2.
  EXPECT_EQ(img.GetLoadsStarted(), 2);
}

}  // namespace
}  // namespace tw::ui
