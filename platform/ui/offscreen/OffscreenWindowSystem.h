#pragma once
// The offscreen windowing system: every window an image surface of its size
// on a virtual screen of 1920 x 1080 (work area less a 40-pixel panel at the
// bottom), a virtual clock that only moves when a test advances it, and
// snapshots as PNG.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/ui/host/IWindowSystem.h"
#include "platform/ui/offscreen/OffscreenSurface.h"

namespace tw::ui {

class OffscreenWindow : public INativeWindow {
 public:
  explicit OffscreenWindow(SHostWnd& host) : host_(host) {}
  void Show(bool visible, bool) override;
  void ShowMinimized() override;
  void Raise() override;
  void SetBounds(const Rect& screen) override { bounds_ = screen; }
  void SetTopmost(bool topmost) override { topmost_ = topmost; }
  void SetOpacity(std::uint8_t alpha) override { opacity_ = alpha; }
  void SetTitle(const std::wstring& title) override { title_ = title; }
  void Invalidate() override { ++invalidations_; }
  void BeginMoveDrag(Point screen) override;

  bool Visible() const { return visible_; }
  bool Minimized() const { return minimized_; }
  // Windows stack in the order they were last shown or raised: the greater
  // the later, the higher.
  std::uint64_t StackOrder() const { return stackOrder_; }
  Rect Bounds() const { return bounds_; }
  bool Topmost() const { return topmost_; }
  std::uint8_t Opacity() const { return opacity_; }
  const std::wstring& Title() const { return title_; }
  bool Dragging() const { return dragging_; }
  // Paints the host now; null when it has no size.
  const OffscreenSurface* Snapshot();
  bool WritePng(const std::string& path);

  // A caption drag in progress follows the pointer until the button is up.
  void DragTo(Point screen);
  void EndDrag() { dragging_ = false; }

 private:
  SHostWnd& host_;
  OffscreenSurface surface_;
  bool visible_ = false;
  bool minimized_ = false;
  std::uint64_t stackOrder_ = 0;
  Rect bounds_;
  bool topmost_ = false;
  std::uint8_t opacity_ = 255;
  std::wstring title_;
  int invalidations_ = 0;
  bool dragging_ = false;
  Point dragStart_;
  Rect dragBounds_;
};

class OffscreenWindowSystem : public IWindowSystem {
 public:
  std::unique_ptr<INativeWindow> CreateNativeWindow(SHostWnd& host, const NativeWindowParams& params) override;
  Rect WorkArea(Point near) const override;
  int DpiPercentAt(Point) const override { return dpiPercent_; }
  void SetDpiPercent(int percent) { dpiPercent_ = percent; }
  bool IsComposited() const override { return composited_; }
  void SetComposited(bool composited) { composited_ = composited; }
  bool HasVirtualClock() const override { return true; }
  std::int64_t NowMs() const override { return now_; }
  void AddClockClient(SHostWnd* host) override;
  void RemoveClockClient(SHostWnd* host) override;
  void SetClipboardText(const std::wstring& text) override { clipboard_ = text; }
  std::wstring GetClipboardText() const override { return clipboard_; }

  // Moves the clock on, firing every element timer and timeline tick that
  // falls due on the way, in time order.
  void Advance(std::int64_t ms);

 private:
  std::int64_t now_ = 0;
  // Hosts made and destroyed on other threads (dialogs of worker threads)
  // join and leave the clock while the test thread advances it.
  std::mutex clientsLock_;
  std::set<SHostWnd*> clients_;  // guarded by clientsLock_
  std::wstring clipboard_;
  int dpiPercent_ = 100;
  bool composited_ = true;
};

}  // namespace tw::ui
