// The web view in a real GTK window on the X display: the page is on screen
// and X clicks and keys reach it.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "platform/ui/gtk/GtkWindowSystem.h"
#include "tests/app/ui/controls/WebViewTestSupport.h"

using namespace tw::ui;

namespace tw::ui {
namespace {

using test::PumpUntil;
using WebViewOnGtk = test::WebViewFixture;

TEST_F(WebViewOnGtk, ShownAndUsed) {
  auto gtk = ui::GtkWindowSystem::Open();
  // Skips rather than fails where no display can be opened, so the test runs only where GTK can
  // reach an X server.
  if (!gtk) GTEST_SKIP() << "GTK cannot open the display";
  app_->SetWindowSystem(gtk);
  SWkeWebkit& web = Open();
  host_->MoveWindow(100, 100, 400, 300);
  web.SetAttribute(L"url", ui::Widen(server_.Url("/red")));
  ASSERT_TRUE(Loaded());
  // The host's native handle is taken as a GtkWidget, and its GdkWindow receives both the
  // screenshots and the simulated input.
  GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(host_->NativeWindow()->NativeHandle()));
  ASSERT_NE(window, nullptr);
  auto red = [&] {
    // Reads one on-screen pixel at the middle of the 400 by 300 window; the page counts as shown
    // once that pixel is almost pure red.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 200, 150, 1, 1);
    if (!shot) return false;
    const guchar* px = gdk_pixbuf_read_pixels(shot);
    bool isRed = px[0] > 240 && px[1] < 16 && px[2] < 16;
    g_object_unref(shot);
    return isRed;
  };
  EXPECT_TRUE(PumpUntil(red));
  // Press and release at window point 30,40; the page must report the same coordinates back.
  gdk_test_simulate_button(window, 30, 40, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
  gdk_test_simulate_button(window, 30, 40, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_RELEASE);
  EXPECT_TRUE(Message(L"down 30,40"));
  gdk_test_simulate_key(window, 30, 40, GDK_KEY_Return, static_cast<GdkModifierType>(0), GDK_KEY_PRESS);
  EXPECT_TRUE(Message(L"key Enter"));
  gdk_test_simulate_key(window, 30, 40, GDK_KEY_q, static_cast<GdkModifierType>(0), GDK_KEY_PRESS);
  EXPECT_TRUE(Message(L"key q"));
}

}  // namespace
}  // namespace tw::ui
