#include "platform/ui/gtk/GtkWorkerWindow.h"

#include <deque>
#include <functional>
#include <mutex>

#include "platform/base/DebugOutput.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/gtk/GtkNativeWindow.h"
#include "platform/ui/gtk/GtkWindowSystem.h"
#include "platform/win/Messages.h"

namespace tw::ui {
namespace {

// Posted to the relay window: events wait in the link.
UINT DeliverMessage() {
  static const UINT msg = tw::RegisterWindowMessage(L"TwGtkWorkerEvents");
  return msg;
}
// Posted to the relay window by Invalidate: paint the host.
UINT PaintMessage() {
  static const UINT msg = tw::RegisterWindowMessage(L"TwGtkWorkerPaint");
  return msg;
}

}  // namespace

// What the two threads share.
struct GtkWorkerWindow::Link {
  std::mutex mutex;
  cairo_surface_t* frame = nullptr;                     // guarded by mutex
  std::deque<std::function<void(SHostWnd&)>> events;  // guarded by mutex
  HWND relay = nullptr;                                 // set before the GTK side exists

  ~Link() {
    if (frame) cairo_surface_destroy(frame);
  }

  // GTK thread: queue an event for the host's thread.
  bool Queue(std::function<void(SHostWnd&)> event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
    if (tw::PostMessage(relay, DeliverMessage(), 0, 0)) return true;
    events.pop_back();  // the host's thread is gone or flooded
    return false;
  }
};

namespace {

// The GTK thread's client of the window: shows the latest frame and queues
// input for the host's thread.
class RelayClient : public IGtkWindowClient {
 public:
  explicit RelayClient(std::shared_ptr<GtkWorkerWindow::Link> link) : link_(std::move(link)) {}

  void Paint(cairo_t* cr) override {
    std::lock_guard lock(link_->mutex);
    if (!link_->frame) return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, link_->frame, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  void Mouse(UINT msg, Point pt, unsigned keys, int wheelDelta) override {
    link_->Queue([=](SHostWnd& host) { host.InjectMouse(msg, pt, keys, wheelDelta); });
  }
  void Key(UINT msg, UINT keyOrChar, unsigned modifiers) override {
    link_->Queue([=](SHostWnd& host) { host.InjectKey(msg, keyOrChar, modifiers); });
  }
  void BoundsChanged(const Rect& screen) override {
    link_->Queue([=](SHostWnd& host) { host.OnNativeBoundsChanged(screen); });
  }
  void CloseRequested() override {
    link_->Queue([](SHostWnd& host) { host.SendMessage(WM_CLOSE); });
  }
  bool Drop(Point pt, const std::vector<std::string>& paths) override {
    return link_->Queue([=](SHostWnd& host) { host.InjectDrop(pt, paths); });
  }
  void FocusChanged(bool in) override {
    link_->Queue([=](SHostWnd& host) { host.OnNativeFocusChanged(in); });
  }

 private:
  std::shared_ptr<GtkWorkerWindow::Link> link_;
};

}  // namespace

GtkWorkerWindow::GtkWorkerWindow(GtkWindowSystem& system, SHostWnd& host, const NativeWindowParams& params)
    : system_(system), host_(host), link_(std::make_shared<Link>()) {
  relay_ = tw::CreateMessageWindow(L"TwGtkRelay", L"", [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == DeliverMessage()) DeliverEvents();
    else if (msg == PaintMessage()) Paint();
    else return tw::DefWindowProc(hwnd, msg, wParam, lParam);
    return 0;
  });
  link_->relay = relay_;
  auto client = std::make_shared<RelayClient>(link_);
  if (!system_.RunOnGtkThread([&] {
        gtk_ = new GtkNativeWindow(client, params);  // destroyed on the GTK thread by ours
        widget_ = gtk_->NativeHandle();
      })) {
    tw::OutputDebugText("GTK thread unreachable: the window stays without a native window\n");
  }
}

GtkWorkerWindow::~GtkWorkerWindow() {
  *alive_ = false;
  if (gtk_) {
    GtkNativeWindow* gtk = gtk_;
    // Once this returns the GTK side queues nothing more.
    if (!system_.RunOnGtkThread([gtk] { delete gtk; })) {
      tw::OutputDebugText("GTK thread unreachable: a native window is left behind\n");
    }
  }
  tw::DestroyWindow(relay_);
}

void GtkWorkerWindow::Show(bool visible, bool activate) {
  if (visible) Invalidate();
  if (gtk_) system_.RunOnGtkThread([&] { gtk_->Show(visible, activate); });
}

void GtkWorkerWindow::ShowMinimized() {
  Invalidate();
  if (gtk_) system_.RunOnGtkThread([&] { gtk_->ShowMinimized(); });
}

void GtkWorkerWindow::Raise() {
  if (gtk_) system_.RunOnGtkThread([&] { gtk_->Raise(); });
}

void GtkWorkerWindow::SetBounds(const Rect& screen) {
  if (gtk_) system_.RunOnGtkThread([&] { gtk_->SetBounds(screen); });
  Invalidate();
}

void GtkWorkerWindow::SetTopmost(bool topmost) {
  if (gtk_) system_.RunOnGtkThread([&] { gtk_->SetTopmost(topmost); });
}

void GtkWorkerWindow::SetOpacity(std::uint8_t alpha) {
  if (gtk_) system_.RunOnGtkThread([&] { gtk_->SetOpacity(alpha); });
}

void GtkWorkerWindow::SetTitle(const std::wstring& title) {
  if (gtk_) system_.RunOnGtkThread([&] { gtk_->SetTitle(title); });
}

void GtkWorkerWindow::Invalidate() {
  // Painting waits for the host's thread to finish what it is doing, so a
  // burst of changes paints once.
  if (paintQueued_) return;
  paintQueued_ = tw::PostMessage(relay_, PaintMessage(), 0, 0);
}

void GtkWorkerWindow::BeginMoveDrag(Point screen) {
  if (gtk_) system_.RunOnGtkThread([&] { gtk_->BeginMoveDrag(screen); });
}

void GtkWorkerWindow::DeliverEvents() {
  std::deque<std::function<void(SHostWnd&)>> events;
  {
    std::lock_guard lock(link_->mutex);
    events.swap(link_->events);
  }
  const std::shared_ptr<bool> alive = alive_;
  for (auto& event : events) {
    event(host_);
    if (!*alive) return;  // an event closed the window
  }
}

void GtkWorkerWindow::Paint() {
  paintQueued_ = false;
  const Size size = host_.GetSize();
  if (size.cx <= 0 || size.cy <= 0) return;
  cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy);
  if (cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(frame);
    return;
  }
  cairo_t* cr = cairo_create(frame);
  {
    Canvas canvas(cr);
    host_.Render(canvas);
  }
  cairo_destroy(cr);
  cairo_surface_flush(frame);
  {
    std::lock_guard lock(link_->mutex);
    std::swap(link_->frame, frame);
  }
  if (frame) cairo_surface_destroy(frame);
  if (gtk_) system_.RunOnGtkThread([&] { gtk_->Invalidate(); });
}

}  // namespace tw::ui
