/*
 * Drives the web view element end to end against a local page server in an offscreen window. Each
 * test opens an element through the fixture, gives it an address, waits for the load, and then
 * checks the notification codes, the load results, the messages the page reports and the painted
 * pixels. Loads that hang are timed out by advancing frames with Advance rather than by waiting,
 * while PumpUntil polls a condition for asynchronous outcomes. Tests clear codes_, results_ or
 * messages_ before the step whose reports they check, because those lists gather everything seen
 * so far.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/app/ui/controls/WebViewTestSupport.h"

using namespace tw::ui;

namespace tw::ui {
namespace {

using test::PumpUntil;
using WebView = test::WebViewFixture;
using WebViewWithoutPage = test::WebViewWithoutPageFixture;

TEST_F(WebView, PageLoadsAndPaintsInsideTheCorners) {
  // The corner attribute is written in hex, and GetCorner returning 32 shows the base is honoured.
  SWkeWebkit& web = Open(400, 300, 100, "corner=\"0x20\"");
  ASSERT_TRUE(web.HasPage());
  EXPECT_EQ(web.GetCorner(), 32);
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  ASSERT_TRUE(Loaded());
  // A whole load reports its begin, a change of address and success, and no failure.
  EXPECT_TRUE(Has(SWkeWebkit::kCodeLoadSucceeded));
  EXPECT_FALSE(Has(SWkeWebkit::kCodeLoadFailed));
  EXPECT_TRUE(Has(SWkeWebkit::kCodeUrlBegin));
  EXPECT_TRUE(Has(SWkeWebkit::kCodeUrlChanged));
  // Results arrive separately from the codes, so the test waits for them; exactly one success is
  // expected.
  ASSERT_TRUE(PumpUntil([&] { return !results_.empty(); }));
  EXPECT_EQ(results_, std::vector<int>{SWkeWebkit::kResultSucceeded});
  EXPECT_EQ(web.GetPageUrl(), ui::Widen(server_.Url("/red")));

  // Waits for a paint and reads the middle of the element, which the red page covers.
  ui::Color middle = PixelWhenPainted(200, 150);
  EXPECT_EQ(middle, (ui::Color{255, 0, 0, 255}));
  EXPECT_TRUE(Has(SWkeWebkit::kCodeRepainted));
  // The corner is cut: the element's own white background shows there.
  auto* native = dynamic_cast<ui::OffscreenWindow*>(host_->NativeWindow());
  // Both pixels lie within the 32-pixel radius of their corners, so the rounded cut leaves them
  // white.
  EXPECT_EQ(native->Snapshot()->Pixel(1, 1), ui::test::kWhite);
  EXPECT_EQ(native->Snapshot()->Pixel(398, 298), ui::test::kWhite);

  // The same address again reloads, unless url_changeLoad is on.
  codes_.clear();
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  ASSERT_TRUE(Loaded());
  codes_.clear();
  web.SetAttribute(L"url_changeLoad", L"1");
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  // Eval returning makes a round trip through the engine before the absence of a begin code is
  // checked.
  EXPECT_EQ(Eval(L"1+1"), L"2");
  EXPECT_FALSE(Has(SWkeWebkit::kCodeUrlBegin));
}

TEST_F(WebView, FailedLoadsReportFailure) {
  // A port nothing listens on, so the connection is refused rather than answered.
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::PageServer::RefusedPort()) + "/";
  // Two kinds of failure, a page the server lacks and a refused connection; each gets a fresh
  // element and cleared records.
  for (const std::string& url : {server_.Url("/missing"), refused}) {
    SCOPED_TRACE(url);
    codes_.clear();
    results_.clear();
    SWkeWebkit& web = Open();
    web.SetAttribute(L"url", ui::Widen(url));
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(Has(SWkeWebkit::kCodeLoadFailed));
    EXPECT_FALSE(Has(SWkeWebkit::kCodeLoadSucceeded));
    ASSERT_TRUE(PumpUntil([&] { return !results_.empty(); }));
    EXPECT_EQ(results_[0], SWkeWebkit::kResultFailed);
  }
}

TEST_F(WebView, FailedResourceOfAPageReportsFailure) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::PageServer::RefusedPort()) + "/x.png";
  // The page itself loads, but its image cannot, so both a failure and a success are reported.
  test::PageServer pages({{"/img", {200, "<html><body><img src='" + refused + "'></body></html>"}}});
  SWkeWebkit& web = Open();
  web.SetAttribute(L"url", ui::Widen(pages.Url("/img")));
  ASSERT_TRUE(PumpUntil([&] { return Has(SWkeWebkit::kCodeLoadSucceeded); }));
  EXPECT_TRUE(Has(SWkeWebkit::kCodeLoadFailed));
  EXPECT_TRUE(Has(SWkeWebkit::kCodeUrlEnd));
  // Two results, in order: the image's failure first, then the page's success.
  ASSERT_TRUE(PumpUntil([&] { return results_.size() == 2; }));
  EXPECT_EQ(results_, (std::vector<int>{SWkeWebkit::kResultFailed, SWkeWebkit::kResultSucceeded}));
}

TEST_F(WebView, LoadThatNeverEndsTimesOutAndItsLateResultIsSwallowed) {
  // The address comes with the layout, before the window exists.
  SWkeWebkit& web = Open(400, 300, 100, "url=\"" + server_.Url("/hang") + "\"");
  // Waits until the server holds the request open, so the timer runs against a load that is truly
  // stuck.
  ASSERT_TRUE(PumpUntil([&] { return server_.HangingRequests() > 0; }));
  // With limit T, Advance(T - 100) fires nothing, and the following Advance(100) reaches T exactly
  // and fires one time-out.
  Advance(SWkeWebkit::kTimeOutMs - 100);
  EXPECT_FALSE(Has(SWkeWebkit::kCodeTimedOut));
  Advance(100);
  EXPECT_EQ(Count(SWkeWebkit::kCodeTimedOut), 1);
  ASSERT_TRUE(PumpUntil([&] { return !results_.empty(); }));
  EXPECT_EQ(results_, std::vector<int>{SWkeWebkit::kResultTimedOut});
  // The stopped load ends in the engine too; that result is not reported.
  EXPECT_EQ(Eval(L"document.readyState"), L"complete");
  EXPECT_FALSE(Has(SWkeWebkit::kCodeLoadFailed));
  EXPECT_FALSE(Has(SWkeWebkit::kCodeLoadSucceeded));
  // The watch is off: more frames change nothing.
  Advance(SWkeWebkit::kTimeOutMs);
  EXPECT_EQ(Count(SWkeWebkit::kCodeTimedOut), 1);

  // Only that one result was swallowed: the next load reports again.
  results_.clear();
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  ASSERT_TRUE(Loaded());
  ASSERT_TRUE(PumpUntil([&] { return !results_.empty(); }));
  EXPECT_EQ(results_, std::vector<int>{SWkeWebkit::kResultSucceeded});
}

TEST_F(WebView, NewAddressWhileLoadingReportsOnlyTheNewLoad) {
  SWkeWebkit& web = Open();
  web.SetAttribute(L"url", ui::Widen(server_.Url("/hang")));
  ASSERT_TRUE(PumpUntil([&] { return server_.HangingRequests() > 0; }));
  // The hanging load is replaced before it ends; only the red page's success is reported, and the
  // dropped load adds no failure.
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  ASSERT_TRUE(Loaded());
  EXPECT_EQ(Eval(L"location.pathname"), L"/red");
  EXPECT_EQ(results_, std::vector<int>{SWkeWebkit::kResultSucceeded});
  EXPECT_FALSE(Has(SWkeWebkit::kCodeLoadFailed));

  // The watch follows the newest load: one that hangs after it still times out.
  codes_.clear();
  results_.clear();
  web.SetAttribute(L"url", ui::Widen(server_.Url("/hang")));
  // The earlier hanging request is still held, so more than one means the new one has arrived.
  ASSERT_TRUE(PumpUntil([&] { return server_.HangingRequests() > 1; }));
  // One full period counted from the newest load is enough for exactly one time-out.
  Advance(SWkeWebkit::kTimeOutMs);
  EXPECT_EQ(Count(SWkeWebkit::kCodeTimedOut), 1);
}

TEST_F(WebView, CookieKeptInDataFolderAcrossRestart) {
  SWkeWebkit& web = Open();
  web.SetAttribute(L"url", ui::Widen(server_.Url("/setcookie")));
  ASSERT_TRUE(Loaded());
  // The jar is read as raw bytes and searched for the cookie value; the search is retried because
  // the file may be written after the load ends.
  const std::filesystem::path jar = data_ / "TWZip" / "cookie.dat";
  auto jarHasCookie = [&] {
    std::ifstream in(jar, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find("oatmeal42") != std::string::npos;
  };
  EXPECT_TRUE(PumpUntil(jarHasCookie)) << jar;
  EXPECT_TRUE(std::filesystem::is_directory(data_ / "TWZip" / "webview"));

  // A new element, with a web engine of its own, reads it back from disk.
  host_.reset();
  codes_.clear();
  SWkeWebkit& again = Open();
  again.SetAttribute(L"url", ui::Widen(server_.Url("/showcookie")));
  EXPECT_TRUE(Message(L"cookie twtaste=oatmeal42"));
}

TEST_F(WebView, ScriptCallsAndAnswers) {
  SWkeWebkit& web = Open();
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  ASSERT_TRUE(Loaded());
  EXPECT_EQ(Eval(L"6*7"), L"42");
  // report() sends a message out of the page while the script's own value still comes back; the
  // page's empty title has length 0.
  EXPECT_EQ(Eval(L"report('hello ' + document.title.length); 'sent'"), L"sent");
  EXPECT_TRUE(Message(L"hello 0"));
  // A script that throws answers with the text <error> instead of a value.
  EXPECT_EQ(Eval(L"no_such_function()"), L"<error>");
}

TEST_F(WebView, PageSeesClicksAndKeys) {
  SWkeWebkit& web = Open();
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  ASSERT_TRUE(Loaded());
  Click({10, 20});
  EXPECT_TRUE(Message(L"down 10,20"));
  EXPECT_TRUE(web.IsFocused());
  // A key down alone is enough for Enter to reach the page.
  host_->InjectKey(ui::WM_KEYDOWN, ui::VK_RETURN);
  EXPECT_TRUE(Message(L"key Enter"));
  // For a printable key the down and the char message together must yield one key x, not two.
  host_->InjectKey(ui::WM_KEYDOWN, 'X');
  host_->InjectKey(ui::WM_CHAR, 'x');
  EXPECT_TRUE(Message(L"key x"));
  EXPECT_EQ(std::count(messages_.begin(), messages_.end(), L"key x"), 1);
}

TEST_F(WebView, ResizedAndScaled) {
  struct Case {
    int dpi;
    int scale;
    double factor;
  };
  // Each case is screen DPI, window scale and expected factor; the factor is dpi over scale, so
  // 150 over 100 gives 1.5 and 150 over 150 gives 1.0.
  for (const Case& c : {Case{100, 100, 1.0}, Case{150, 100, 1.5}, Case{150, 150, 1.0}}) {
    SCOPED_TRACE(std::to_string(c.dpi) + "% screen, window at " + std::to_string(c.scale) + "%");
    ui::test::Offscreen(*app_).SetDpiPercent(c.dpi);
    messages_.clear();
    codes_.clear();
    SWkeWebkit& web = Open(400, 300, c.scale);
    EXPECT_DOUBLE_EQ(web.ScaleFactor(), c.factor);
    web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
    ASSERT_TRUE(Loaded());
    const ui::Size client = host_->GetSize();
    // Page pixels are element pixels times the factor; the page is zoomed by
    // the DPI, so its CSS width is the window's width at 100 %.
    EXPECT_EQ(Eval(L"innerWidth"), std::to_wstring(client.cx * 100 / c.scale));
    Click({20, 40});
    // Click coordinates are divided the same way: 20,40 at scale 150 reach the page as 13,26.
    EXPECT_TRUE(Message(L"down " + std::to_wstring(20 * 100 / c.scale) + L"," + std::to_wstring(40 * 100 / c.scale)));
    // The bottom-right corner is red too, so the page fills the whole scaled element.
    EXPECT_EQ(PixelWhenPainted(client.cx - 2, client.cy - 2), (ui::Color{255, 0, 0, 255}));

    // Halving the width must reach the page as a resize that reports the halved CSS width.
    host_->Resize({client.cx / 2, client.cy});
    EXPECT_TRUE(Message(L"width " + std::to_wstring(client.cx / 2 * 100 / c.scale)));
  }
}

TEST_F(WebView, DesiredSizeIsTheContentSizeAndTheWheelScrolls) {
  ui::test::Offscreen(*app_).SetDpiPercent(150);
  SWkeWebkit& web = Open(400, 300, 100);
  web.SetAttribute(L"url", ui::Widen(server_.Url("/sized")));
  ASSERT_TRUE(Loaded());
  // Larger than the element: the page's own size, in element pixels.
  EXPECT_TRUE(PumpUntil([&] { return web.GetDesiredSize(1000, 1000) == (ui::Size{600, 450}); }))
      << web.GetDesiredSize(1000, 1000).cx << "x" << web.GetDesiredSize(1000, 1000).cy;
  // Larger than the element, so the wheel scrolls it.
  host_->InjectMouse(ui::WM_MOUSEMOVE, {100, 100});
  // A delta of -120 is one wheel notch toward the user; scrollY leaving 0 shows the page moved.
  host_->InjectMouse(ui::WM_MOUSEWHEEL, {100, 100}, 0, -120);
  EXPECT_TRUE(PumpUntil([&] { return Eval(L"scrollY") != L"0"; }));
}

TEST_F(WebView, RemotePageCannotOpenLocalFiles) {
  const std::filesystem::path secret = data_ / "secret.html";
  // A local page that reports when it runs; the remote page must never make it run.
  std::ofstream(secret) << "<html><body><script>" << test::kReport << "report('secret read');</script></body></html>";
  const std::string fileUrl = "file://" + secret.string();
  SWkeWebkit& web = Open();
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  ASSERT_TRUE(Loaded());
  // Every way a page has: going there, reading it, and a new window (which
  // opens in place).
  Eval(ui::Widen("location.href='" + fileUrl + "'; fetch('" + fileUrl +
                 "').then(r=>r.text()).then(t=>report('fetched '+t.length),()=>report('fetch refused'));"
                 "let a=document.createElement('a'); a.href='" + fileUrl + "'; a.target='_blank';"
                 "a.style='position:fixed;left:0;top:0;width:100%;height:100%;display:block';"
                 "document.body.appendChild(a); 0"));
  EXPECT_TRUE(Message(L"fetch refused"));
  // The click lands on the link covering the page; afterwards the page is still the red one.
  Click({50, 50});
  EXPECT_EQ(Eval(L"location.href"), ui::Widen(server_.Url("/red")));
  EXPECT_EQ(Eval(L"location.href"), ui::Widen(server_.Url("/red")));
  EXPECT_EQ(std::count(messages_.begin(), messages_.end(), L"secret read"), 0);

  // The element's own file address loads, without the time-out watch.
  codes_.clear();
  // Set by the element rather than by a page, the file address loads and its script reports.
  web.SetAttribute(L"url", ui::Widen(fileUrl));
  EXPECT_TRUE(Message(L"secret read"));
}

TEST_F(WebView, NewWindowOpensInPlace) {
  SWkeWebkit& web = Open();
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  ASSERT_TRUE(Loaded());
  // A full-window link with target _blank; clicking it must load in the same element and report a
  // new-window code.
  Eval(ui::Widen("let a=document.createElement('a'); a.href='" + server_.Url("/sized") +
                 "'; a.target='_blank'; a.style='position:fixed;left:0;top:0;width:100%;height:100%;display:block';"
                 "document.body.appendChild(a); 0"));
  codes_.clear();
  Click({50, 50});
  ASSERT_TRUE(Loaded());
  EXPECT_TRUE(Has(SWkeWebkit::kCodeNewWindow));
  EXPECT_TRUE(Has(SWkeWebkit::kCodeLoadSucceeded));
  EXPECT_EQ(web.GetPageUrl(), ui::Widen(server_.Url("/sized")));
}

TEST_F(WebView, ElementGoesAwayWhilePageWorks) {
  // Gone in the middle of a load, with a script still running: the engine's
  // late answers must not reach it.
  SWkeWebkit& web = Open();
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  ASSERT_TRUE(Loaded());
  web.SetAttribute(L"url", ui::Widen(server_.Url("/hang")));
  ASSERT_TRUE(PumpUntil([&] { return server_.HangingRequests() > 0; }));
  bool answered = false;
  web.RunScript(L"6*7", [&](bool, const std::wstring&) { answered = true; });
  // Clearing web_ and resetting the host destroy the element while a load hangs and a script call
  // is pending.
  web_ = nullptr;
  host_.reset();
  codes_.clear();
  // Pumps for a fixed 1500 ms with a never-true condition, so late callbacks have time to arrive.
  PumpUntil([] { return false; }, 1500);
  EXPECT_FALSE(answered);
  EXPECT_TRUE(codes_.empty());
}

TEST_F(WebViewWithoutPage, WithoutEngineLoadsFail) {
  // The engine is off only while the element is made, so the element ends up with no page.
  ui::WebPage::DisableEngineForTest(true);
  SWkeWebkit& web = Open(400, 300, 100, "corner=\"8\"");
  ui::WebPage::DisableEngineForTest(false);
  EXPECT_FALSE(web.HasPage());
  bool answered = false;
  // With no page, RunScript answers with failure before it returns, since answered is checked
  // right after.
  web.RunScript(L"1", [&](bool ok, const std::wstring&) { answered = !ok; });
  EXPECT_TRUE(answered);
  web.SetAttribute(L"url", L"https://example.org/");
  // Setting url reports the failure code at once, and it is the only code; the result follows
  // later.
  EXPECT_EQ(codes_, std::vector<int>{SWkeWebkit::kCodeLoadFailed});
  ASSERT_TRUE(PumpUntil([&] { return !results_.empty(); }));
  EXPECT_EQ(results_, std::vector<int>{SWkeWebkit::kResultFailed});
  auto* native = dynamic_cast<ui::OffscreenWindow*>(host_->NativeWindow());
  ASSERT_TRUE(native && native->Snapshot());
  EXPECT_EQ(native->Snapshot()->Pixel(200, 150), ui::test::kWhite);
}

// Where bubblewrap cannot start, WebKit would end the program at the first
// page: no page is made, loads fail as without an engine, and the reason is
// one debug line however many elements there are.
TEST_F(WebViewWithoutPage, WhereTheSandboxCannotStartLoadsFail) {
  // A launcher script that prints a bubblewrap-style error and exits with status 1; owner_all
  // makes it executable.
  const std::string failing = (data_ / "bwrap").string();
  std::ofstream(failing) << "#!/bin/sh\necho 'bwrap: Failed to make / slave: Invalid argument' >&2\nexit 1\n";
  std::filesystem::permissions(failing, std::filesystem::perms::owner_all);
  struct Case {
    std::string launcher;
    std::string reason;
  };
  const char* off = std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  // The variable's old value is kept so that it can be restored at the end.
  const std::string savedOff = off ? off : "";
  setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "0", 1);  // "0" keeps the sandbox on
  // Two launchers fail in different ways, one by exiting with an error and one by not existing,
  // and each case expects its own reason in the output.
  for (const Case& c : {Case{failing, "bwrap: Failed to make / slave: Invalid argument"},
                        Case{(data_ / "missing").string(), "No such file or directory"}}) {
    SCOPED_TRACE(c.launcher);
    ui::SetWebSandboxLauncherForTest(c.launcher);
    testing::internal::CaptureStderr();
    // Two elements per case: the debug line must still be written only once.
    for (int element = 0; element < 2; ++element) {
      codes_.clear();
      results_.clear();
      SWkeWebkit& web = Open();
      EXPECT_FALSE(web.HasPage());
      web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
      EXPECT_EQ(codes_, std::vector<int>{SWkeWebkit::kCodeLoadFailed});
      ASSERT_TRUE(PumpUntil([&] { return !results_.empty(); }));
      EXPECT_EQ(results_, std::vector<int>{SWkeWebkit::kResultFailed});
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ui::SetWebSandboxLauncherForTest("");
    const std::string debugLine = "web view: the sandbox cannot start";
    const std::size_t line = said.find(debugLine);
    ASSERT_NE(line, std::string::npos) << said;
    // A second search starting after the first match must find nothing, so the line appears once.
    EXPECT_EQ(said.find(debugLine, line + 1), std::string::npos) << said;
    // The reason must appear at or after the debug line.
    EXPECT_NE(said.find(c.reason, line), std::string::npos) << said;
  }
  // With WebKit's own way out, WebKit starts no bubblewrap: nothing is tried.
  ui::SetWebSandboxLauncherForTest(failing);
  setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  EXPECT_EQ(ui::WebSandboxProblem(), "");
  ui::SetWebSandboxLauncherForTest("");
  // Restores the variable, or removes it if it was unset before the test.
  if (off) setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", savedOff.c_str(), 1);
  else unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
}

}  // namespace
}  // namespace tw::ui
