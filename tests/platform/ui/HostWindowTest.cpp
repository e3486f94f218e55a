/*
 * Checks SHostWnd on the offscreen window system: its place in the message layer, and what reaches
 * the native OffscreenWindow when it is shown, moved, centred, stacked, minimised, made topmost or
 * given an opacity. Injected mouse and key input is routed to elements as clicks, hover and leave,
 * context menus, tooltips, caption drags, maximising double-clicks, tab picks and drops, and
 * message filters see it first. Element timers and the timeline run on the offscreen virtual
 * clock. DPI changes, minimum sizes and show notices are covered too. The fixture creates a host
 * from "LAYOUT:dlg_sample" and keeps its native window as OffscreenWindow so tests can read back
 * what the window system got.
 */
#include "platform/ui/host/SHostWnd.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/win/ModalLoop.h"
#include "platform/win/WorkerThread.h"

#include "platform/ui/controls/SButton.h"
#include "platform/ui/controls/STabCtrl.h"
#include "platform/win/WindowState.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

// host_ is destroyed before app_, in reverse member order.
class HostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = test::MakeApp();
    host_ = std::make_unique<test::RecordingHost>(L"LAYOUT:dlg_sample");
    ASSERT_NE(host_->Create(), nullptr);
    native_ = dynamic_cast<OffscreenWindow*>(host_->NativeWindow());
    ASSERT_NE(native_, nullptr);
  }
  std::unique_ptr<UiApp> app_;
  std::unique_ptr<test::RecordingHost> host_;
  OffscreenWindow* native_ = nullptr;
};

// Messages are recorded from the start, so the first is WM_CREATE. Destroying the window removes
// it from the HWND map: afterwards FromHwnd returns null and GetHwnd is null.
TEST_F(HostWindow, LivesOnTheMessageLayer) {
  HWND hwnd = host_->GetHwnd();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(SHostWnd::FromHwnd(hwnd), host_.get());
  EXPECT_EQ(host_->messages.front(), WM_CREATE);
  EXPECT_EQ(GetWindowText(hwnd), L"Tip");
  EXPECT_EQ(GetWindowClassName(hwnd), L"TwHostWnd");
  // A message of its own, answered by the derived map; others go on.
  host_->handler = [](UINT m, WPARAM w, LPARAM, LRESULT& r) {
    // Only WM_USER + 7 is taken here, answered with 21 * 2 = 42. WM_USER + 8 falls through to the
    // base map, which answers 0.
    if (m != WM_USER + 7) return false;
    r = static_cast<LRESULT>(w * 2);
    return true;
  };
  EXPECT_EQ(SendMessage(hwnd, WM_USER + 7, 21, 0), 42);
  EXPECT_EQ(SendMessage(hwnd, WM_USER + 8, 21, 0), 0);
  host_->DestroyWindow();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(host_->messages.back(), WM_DESTROY);
  EXPECT_EQ(host_->GetHwnd(), nullptr);
  EXPECT_EQ(SHostWnd::FromHwnd(hwnd), nullptr);
}

// The window is made on a worker thread running its own loop. loop is assigned before set_value,
// so it is already set once the future's get returns. Resetting the host on this thread must
// destroy the window before reset returns, since the checks follow at once. End(0) then lets the
// worker's loop and thread finish.
TEST_F(HostWindow, DeletedOnAnotherThreadItsOwnerDestroysTheWindow) {
  auto host = std::make_unique<test::RecordingHost>(L"LAYOUT:dlg_sample");
  std::promise<HWND> made;
  tw::ModalLoop* loop = nullptr;
  WorkerThread owner([&] {
    tw::ModalLoop ownLoop;
    loop = &ownLoop;
    made.set_value(host->Create());
    ownLoop.Run();
  });
  HWND hwnd = made.get_future().get();
  ASSERT_NE(hwnd, nullptr);
  host.reset();  // on this thread, which does not own the window
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(SHostWnd::FromHwnd(hwnd), nullptr);
  // A late message finds no window rather than a freed procedure.
  EXPECT_FALSE(PostMessage(hwnd, WM_USER + 1, 0, 0));
  loop->End(0);
  owner.Join();
}

// A window centred with no owner centres in the 1920 x 1040 work area: (1920 - 400) / 2 = 760 and
// (1040 - 300) / 2 = 370. A move sends only WM_SIZE, and btn_ok's right edge follows the new
// width, 500 - 7 - 12 = 481. Minimising keeps the native window visible but marks it minimised.
TEST_F(HostWindow, ShowMoveCentreTopmostOpacity) {
  EXPECT_FALSE(host_->IsVisible());
  host_->ShowWindow(SW_SHOWNORMAL);
  EXPECT_TRUE(host_->IsVisible());
  EXPECT_TRUE(native_->Visible());
  host_->CenterWindow();
  EXPECT_EQ(host_->GetWindowRect(), (Rect{760, 370, 1160, 670}));
  EXPECT_EQ(native_->Bounds(), host_->GetWindowRect());
  host_->messages.clear();
  host_->MoveWindow(10, 20, 500, 320);
  EXPECT_EQ(host_->messages, std::vector<UINT>{WM_SIZE});
  EXPECT_EQ(host_->FindChildByName(L"btn_ok")->GetWindowRect().right, 500 - 7 - 12);
  host_->SetTopmost(true);
  EXPECT_TRUE(native_->Topmost());
  EXPECT_TRUE(IsWindowTopmost(host_->GetHwnd()));
  host_->SetOpacity(128);
  EXPECT_EQ(native_->Opacity(), 128);
  SendMessage(host_->GetHwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(host_->GetHwnd()));
  // Minimised is still mapped, so the desktop lists it.
  EXPECT_TRUE(native_->Visible());
  EXPECT_TRUE(native_->Minimized());
  SendMessage(host_->GetHwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(host_->GetHwnd()));
  EXPECT_TRUE(native_->Visible());
  EXPECT_FALSE(native_->Minimized());
  host_->ShowWindow(SW_HIDE);
  EXPECT_FALSE(host_->IsVisible());
}

// An owned window stays above its owner: showing the owner again (it comes
// back after a job) raises the windows it owns, theirs included, above it.
TEST_F(HostWindow, AnOwnerShownAgainStaysBelowTheWindowsItOwns) {
  // Hiding and reshowing the owner puts owned above owner and ownedByOwned above owned. The owned
  // window that was never shown stays hidden. Showing the owner again while it is shown keeps the
  // same order.
  host_->ShowWindow(SW_SHOWNORMAL);
  test::RecordingHost owned(L"LAYOUT:dlg_sample");
  ASSERT_NE(owned.Create(host_->GetHwnd()), nullptr);
  owned.ShowWindow(SW_SHOWNORMAL);
  test::RecordingHost ownedByOwned(L"LAYOUT:dlg_sample");
  ASSERT_NE(ownedByOwned.Create(owned.GetHwnd()), nullptr);
  ownedByOwned.ShowWindow(SW_SHOWNOACTIVATE);
  test::RecordingHost hiddenOwned(L"LAYOUT:dlg_sample");
  ASSERT_NE(hiddenOwned.Create(host_->GetHwnd()), nullptr);
  auto order = [](SHostWnd& h) { return dynamic_cast<OffscreenWindow*>(h.NativeWindow())->StackOrder(); };

  host_->ShowWindow(SW_HIDE);
  host_->ShowWindow(SW_SHOWNORMAL);
  EXPECT_GT(order(owned), order(*host_));
  EXPECT_GT(order(ownedByOwned), order(owned));
  EXPECT_FALSE(hiddenOwned.IsVisible()) << "a hidden owned window stays hidden";
  host_->ShowWindow(SW_SHOWNORMAL);  // brought forward while shown
  EXPECT_GT(order(owned), order(*host_));
  EXPECT_GT(order(ownedByOwned), order(owned));
}

// Centring never puts a window off the screen: an owner partly off it, or a
// window larger than the screen, gives a window within the work area (its
// top-left corner first).
TEST_F(HostWindow, CentringKeepsTheWindowOnTheScreen) {
  const Rect work{0, 0, 1920, 1040};
  test::RecordingHost owner(L"LAYOUT:dlg_sample");
  ASSERT_NE(owner.Create(), nullptr);
  struct Case {
    Rect owner;
    Size size;
    Rect want;
  } cases[] = {
      {{100, 100, 900, 700}, {400, 300}, {300, 250, 700, 550}},
      {{-600, -500, 200, 100}, {400, 300}, {0, 0, 400, 300}},
      {{1700, 900, 2500, 1500}, {400, 300}, {1520, 740, 1920, 1040}},
      {{100, 100, 900, 700}, {2000, 1200}, {0, 0, 2000, 1200}},
  };
  // Owner centre (500, 400) gives (300, 250). Owner centre (-200, -200) clamps to (0, 0). Owner
  // centre (2100, 1200) clamps to 1920 - 400 = 1520 and 1040 - 300 = 740. A 2000 x 1200 window
  // keeps its size with its top-left at (0, 0).
  for (const Case& c : cases) {
    owner.MoveWindow(c.owner.left, c.owner.top, c.owner.Width(), c.owner.Height());
    host_->MoveWindow(0, 0, c.size.cx, c.size.cy);
    host_->CenterWindow(owner.GetHwnd());
    EXPECT_EQ(host_->GetWindowRect(), c.want);
    EXPECT_GE(host_->GetWindowRect().left, work.left);
    EXPECT_GE(host_->GetWindowRect().top, work.top);
  }
}

// The subscriber returns false, so the command also reaches the host's OnEvent after the hover
// that the move raised. senderId is btn_ok's id, 1.
TEST_F(HostWindow, ClickFiresTheCommandEvent) {
  SWindow* ok = host_->FindChildByName(L"btn_ok");
  std::vector<std::wstring> senders;
  ok->SubscribeEvent(kEvtCmd, [&](EventArgs& e) {
    senders.push_back(e.senderName);
    EXPECT_EQ(e.senderId, 1);
    EXPECT_STREQ(e.name, L"on_command");
    return false;  // goes on to the host
  });
  test::Click(*host_, test::CentreOf(*host_, L"btn_ok"));
  EXPECT_EQ(senders, std::vector<std::wstring>{L"btn_ok"});
  EXPECT_EQ(host_->events, std::vector<int>({kEvtMouseHover, kEvtCmd}));
  // A press that leaves the button is no click.
  Point p = test::CentreOf(*host_, L"btn_ok");
  host_->InjectMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
  host_->InjectMouse(WM_MOUSEMOVE, {5, 5}, MK_LBUTTON);
  host_->InjectMouse(WM_LBUTTONUP, {5, 5});
  EXPECT_EQ(senders.size(), 1u);
  // A disabled button and a disabled window take no clicks.
  ok->EnableWindow(false);
  test::Click(*host_, p);
  ok->EnableWindow(true);
  host_->EnableWindow(false);
  test::Click(*host_, p);
  EXPECT_EQ(senders.size(), 1u);
  host_->EnableWindow(true);
  test::Click(*host_, p);
  EXPECT_EQ(senders.size(), 2u);
}

// Moving from btn_ok to btn_no gives ok's leave before no's hover. The host's WM_MOUSELEAVE gives
// a leave to the element last hovered. Subscribers return true, yet every event is still recorded
// in order.
TEST_F(HostWindow, HoverAndLeaveEventsFollowThePointer) {
  std::vector<std::pair<std::wstring, int>> seen;
  for (const wchar_t* name : {L"btn_ok", L"btn_no"}) {
    SWindow* w = host_->FindChildByName(name);
    for (int id : {static_cast<int>(kEvtMouseHover), static_cast<int>(kEvtMouseLeave)}) {
      w->SubscribeEvent(id, [&seen](EventArgs& e) {
        seen.emplace_back(e.senderName, e.id);
        return true;
      });
    }
  }
  host_->InjectMouse(WM_MOUSEMOVE, test::CentreOf(*host_, L"btn_ok"));
  EXPECT_TRUE(host_->FindChildByName(L"btn_ok")->GetState() & kStateHover);
  host_->InjectMouse(WM_MOUSEMOVE, test::CentreOf(*host_, L"btn_no"));
  host_->InjectMouse(WM_MOUSELEAVE, {});
  std::vector<std::pair<std::wstring, int>> want{{L"btn_ok", kEvtMouseHover},
                                                 {L"btn_ok", kEvtMouseLeave},
                                                 {L"btn_no", kEvtMouseHover},
                                                 {L"btn_no", kEvtMouseLeave}};
  EXPECT_EQ(seen, want);
  // Code may raise a leave as well.
  EventMouseLeave byCode;
  host_->FindChildByName(L"btn_ok")->FireEvent(byCode);
  EXPECT_EQ(seen.back(), (std::pair<std::wstring, int>{L"btn_ok", kEvtMouseLeave}));
}

// The subscriber sets cancel and returns true, so the host's OnEvent never sees the event.
TEST_F(HostWindow, ContextMenuEventCanBeCancelled) {
  SWindow* line = host_->FindChildByName(L"txt_line");
  bool cancelled = false;
  line->SubscribeEvent(kEvtCtxMenu, [&](EventArgs& e) {
    EXPECT_STREQ(e.name, L"on_conext_menu");
    e.cancel = true;
    cancelled = true;
    return true;
  });
  host_->InjectMouse(WM_RBUTTONDOWN, test::CentreOf(*host_, L"txt_line"), MK_RBUTTON);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(host_->events.empty());  // handled: the host never saw it
}

// Logs whether the handle is nonzero, the text and the scale, plus each relayed message.
class RecordingTip : public IToolTip {
 public:
  void UpdateTip(int handle, const Rect&, const std::wstring& text, int scale) override {
    log.push_back(L"update " + std::to_wstring(handle != 0) + L" " + text + L" " + std::to_wstring(scale));
  }
  void ClearTip() override { log.push_back(L"clear"); }
  void RelayEvent(HWND, UINT msg, WPARAM, LPARAM) override { relayed.push_back(msg); }
  std::vector<std::wstring> log;
  std::vector<UINT> relayed;
};

// Hovering btn_close shows its tip "Close" at scale 100. Moving to btn_ok, which has no tip,
// clears it. Every mouse move is relayed to the tip.
TEST_F(HostWindow, TooltipHookIsReplaceable) {
  auto tip = std::make_shared<RecordingTip>();
  host_->SetToolTip(tip);
  host_->InjectMouse(WM_MOUSEMOVE, test::CentreOf(*host_, L"btn_close"));
  host_->InjectMouse(WM_MOUSEMOVE, test::CentreOf(*host_, L"btn_ok"));
  EXPECT_EQ(tip->log, (std::vector<std::wstring>{L"update 1 Close 100", L"clear"}));
  EXPECT_EQ(tip->relayed, (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEMOVE}));
}

// A text cut to an ellipsis shows itself whole; a text with no tip of its
// own inside an element with one (a row's status) shows that one.
TEST_F(HostWindow, CutTextsAndTextsInsideATippedElementShowATooltip) {
  // "cut" is 40 px wide with dotted set, too narrow for its text, so its tip is the full text.
  // "whole" fits, which clears the tip. "inner" has no tip, so its parent window's tip is shown.
  auto host = std::make_unique<test::RecordingHost>(L"cells");
  ASSERT_TRUE(host->CreateFromLayoutText(
      "<SOUI size=\"300px,120px\"><root>"
      "<text name=\"cut\" pos=\"0,0\" size=\"40px,20px\" font=\"size:13\" dotted=\"1\">1800*1200 pixels</text>"
      "<text name=\"whole\" pos=\"0,30\" size=\"200px,20px\" font=\"size:13\" dotted=\"1\">1800*1200</text>"
      "<window name=\"status\" pos=\"0,60\" size=\"200px,30px\" tip=\"damaged or incomplete\">"
      "<text name=\"inner\" pos=\"0,0,-0,-0\">Failed</text></window></root></SOUI>"));
  ASSERT_NE(host->Create(), nullptr);
  host->ShowWindow(SW_SHOWNORMAL);
  auto tip = std::make_shared<RecordingTip>();
  host->SetToolTip(tip);
  host->InjectMouse(WM_MOUSEMOVE, test::CentreOf(*host, L"cut"));
  host->InjectMouse(WM_MOUSEMOVE, test::CentreOf(*host, L"whole"));
  host->InjectMouse(WM_MOUSEMOVE, test::CentreOf(*host, L"inner"));
  EXPECT_EQ(tip->log, (std::vector<std::wstring>{L"update 1 1800*1200 pixels 100", L"clear",
                                                 L"update 1 damaged or incomplete 100"}));
}

// Records every message and swallows it while eat is true.
class EatingFilter : public IMessageFilter {
 public:
  bool PreTranslateMessage(HWND, UINT msg, WPARAM, LPARAM) override {
    seen.push_back(msg);
    return eat;
  }
  bool eat = true;
  std::vector<UINT> seen;
};

// A click is three messages: move, down and up. While they are eaten, no command fires. After the
// filter is removed it sees nothing more, so seen stays at 6.
TEST_F(HostWindow, MessageFiltersSeeInputFirst) {
  EatingFilter filter;
  host_->AddMessageFilter(&filter);
  int clicks = 0;
  host_->FindChildByName(L"btn_ok")->SubscribeEvent(kEvtCmd, [&](EventArgs&) { return ++clicks, true; });
  test::Click(*host_, test::CentreOf(*host_, L"btn_ok"));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(filter.seen.size(), 3u);
  filter.eat = false;
  test::Click(*host_, test::CentreOf(*host_, L"btn_ok"));
  EXPECT_EQ(clicks, 1);
  host_->RemoveMessageFilter(&filter);
  test::Click(*host_, test::CentreOf(*host_, L"btn_ok"));
  EXPECT_EQ(filter.seen.size(), 6u);
}

// Records each timer id with the time given by now.
class TimedElement : public SWindow {
 public:
  std::vector<std::pair<UINT_PTR, std::int64_t>> ticks;
  std::function<std::int64_t()> now;

 protected:
  // now must be set before any timer fires.
  void OnTimer(UINT_PTR id) override { ticks.emplace_back(id, now()); }
};

class Frames : public ITimelineHandler {
 public:
  void OnNextFrame() override { ++count; }
  int count = 0;
};

// Over 100 ms, timers of 30 and 50 ms fire at 30, 50, 60, 90 and 100, ordered by time. The
// timeline gets one frame per 10 ms, 10 in all. After timer 1 is killed and the handler is
// removed, the next 100 ms adds only timer 2's ticks at 150 and 200, making 7. NextTimerDue of -1
// means no timer is left once the element is destroyed.
TEST_F(HostWindow, ElementTimersAndTimelineRunOnTheVirtualClock) {
  auto& clock = test::Offscreen(*app_);
  auto* el = static_cast<TimedElement*>(host_->GetRoot()->InsertChild(std::make_unique<TimedElement>()));
  el->now = [&] { return clock.NowMs(); };
  std::int64_t t0 = clock.NowMs();
  ASSERT_TRUE(el->SetTimer(1, 30));
  ASSERT_TRUE(el->SetTimer(2, 50));
  Frames frames;
  host_->RegisterTimelineHandler(&frames);
  clock.Advance(100);
  std::vector<std::pair<UINT_PTR, std::int64_t>> want{{1, t0 + 30}, {2, t0 + 50}, {1, t0 + 60}, {1, t0 + 90}, {2, t0 + 100}};
  EXPECT_EQ(el->ticks, want);
  EXPECT_EQ(frames.count, 10);
  el->KillTimer(1);
  host_->UnregisterTimelineHandler(&frames);
  clock.Advance(100);
  EXPECT_EQ(el->ticks.size(), 7u);
  EXPECT_EQ(frames.count, 10);
  // A destroyed element's timers go with it.
  host_->GetRoot()->DestroyChild(el);
  clock.Advance(200);
  EXPECT_EQ(host_->NextTimerDue(), -1);
}

// The press on the caption starts a drag. Moving by (+30, +40) shifts the window from (100, 100)
// to (130, 140) and keeps it at 400 x 300.
TEST_F(HostWindow, CaptionDragMovesTheWindow) {
  host_->MoveWindow(100, 100, 400, 300);
  Point p{200, 20};  // on the caption strip, away from its buttons
  host_->InjectMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
  EXPECT_TRUE(native_->Dragging());
  host_->InjectMouse(WM_MOUSEMOVE, {230, 60}, MK_LBUTTON);
  EXPECT_EQ(host_->GetWindowRect(), (Rect{130, 140, 530, 440}));
  host_->InjectMouse(WM_LBUTTONUP, {0, 0});
  EXPECT_FALSE(native_->Dragging());
}

class PathSink : public IDropTarget {
 public:
  // Keeps the paths of the last drop.
  void OnDrop(const std::vector<std::string>& p) override { paths = p; }
  std::vector<std::string> paths;
};

// btn_ok is not inside "body", so the root's target takes its drop. Each InjectDrop returns true
// when some target took it.
TEST_F(HostWindow, DropsReachTheRegisteredElementUnderThePointer) {
  auto body = std::make_shared<PathSink>();
  auto root = std::make_shared<PathSink>();
  host_->FindChildByName(L"body")->SetDropTarget(body);
  host_->GetRoot()->SetDropTarget(root);
  // On a child of "body": its nearest registered ancestor takes it.
  EXPECT_TRUE(host_->InjectDrop(test::CentreOf(*host_, L"pg_sample"), {"/tmp/a.zip", "/tmp/b c.7z"}));
  EXPECT_EQ(body->paths, (std::vector<std::string>{"/tmp/a.zip", "/tmp/b c.7z"}));
  EXPECT_TRUE(root->paths.empty());
  EXPECT_TRUE(host_->InjectDrop(test::CentreOf(*host_, L"btn_ok"), {"/x"}));
  EXPECT_EQ(root->paths, std::vector<std::string>{"/x"});
}

TEST_F(HostWindow, DpiChangeRescales) {
  // Both words of wParam carry 144 dpi, and 144 / 96 gives a scale of 150, so 400 x 300 becomes
  // 600 x 450. UM_SETSCALE 100 returns it to 400 x 300.
  SendMessage(host_->GetHwnd(), WM_DPICHANGED, static_cast<WPARAM>(144) << 16 | 144, 0);
  EXPECT_EQ(host_->GetScale(), 150);
  EXPECT_EQ(host_->GetSize(), (Size{600, 450}));
  SendMessage(host_->GetHwnd(), UM_SETSCALE, 100, 0);
  EXPECT_EQ(host_->GetSize(), (Size{400, 300}));
}

// On a resizable layout, a caption double-click maximises to the 1920 x 1040 work area, and a
// second one restores (50, 60) at 300 x 200. The tab strip spans y 30..50, so a click at (250, 40)
// selects the second page.
TEST_F(HostWindow, CaptionDoubleClickMaximisesResizableWindows) {
  app_->Resources().AddMemory(L"LAYOUT", L"resizable",
                              "<SOUI size=\"300,200\" resizable=\"1\"><root>"
                              "<caption name=\"cap\" pos=\"0,0,-0,30\"/>"
                              "<tabctrl name=\"tabs\" pos=\"0,30,-0,-0\" tabHeight=\"20\">"
                              "<page title=\"a\"/><page title=\"b\"/></tabctrl></root></SOUI>");
  test::RecordingHost host(L"resizable");
  ASSERT_NE(host.Create(), nullptr);
  host.MoveWindow(50, 60, 300, 200);
  host.InjectMouse(WM_LBUTTONDBLCLK, {100, 10}, MK_LBUTTON);
  host.InjectMouse(WM_LBUTTONUP, {100, 10});
  EXPECT_TRUE(host.IsMaximized());
  EXPECT_EQ(host.GetWindowRect(), (Rect{0, 0, 1920, 1040}));
  host.InjectMouse(WM_LBUTTONDBLCLK, {100, 10}, MK_LBUTTON);
  host.InjectMouse(WM_LBUTTONUP, {100, 10});
  EXPECT_FALSE(host.IsMaximized());
  EXPECT_EQ(host.GetWindowRect(), (Rect{50, 60, 350, 260}));
  // A press on the tab strip picks the page under it.
  auto* tabs = host.FindChildByName2<STabCtrl>(L"tabs");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  test::Click(host, {250, 40});
  EXPECT_EQ(tabs->GetCurSel(), 1);
  // Without "resizable" a double-click does nothing.
  host_->InjectMouse(WM_LBUTTONDBLCLK, {200, 20}, MK_LBUTTON);
  host_->InjectMouse(WM_LBUTTONUP, {200, 20});
  EXPECT_FALSE(host_->IsMaximized());
}

// Created at scale 150, minsize 200 x 100 becomes 300 x 150, and WM_SIZING enlarges a 10 x 10
// rectangle to that size.
TEST_F(HostWindow, MinimumSizeFromTheLayout) {
  app_->Resources().AddMemory(L"LAYOUT", L"minsize", "<SOUI size=\"300,200\" minsize=\"200,100\"><root/></SOUI>");
  test::RecordingHost host(L"minsize");
  ASSERT_NE(host.Create(nullptr, 150), nullptr);
  MINMAXINFO info;
  SendMessage(host.GetHwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.minWidth, 300);
  EXPECT_EQ(info.minHeight, 150);
  Rect sizing{0, 0, 10, 10};
  SendMessage(host.GetHwnd(), WM_SIZING, 0, reinterpret_cast<LPARAM>(&sizing));
  EXPECT_EQ(sizing, (Rect{0, 0, 300, 150}));
}

// Records the show notifications an element gets.
class ShowRecorder : public SWindow {
 public:
  std::vector<WPARAM> shows;

 protected:
  // Records WM_SHOWWINDOW's wParam, then lets the base handle the message as usual.
  LRESULT ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_SHOWWINDOW) shows.push_back(wParam);
    return SWindow::ProcessSwndMessage(msg, wParam, lParam);
  }
};

// inner hears only actual changes: the host shown (1), box hidden (0), box shown (1), host hidden
// (0). A repeated show or hide sends nothing.
TEST_F(HostWindow, ElementsHearWhenTheyOrTheirWindowShowOrHide) {
  SWindow* box = host_->GetRoot()->CreateChildren(L"<window name=\"box\"/>");
  auto* inner = static_cast<ShowRecorder*>(box->InsertChild(std::make_unique<ShowRecorder>()));
  host_->ShowWindow(SW_SHOWNORMAL);
  host_->ShowWindow(SW_SHOWNORMAL);  // no change, no notice
  box->SetVisible(false);
  box->SetVisible(false);
  box->SetVisible(true);
  host_->ShowWindow(SW_HIDE);
  EXPECT_EQ(inner->shows, (std::vector<WPARAM>{1, 0, 1, 0}));
}

}  // namespace
}  // namespace tw::ui
