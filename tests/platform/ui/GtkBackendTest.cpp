// The GTK backend under a real X server (Xvfb in CI): a window opens and
// shows its elements, and a click, a key and a drop reach their elements.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "tests/support/PumpUntil.h"
#include "platform/ui/gtk/GtkFilePicker.h"
#include "platform/ui/gtk/GtkNativeWindow.h"
#include "platform/ui/gtk/GtkWindowSystem.h"
#include "platform/ui/gtk/GtkWorkerWindow.h"
#include "platform/win/Messages.h"
#include "platform/win/WorkerThread.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

// GTK, GLib, cairo and fontconfig are not instrumented and synchronise in
// ways ThreadSanitizer cannot see (their own atomics and thread pools): under
// it, only the accesses of our own code count.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }

namespace tw::ui {
namespace {

using twtest::PumpUntil;

class PathSink : public IDropTarget {
 public:
  void OnDrop(const std::vector<std::string>& p) override { paths = p; }
  std::vector<std::string> paths;
};

class GtkBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    app_ = test::MakeApp();
    // Synthesised X events are core events; GDK takes them without XInput 2.
    setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus in tests
    auto gtk = GtkWindowSystem::Open();
    if (!gtk) GTEST_SKIP() << "GTK cannot open the display";
    app_->SetWindowSystem(gtk);
    host_ = std::make_unique<test::RecordingHost>(L"LAYOUT:dlg_sample");
    ASSERT_NE(host_->Create(), nullptr);
    native_ = dynamic_cast<GtkNativeWindow*>(host_->NativeWindow());
    ASSERT_NE(native_, nullptr);
    host_->MoveWindow(100, 100, 400, 300);
    host_->ShowWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(native_->Widget()) && !host_->IsDirty(); }));
  }
  void TearDown() override {
    host_.reset();
    app_.reset();
  }
  GdkWindow* Gdk() const { return gtk_widget_get_window(native_->Widget()); }

  std::unique_ptr<UiApp> app_;
  std::unique_ptr<test::RecordingHost> host_;
  GtkNativeWindow* native_ = nullptr;
};

// The chooser opens in the folder it is given (never in "Recent", where a
// typed path is not taken) and lies inside the screen's work area.
TEST_F(GtkBackend, TheFileChooserOpensInItsFolderAndFitsTheScreen) {
  test::TempDir dir;
  GtkFilePicker picker;
  PickRequest request;
  request.owner = host_->GetHwnd();
  request.startFolder = dir.Path();
  struct Seen {
    GtkFilePicker* picker;
    std::string folder;
    GdkRectangle frame{}, area{};
    int ticks = 0;
  } seen{&picker};
  g_timeout_add(100, [](gpointer data) -> gboolean {
    auto* s = static_cast<Seen*>(data);
    GList* all = gtk_window_list_toplevels();
    GtkWidget* chooser = nullptr;
    for (GList* w = all; w; w = w->next) {
      if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) chooser = GTK_WIDGET(w->data);
    }
    g_list_free(all);
    if (!chooser) return G_SOURCE_CONTINUE;
    GdkWindow* window = gtk_widget_get_window(chooser);
    gdk_window_get_frame_extents(window, &s->frame);
    gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_window_get_display(window), window), &s->area);
    // The folder is set once the chooser has read it.
    if (gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser))) {
      s->folder = folder;
      g_free(folder);
    }
    if (s->folder.empty() && ++s->ticks < 50) return G_SOURCE_CONTINUE;
    s->picker->Close();
    return G_SOURCE_REMOVE;
  }, &seen);
  EXPECT_FALSE(picker.Pick(request));
  EXPECT_EQ(seen.folder, dir.Path());
  EXPECT_GT(seen.frame.height, 100) << seen.frame.width << "x" << seen.frame.height << " in " << seen.area.width << "x"
                                    << seen.area.height;
  EXPECT_LE(seen.frame.height, seen.area.height);
  EXPECT_LE(seen.frame.width, seen.area.width);
  EXPECT_GE(seen.frame.y, seen.area.y);
  EXPECT_LE(seen.frame.y + seen.frame.height, seen.area.y + seen.area.height);
}

TEST_F(GtkBackend, WindowShowsItsElements) {
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(Gdk(), 0, 0, 400, 300);
  ASSERT_NE(shot, nullptr);
  if (const char* dir = std::getenv("TW_UI_SNAPSHOT_DIR")) {
    gdk_pixbuf_save(shot, (std::string(dir) + "/gtk_sample.png").c_str(), "png", nullptr, nullptr);
  }
  auto pixel = [&](Point p) {
    int n = gdk_pixbuf_get_n_channels(shot);
    const guchar* px = gdk_pixbuf_read_pixels(shot) + p.y * gdk_pixbuf_get_rowstride(shot) + p.x * n;
    return Color{px[0], px[1], px[2], 255};
  };
  auto near = [](Color a, Color b) { return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12; };
  EXPECT_TRUE(near(pixel({200, 9}), Color{0x01, 0x7F, 0xFF, 255}));  // caption
  Rect ok = host_->FindChildByName(L"btn_ok")->GetWindowRect();
  EXPECT_TRUE(near(pixel({ok.left + 4, ok.top + 4}), Color{0x01, 0x7F, 0xFF, 255}));
  Rect bar = host_->FindChildByName(L"pg_sample")->GetWindowRect();
  EXPECT_TRUE(near(pixel({bar.right - 20, (bar.top + bar.bottom) / 2}), Color{0xE5, 0xE5, 0xE5, 255}));
  g_object_unref(shot);
}

TEST_F(GtkBackend, ScriptedClickAndKeyReachTheirElements) {
  std::vector<std::wstring> commands;
  for (const wchar_t* name : {L"btn_ok", L"btn_close"}) {
    host_->FindChildByName(name)->SubscribeEvent(kEvtCmd, [&commands](EventArgs& e) {
      commands.push_back(e.senderName);
      return true;
    });
  }
  Point p = test::CentreOf(*host_, L"btn_ok");
  gdk_test_simulate_button(Gdk(), p.x, p.y, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
  gdk_test_simulate_button(Gdk(), p.x, p.y, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_RELEASE);
  ASSERT_TRUE(PumpUntil([&] { return !commands.empty(); }));
  EXPECT_EQ(commands, std::vector<std::wstring>{L"btn_ok"});
  gdk_test_simulate_key(Gdk(), p.x, p.y, GDK_KEY_Escape, static_cast<GdkModifierType>(0), GDK_KEY_PRESS);
  ASSERT_TRUE(PumpUntil([&] { return commands.size() == 2; }));
  EXPECT_EQ(commands.back(), L"btn_close");
}

TEST_F(GtkBackend, DroppedUrisReachTheRegisteredElementAsPaths) {
  auto sink = std::make_shared<PathSink>();
  host_->FindChildByName(L"body")->SetDropTarget(sink);
  Point p = test::CentreOf(*host_, L"txt_line");
  EXPECT_TRUE(native_->DeliverUriList(p, {"file:///tmp/a%20b.zip", "http://example.invalid/x", "file:///tmp/%E6%96%87.7z"}));
  EXPECT_EQ(sink->paths, (std::vector<std::string>{"/tmp/a b.zip", "/tmp/文.7z"}));
}

TEST_F(GtkBackend, MoveTopmostAndOpacityReachTheWindow) {
  host_->SetOpacity(128);
  EXPECT_NEAR(gtk_widget_get_opacity(native_->Widget()), 128 / 255.0, 0.01);
  host_->MoveWindow(150, 120, 420, 320);
  ASSERT_TRUE(PumpUntil([&] {
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(native_->Widget()), &w, &h);
    return w == 420 && h == 320;
  }));
  EXPECT_EQ(host_->FindChildByName(L"btn_ok")->GetWindowRect().right, 420 - 7 - 12);
}

// Distinct colours in a window's pixels as the X server shows them.
int ColoursShown(GdkWindow* window) {
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
  if (!shot) return 0;
  const guchar* px = gdk_pixbuf_read_pixels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < gdk_pixbuf_get_height(shot); y += 3) {
    for (int x = 0; x < gdk_pixbuf_get_width(shot); x += 3) {
      const guchar* p = px + y * stride + x * channels;
      colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
  }
  g_object_unref(shot);
  return static_cast<int>(colours.size());
}

// A dialog run by a worker (the name-conflict dialog is one) keeps its tree
// and loop on the worker; its GTK window lives on this thread, shows what the
// worker paints, and brings the click back to the worker.
TEST_F(GtkBackend, DialogOnAWorkerKeepsGtkOnTheGtkThread) {
  std::atomic<GtkWidget*> widget{nullptr};
  std::atomic<bool> proxied{false};
  std::atomic<int> clickX{0}, clickY{0};
  std::atomic<DWORD> ranOn{0};
  int code = 0;
  HWND owner = host_->GetHwnd();
  WorkerThread worker([&] {
    test::ScriptedDialog dlg(L"LAYOUT:dlg_sample");
    dlg.script = [&](test::ScriptedDialog& d) {
      proxied = dynamic_cast<GtkWorkerWindow*>(d.NativeWindow()) != nullptr;
      Point p = d.CentreOf(L"btn_no");
      clickX = p.x;
      clickY = p.y;
      widget = static_cast<GtkWidget*>(d.NativeWindow()->NativeHandle());
    };
    code = dlg.DoModal(owner);  // owned by a window of the GTK thread
    ranOn = GetCurrentThreadId();
  });
  ASSERT_TRUE(PumpUntil([&] { return widget.load() && gtk_widget_get_mapped(widget.load()); }));
  EXPECT_TRUE(proxied);
  EXPECT_FALSE(host_->IsWindowEnabled());  // its owner is disabled while it runs
  GdkWindow* gdk = gtk_widget_get_window(widget.load());
  // The worker's painting reaches the screen.
  EXPECT_TRUE(PumpUntil([&] { return ColoursShown(gdk) > 2; }));
  gdk_test_simulate_button(gdk, clickX, clickY, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
  gdk_test_simulate_button(gdk, clickX, clickY, 1, static_cast<GdkModifierType>(0), GDK_BUTTON_RELEASE);
  ASSERT_TRUE(PumpUntil([&] { return ranOn.load() != 0; }));
  worker.Join();
  EXPECT_EQ(code, 2);
  EXPECT_NE(ranOn.load(), GetCurrentThreadId());
  EXPECT_TRUE(host_->IsWindowEnabled());
}

}  // namespace
}  // namespace tw::ui
