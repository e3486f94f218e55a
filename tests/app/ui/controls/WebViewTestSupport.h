#pragma once
// The web-view tests' fixture: a page server on 127.0.0.1 with pages that
// report what they see through the script message handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/web/SWkeWebkit.h"
#include "platform/ui/web/WebSandboxCheck.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"
#include "tests/app/ui/controls/PageServer.h"

namespace tw::ui::test {

// Every page reports what it sees through the script message handler.
inline const std::string kReport = "function report(t){window.webkit.messageHandlers.twzip.postMessage(t);}";
inline const std::string kRedPage =
    "<html><body style='margin:0;background:#ff0000'><script>" + kReport +
    "addEventListener('mousedown',e=>report('down '+e.clientX+','+e.clientY));"
    "addEventListener('keydown',e=>report('key '+e.key));"
    "addEventListener('resize',()=>report('width '+innerWidth));</script></body></html>";
inline const std::string kSizedPage =
    "<html><body style='margin:0'><div style='width:600px;height:450px;background:#00ff00'></div></body></html>";
inline const std::string kSetCookie =
    "<html><body><script>document.cookie='twtaste=oatmeal42; max-age=3600; path=/';</script></body></html>";
inline const std::string kShowCookie =
    "<html><body><script>" + kReport + "report('cookie '+document.cookie);</script></body></html>";

// A page server with the pages above, a host made by Open whose whole
// client area is one web-view element, and what the element reported.
// Skipped where WebKit's sandbox cannot start: WebKit would end the test
// program there.
class WebViewFixture : public ControlsFixture {
 protected:
  void SetUp() override {
    if (NeedsEngine() && !ui::WebSandboxProblem().empty()) {
      GTEST_SKIP() << "the web view's sandbox cannot start here: " << ui::WebSandboxProblem();
    }
    ControlsFixture::SetUp();
    data_ = std::filesystem::path(temp_.Path());
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus in tests
    // Synthesised X events are core events; GDK takes them without XInput 2.
    // Set before the first page opens GTK's display.
    setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
  }
  void TearDown() override {
    web_ = nullptr;
    host_.reset();
  }
  virtual bool NeedsEngine() const { return true; }

  // A host whose whole client area is the web view, at the screen's DPI and
  // the window's scale.
  ui::SWkeWebkit& Open(int w = 400, int h = 300, int scale = 100, const std::string& attrs = "") {
    host_ = std::make_unique<ui::test::RecordingHost>(L"test");
    std::string xml = "<SOUI size=\"" + std::to_string(w) + "px," + std::to_string(h) +
                      "px\"><root><wkeWebkit name=\"web\" pos=\"0,0,-0,-0\" colorBkgnd=\"#FFFFFF\" " + attrs +
                      "/></root></SOUI>";
    EXPECT_TRUE(host_->CreateFromLayoutText(xml, scale));
    EXPECT_NE(host_->Create(nullptr, scale), nullptr);
    host_->ShowWindow(SW_SHOWNORMAL);
    host_->handler = [this](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
      if (msg == core::UM_WEBVIEW_RESULT) {
        results_.push_back(static_cast<int>(static_cast<LPARAM>(wParam)));
        EXPECT_EQ(lParam, static_cast<LPARAM>(web_->GetHandle()));
      }
      return false;
    };
    web_ = host_->FindChildByName2<ui::SWkeWebkit>(L"web");
    web_->SubscribeEvent(ui::kEvtWkeNotify, [this](ui::EventArgs& e) {
      codes_.push_back(static_cast<ui::EventWkeNotify&>(e).code);
      return true;
    });
    web_->SetScriptHandler([this](const std::wstring& m) { messages_.push_back(m); });
    return *web_;
  }
  bool Has(int code) const { return std::find(codes_.begin(), codes_.end(), code) != codes_.end(); }
  int Count(int code) const { return static_cast<int>(std::count(codes_.begin(), codes_.end(), code)); }
  bool Loaded() {
    return PumpUntil([&] { return Has(ui::SWkeWebkit::kCodeLoadSucceeded) || Has(ui::SWkeWebkit::kCodeLoadFailed); });
  }
  bool Message(const std::wstring& text) {
    return PumpUntil([&] { return std::find(messages_.begin(), messages_.end(), text) != messages_.end(); });
  }
  // The script's value, after a round trip through the page.
  std::wstring Eval(const std::wstring& script) {
    bool done = false;
    std::wstring value;
    web_->RunScript(script, [&](bool ok, const std::wstring& v) {
      done = true;
      value = ok ? v : L"<error>";
    });
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    return value;
  }
  // The host's picture once the page has painted something other than white.
  ui::Color PixelWhenPainted(int x, int y) {
    auto* native = dynamic_cast<ui::OffscreenWindow*>(host_->NativeWindow());
    ui::Color c;
    PumpUntil([&] {
      const ui::OffscreenSurface* shot = native->Snapshot();
      c = shot ? shot->Pixel(x, y) : ui::Color{};
      return !(c == ui::test::kWhite);
    }, 10000);
    return c;
  }

  ui::test::TempDir temp_;
  std::filesystem::path data_;
  PageServer server_{{{"/red", {200, kRedPage}},
                            {"/sized", {200, kSizedPage}},
                            {"/missing", {404, "<html><body>gone</body></html>"}},
                            {"/hang", {200, "", true}},
                            {"/setcookie", {200, kSetCookie}},
                            {"/showcookie", {200, kShowCookie}}}};
  ui::SWkeWebkit* web_ = nullptr;
  std::vector<int> codes_;
  std::vector<int> results_;
  std::vector<std::wstring> messages_;
};

// The element's life without a page, which needs no engine.
class WebViewWithoutPageFixture : public WebViewFixture {
 protected:
  bool NeedsEngine() const override { return false; }
};

}  // namespace tw::ui::test
