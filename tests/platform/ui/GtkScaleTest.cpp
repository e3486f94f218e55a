// A desktop that scales by a whole number (GDK_SCALE=2) under a real X server:
// GTK draws each logical pixel as two device pixels, so the program's own
// scale stays that of the font resolution. Its own program: GDK reads the
// variable once, when the display opens.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/gtk/GtkNativeWindow.h"
#include "platform/ui/gtk/GtkWindowSystem.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/support/PumpUntil.h"

namespace tw::ui {
namespace {

TEST(GtkScale, AWholeNumberDesktopScaleIsLeftToGtk) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  setenv("GDK_SCALE", "2", 1);
  unsetenv("GDK_DPI_SCALE");
  setenv("NO_AT_BRIDGE", "1", 1);
  auto app = test::MakeApp();
  auto gtk = GtkWindowSystem::Open();
  if (!gtk) GTEST_SKIP() << "GTK cannot open the display";
  app->SetWindowSystem(gtk);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(), 0, 0);
  ASSERT_NE(monitor, nullptr);
  ASSERT_EQ(gdk_monitor_get_scale_factor(monitor), 2);

  EXPECT_EQ(gtk->DpiPercentAt({0, 0}), 100);

  // A window of 400 x 300 takes 800 x 600 device pixels.
  auto host = std::make_unique<test::RecordingHost>(L"LAYOUT:dlg_sample");
  ASSERT_NE(host->Create(), nullptr);
  auto* native = dynamic_cast<GtkNativeWindow*>(host->NativeWindow());
  ASSERT_NE(native, nullptr);
  host->MoveWindow(50, 50, 400, 300);
  host->ShowWindow(SW_SHOWNORMAL);
  ASSERT_TRUE(twtest::PumpUntil([&] { return gtk_widget_get_mapped(native->Widget()) && !host->IsDirty(); }));
  GdkWindow* window = gtk_widget_get_window(native->Widget());
  EXPECT_EQ(gdk_window_get_width(window) * gdk_window_get_scale_factor(window), 800);
  host.reset();
}

}  // namespace
}  // namespace tw::ui
