// The program's small windows in real GTK windows under an X server (Xvfb
// in CI): a tip, a toast, a tooltip and the work mask with its animation
// each show what they should on the screen.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "tests/support/PumpUntil.h"
#include "app/shell/classes/ShellClasses.h"
#include "app/ui/dialogs/SDlgTipChina.h"
#include "app/ui/gif/SGifPlayer.h"
#include "app/ui/windows/SDlgMoDal.h"
#include "app/ui/windows/SDlgToastOwn.h"
#include "app/ui/windows/SMgrTooltip.h"
#include "app/ui/windows/STooltip.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/ui/gtk/GtkNativeWindow.h"
#include "platform/ui/gtk/GtkWindowSystem.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::shell;
using namespace tw::ui;

namespace {

using tw::ui::Color;
using tw::ui::Rect;

using twtest::PumpUntil;

// Returns null when the host has no native window or its native window is not a GtkNativeWindow,
// because dynamic_cast yields null in both cases; every caller treats null as "not on screen".
GtkWidget* WidgetOf(tw::ui::SHostWnd& host) {
  auto* native = dynamic_cast<tw::ui::GtkNativeWindow*>(host.NativeWindow());
  return native ? native->Widget() : nullptr;
}

// True only once GTK has mapped the widget and the host has no repaint pending, so a screenshot
// taken after this sees drawn pixels rather than an empty window.
bool Mapped(tw::ui::SHostWnd& host) {
  GtkWidget* w = WidgetOf(host);
  return w && gtk_widget_get_mapped(w) && !host.IsDirty();
}

// The window's pixels as the X server has them; counts pixels near a colour.
class Screenshot {
 public:
  // Grabs the window's area from its origin at the host's current size; with no widget, shot_
  // stays null and Ok() reports false. When TW_UI_SNAPSHOT_DIR is set, the grab is also saved
  // there as a PNG under keepAs so a failed run can be inspected.
  Screenshot(tw::ui::SHostWnd& host, const char* keepAs) {
    GtkWidget* w = WidgetOf(host);
    if (!w) return;
    tw::ui::Size s = host.GetSize();
    shot_ = gdk_pixbuf_get_from_window(gtk_widget_get_window(w), 0, 0, s.cx, s.cy);
    if (shot_ && std::getenv("TW_UI_SNAPSHOT_DIR")) {
      gdk_pixbuf_save(shot_, (std::string(std::getenv("TW_UI_SNAPSHOT_DIR")) + "/" + keepAs).c_str(), "png", nullptr,
                      nullptr);
    }
  }
  // The pixbuf from gdk_pixbuf_get_from_window is a new reference owned here, so it is dropped
  // exactly once.
  ~Screenshot() {
    if (shot_) g_object_unref(shot_);
  }
  bool Ok() const { return shot_ != nullptr; }
  // Call only when Ok() is true. The rectangle is in window coordinates and is clamped to the
  // grab, so only its overlap with the window is counted. A pixel matches when each of red, green
  // and blue is within tolerance of c, and alpha is not compared. For example, with tolerance 40
  // and c = {0x01, 0x7F, 0xFF}, red values 0 to 41 match.
  int Count(const Rect& r, Color c, int tolerance = 40) const {
    int n = 0, channels = gdk_pixbuf_get_n_channels(shot_);
    for (int y = std::max(0, r.top); y < std::min(gdk_pixbuf_get_height(shot_), r.bottom); ++y) {
      for (int x = std::max(0, r.left); x < std::min(gdk_pixbuf_get_width(shot_), r.right); ++x) {
        // Rows are stepped by the rowstride, not width times channels, because a pixbuf row may be
        // padded; channels is 3 or 4 depending on alpha.
        const guchar* p = gdk_pixbuf_read_pixels(shot_) + y * gdk_pixbuf_get_rowstride(shot_) + x * channels;
        if (std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance) ++n;
      }
    }
    return n;
  }

 private:
  GdkPixbuf* shot_ = nullptr;
};

// Skips the test when there is no DISPLAY or GTK cannot open it. NO_AT_BRIDGE is set before GTK is
// opened so it is already in place when GTK starts.
class GtkFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    app_ = tw::ui::test::MakeApp();
    RegisterShellClasses(app_->Factory());
    setenv("NO_AT_BRIDGE", "1", 1);
    auto gtk = tw::ui::GtkWindowSystem::Open();
    if (!gtk) GTEST_SKIP() << "GTK cannot open the display";
    app_->SetWindowSystem(gtk);
  }
  // The toast is a process-wide instance, so it is destroyed before the app goes, and no test
  // starts with an earlier test's toast.
  void TearDown() override {
    SDlgToastOwn::DestroyInstance();
    app_.reset();
  }
  std::unique_ptr<tw::ui::UiApp> app_;
};

// Runs script inside the dialog's own modal loop. On WM_INITDIALOG the dialog posts itself a
// private message, and the script runs only when that message is dispatched, after initialisation
// has returned. The script can therefore pump messages and inspect the live dialog while DoModal
// is still blocked.
class ShownTip : public SDlgTipChina {
 public:
  using SDlgTipChina::SDlgTipChina;
  std::function<void(ShownTip&)> script;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override {
    // A private id above WM_USER that is answered here and never passed to the base dialog.
    static const tw::UINT kRun = tw::WM_USER + 0x77;
    // Posted rather than run in place, so WM_INITDIALOG still reaches the base class and the
    // script waits until the dialog is running.
    if (msg == tw::WM_INITDIALOG) tw::PostMessage(GetHwnd(), kRun, 0, 0);
    if (msg == kRun) {
      if (script) script(*this);
      return 0;
    }
    return SDlgTipChina::ProcessWindowMessage(msg, wParam, lParam);
  }
};

// DoModal returns only after the script calls EndDialog. checked shows that the script actually
// ran and got past its assertions.
TEST_F(GtkFaces, TipShowsItsTextAndButtons) {
  ShownTip tip(app_->Tr(L"提示"), app_->Tr(L"确定"), app_->Tr(L"取消"));
  tip.AddText(app_->Tr(L"是否关闭客户端?"));
  bool checked = false;
  tip.script = [&](ShownTip& d) {
    ASSERT_TRUE(PumpUntil([&] { return Mapped(d); }));
    Screenshot shot(d, "gtk_tip.png");
    ASSERT_TRUE(shot.Ok());
    // More than 500 pixels near the button's blue inside btn_ok's rectangle show that the button
    // face was painted. Child rectangles are relative to the host window, which matches the grab's
    // origin.
    EXPECT_GT(shot.Count(d.FindChildByName(L"btn_ok")->GetWindowRect(), {0x01, 0x7F, 0xFF, 255}), 500);
    // The wider tolerance of 60 also catches the blended edges of the dark grey glyphs; more than
    // 30 such pixels show that some text was drawn.
    EXPECT_GT(shot.Count(d.FindChildByName(L"wnd_tip")->GetWindowRect(), {0x33, 0x33, 0x33, 255}, 60), 30);
    checked = true;
    d.EndDialog(kDlgEndOk);
  };
  EXPECT_EQ(tip.DoModal(nullptr), kDlgEndOk);
  EXPECT_TRUE(checked);
}

// With no compositing manager (plain Xvfb) nothing blends the mask's
// alpha: the screen under a tip must still show the owner, dimmed, and not
// a black rectangle.
TEST_F(GtkFaces, WithoutACompositorTheMaskShowsTheOwnerNotBlack) {
  // Only a bare X server shows the unblended mask, so the test is skipped when a compositor runs.
  if (gdk_screen_is_composited(gdk_screen_get_default())) GTEST_SKIP() << "a compositing manager runs";
  SDlgBaseWnd owner(L"LAYOUT:dlg_sample");
  ASSERT_NE(owner.Create(), nullptr);
  owner.MoveWindow(200, 150, 500, 360);
  owner.ShowWindow(tw::SW_SHOWNORMAL);
  ASSERT_TRUE(PumpUntil([&] { return Mapped(owner); }));
  ShownTip tip(app_->Tr(L"提示"), app_->Tr(L"确定"), app_->Tr(L"取消"));
  tip.AddText(app_->Tr(L"是否关闭客户端?"));
  int black = -1, total = 0;
  tip.script = [&](ShownTip& d) {
    SDlgBaseWnd* mask = d.GetMaskWindow();
    ASSERT_NE(mask, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Mapped(*mask) && Mapped(d); }));
    // What the screen shows above and left of the tip, inside the mask.
    const Rect m = mask->GetWindowRect();
    const Rect t = d.GetWindowRect();
    // A band inside the mask, running from 10 pixels in at its top-left to 4 pixels short of the
    // tip's left and top edges, never smaller than 10 by 10. For example, with the mask at (200,
    // 150) and the tip at (420, 300), the band is (210, 160) to (416, 296).
    const Rect region{m.left + 10, m.top + 10, std::max(m.left + 20, t.left - 4), std::max(m.top + 20, t.top - 4)};
    // The root window is read, so the grab holds what the screen actually shows, including the
    // owner under the mask, and not the mask's own buffer.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), region.left, region.top,
                                                 region.Width(), region.Height());
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("TW_UI_SNAPSHOT_DIR")) {
      gdk_pixbuf_save(shot, (std::string(dir) + "/gtk_mask_bare.png").c_str(), "png", nullptr, nullptr);
    }
    black = 0;
    const int channels = gdk_pixbuf_get_n_channels(shot);
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
      for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
        const guchar* p = gdk_pixbuf_read_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * channels;
        // A pixel counts as black when all three channels are below 40.
        black += p[0] < 40 && p[1] < 40 && p[2] < 40;
        ++total;
      }
    }
    g_object_unref(shot);
    d.EndDialog(kDlgEndOk);
  };
  EXPECT_EQ(tip.DoModal(owner.GetHwnd()), kDlgEndOk);
  // More than 1000 pixels shows the band was large enough to judge; fewer than a tenth black shows
  // the owner still shows through.
  EXPECT_GT(total, 1000);
  EXPECT_LT(black, total / 10);
}

// Show maps the toast, its text is checked, and the toast must then hide itself by its own timer
// while messages are pumped.
TEST_F(GtkFaces, ToastShowsAndGoesAfterASecond) {
  SDlgToastOwn& toast = SDlgToastOwn::Instance();
  toast.Show(app_->Tr(L"文件已无压缩空间"));
  ASSERT_TRUE(PumpUntil([&] { return Mapped(toast); }));
  Screenshot shot(toast, "gtk_toast.png");
  ASSERT_TRUE(shot.Ok());
  // Near-white text pixels inside the toast's text element, with tolerance 60 for antialiased
  // edges.
  EXPECT_GT(shot.Count(toast.FindChildByName(L"toast_wnd_tip")->GetWindowRect(), {255, 255, 255, 255}, 60), 20);
  // A tick a busy machine missed is not made up, so allow for a slow one.
  EXPECT_TRUE(PumpUntil([&] { return !toast.IsVisible(); }));
}

TEST_F(GtkFaces, ElementTooltipShowsAboveItsElement) {
  SDlgBaseWnd host(L"LAYOUT:dlg_sample");
  ASSERT_NE(host.Create(), nullptr);
  host.MoveWindow(200, 300, 400, 300);
  host.ShowWindow(tw::SW_SHOWNORMAL);
  ASSERT_TRUE(PumpUntil([&] { return Mapped(host); }));
  tw::ui::SWindow* target = host.FindChildByName(L"btn_ok");
  // A long path, so the tooltip's size comes from a lot of text.
  target->SetToolTipText(L"/home/user/archives/a very long file name that goes on and on.7z");
  STooltip tip;
  host.GetTooltipManager()->SetWindowTip(target, &tip);
  tw::ui::Point p = tw::ui::test::CentreOf(host, L"btn_ok");
  // The same move is injected twice at the button's centre.
  host.InjectMouse(tw::ui::WM_MOUSEMOVE, p);
  host.InjectMouse(tw::ui::WM_MOUSEMOVE, p);
  ASSERT_TRUE(PumpUntil([&] { return tip.IsVisible() && Mapped(tip); }));
  Rect r = tip.GetWindowRect();
  // The tip's bottom sits 2 pixels above the button in screen coordinates: the host's top of 300
  // plus the button's top inside the host. A button top of 250 gives a bottom of 548.
  EXPECT_EQ(r.bottom, 300 + target->GetWindowRect().top - 2);
  Screenshot shot(tip, "gtk_tooltip.png");
  ASSERT_TRUE(shot.Ok());
  Rect frame = tip.FindChildByName(L"txt_tip")->GetWindowRect();
  // The tight tolerance of 16 matches only the dark frame colour, and at least a third of the
  // frame must have it; the next check looks for the white text on top.
  EXPECT_GT(shot.Count(frame, {0x1C, 0x1C, 0x22, 255}, 16), frame.Width() * frame.Height() / 3);
  EXPECT_GT(shot.Count(frame, {255, 255, 255, 255}, 60), 30);
}

// Shown without activation. The GIF frame must advance while messages are pumped, and hiding the
// mask must stop the animation.
TEST_F(GtkFaces, WorkMaskAnimatesWhileShown) {
  SDlgMoDal mask;
  ASSERT_NE(mask.Create(), nullptr);
  mask.MoveWindow(100, 100, 600, 400);
  mask.ShowWindow(tw::SW_SHOWNOACTIVATE);
  ASSERT_TRUE(PumpUntil([&] { return Mapped(mask); }));
  auto* player = mask.FindChildByName2<SGifPlayer>(L"gif_loading");
  ASSERT_NE(player, nullptr);
  int first = player->GetCurrentFrame();
  EXPECT_TRUE(PumpUntil([&] { return player->GetCurrentFrame() != first; }));
  // Waits for the repaint of the latest frame before grabbing, so the grab is not of a half-drawn
  // window.
  ASSERT_TRUE(PumpUntil([&] { return !mask.IsDirty(); }));
  Screenshot shot(mask, "gtk_mask.png");
  ASSERT_TRUE(shot.Ok());
  EXPECT_GT(shot.Count(player->GetWindowRect(), {255, 255, 255, 255}, 60), 20);
  mask.ShowWindow(tw::SW_HIDE);
  EXPECT_FALSE(player->IsAnimating());
}

}  // namespace
