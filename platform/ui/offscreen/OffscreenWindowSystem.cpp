/*
 * Offscreen windows record what they are asked to do, stack by a shared counter, paint into their
 * own OffscreenSurface on demand, and follow a caption drag. The system hands out these windows, a
 * fixed work area, a clipboard string and a virtual clock. The clock moves only inside Advance,
 * which keeps picking the registered host with the earliest pending timer and fires that host's
 * due timers. In this way timers across all hosts run in time order.
 */
#include "platform/ui/offscreen/OffscreenWindowSystem.h"

#include <atomic>

#include "platform/ui/host/SHostWnd.h"

namespace tw::ui {

namespace {
// One counter shared by every window keeps stack orders comparable, and each show or raise takes a
// larger value.
std::atomic<std::uint64_t> gStackCounter{0};
}  // namespace

void OffscreenWindow::Show(bool visible, bool) {
  // Mapping puts a window on top, as on a display without a window manager.
  if (visible && !visible_) stackOrder_ = ++gStackCounter;
  visible_ = visible;
  minimized_ = false;
}

void OffscreenWindow::ShowMinimized() {
  if (!visible_) stackOrder_ = ++gStackCounter;
  visible_ = true;
  minimized_ = true;
}

void OffscreenWindow::Raise() {
  if (visible_) stackOrder_ = ++gStackCounter;
}

void OffscreenWindow::BeginMoveDrag(Point screen) {
  dragging_ = true;
  dragStart_ = screen;
  dragBounds_ = bounds_;
}

void OffscreenWindow::DragTo(Point screen) {
  if (!dragging_) return;
  // The offset is measured from where the drag began, so each call gives an absolute position
  // rather than an increment.
  Rect r = dragBounds_.Offset(screen.x - dragStart_.x, screen.y - dragStart_.y);
  host_.MoveWindow(r.left, r.top, r.Width(), r.Height());
}

const OffscreenSurface* OffscreenWindow::Snapshot() {
  if (!surface_.Render(host_)) return nullptr;
  return &surface_;
}

bool OffscreenWindow::WritePng(const std::string& path) {
  const OffscreenSurface* s = Snapshot();
  return s && s->WritePng(path);
}

std::unique_ptr<INativeWindow> OffscreenWindowSystem::CreateNativeWindow(SHostWnd& host, const NativeWindowParams&) {
  return std::make_unique<OffscreenWindow>(host);
}

Rect OffscreenWindowSystem::WorkArea(Point) const { return {0, 0, 1920, 1040}; }

void OffscreenWindowSystem::AddClockClient(SHostWnd* host) {
  std::lock_guard<std::mutex> lock(clientsLock_);
  clients_.insert(host);
}

void OffscreenWindowSystem::RemoveClockClient(SHostWnd* host) {
  std::lock_guard<std::mutex> lock(clientsLock_);
  clients_.erase(host);
}

void OffscreenWindowSystem::Advance(std::int64_t ms) {
  const std::int64_t target = now_ + ms;
  while (true) {
    SHostWnd* next = nullptr;
    // due starts just past target, so a timer due after target is never picked. A negative
    // NextTimerDue is skipped as meaning nothing pending.
    std::int64_t due = target + 1;
    {
      // Timers fire outside the lock: a firing timer may make or end a host.
      std::lock_guard<std::mutex> lock(clientsLock_);
      for (SHostWnd* h : clients_) {
        std::int64_t d = h->NextTimerDue();
        if (d >= 0 && d < due) {
          due = d;
          next = h;
        }
      }
    }
    if (!next) break;
    // max keeps the clock from going back when a timer is already overdue: at now 100, a timer due
    // at 90 fires at 100.
    now_ = std::max(now_, due);
    next->FireDueTimers(now_);
  }
  // After the last due timer the clock still lands exactly on target.
  now_ = target;
}

}  // namespace tw::ui
