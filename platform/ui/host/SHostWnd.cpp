/*
 * Runs a host window. It builds its element tree and styles from a layout and owns a message
 * window on the thread that created it. It mirrors size, title, visibility and stacking onto the
 * native window that the window system provides. Injected mouse, key and drop input passes through
 * message filters and reaches elements by hit test, capture or focus. Elements are held by handle,
 * so a destroyed element drops out of hover, focus, capture, tooltip and timers. Element timers
 * run on the window system's virtual clock when it has one, and otherwise on layer timers of the
 * message window. A process-wide table maps handles to hosts under a lock, and registered messages
 * let another thread destroy a host, read its owner state or enable it.
 */
#include "platform/ui/host/SHostWnd.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/ui/offscreen/OffscreenWindowSystem.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"

namespace tw::ui {
namespace {

// Live host windows by handle. A host belongs to the thread that made it;
// a dialog may run on a worker thread, so the table has a lock.
std::mutex gHostsMutex;
// Entries are added on the first message a host's WndProc sees and removed on WM_DESTROY or in the
// destructor.
std::map<HWND, SHostWnd*>& Hosts() {  // guarded by gHostsMutex
  static std::map<HWND, SHostWnd*> hosts;
  return hosts;
}

// Sent by a thread that destroys a host it does not own.
UINT DestroyRequestMessage() {
  static const UINT msg = tw::RegisterWindowMessage(L"TwHostDestroyRequest");
  return msg;
}
// Sent by a window of another thread: lParam is an OwnerView to fill.
UINT OwnerViewMessage() {
  static const UINT msg = tw::RegisterWindowMessage(L"TwHostOwnerView");
  return msg;
}
// Sent by a window of another thread: wParam enables or disables.
UINT OwnerEnableMessage() {
  static const UINT msg = tw::RegisterWindowMessage(L"TwHostOwnerEnable");
  return msg;
}

// True when the calling thread created the window; only then may its host be touched directly.
bool OnOwnerThread(HWND hwnd) { return tw::GetWindowThreadProcessId(hwnd, nullptr) == tw::GetCurrentThreadId(); }

// Packs a client point as lParam with x in the low 16 bits and y in the high 16, each truncated;
// for example (10, -1) gives 0xFFFF000A.
LPARAM PointParam(Point pt) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(pt.y & 0xFFFF) << 16) | static_cast<std::uint32_t>(pt.x & 0xFFFF));
}

}  // namespace

SHostWnd::SHostWnd(std::wstring layoutName) : layoutName_(std::move(layoutName)) {}

SHostWnd::~SHostWnd() {
  // The window goes first, so WM_DESTROY still reaches this object with its tree intact; from
  // another thread this waits for the owner thread.
  DestroyWindow();
  {
    // A window whose thread ended without destroying it must not keep
    // pointing here.
    std::lock_guard lock(gHostsMutex);
    std::erase_if(Hosts(), [this](const auto& entry) { return entry.second == this; });
  }
  // Set before the tree is released, so that OnElementDestroyed calls made during teardown leave
  // the tooltip alone.
  destroying_ = true;
  root_.reset();
  if (UiApp* app = UiApp::Current()) {
    // Only a pool this host pushed is removed, and the host leaves the clock's clients so the
    // virtual clock stops calling it.
    if (stylesPushed_) app->RemoveStylePool(ownStyles_);
    app->WindowSystem().RemoveClockClient(this);
  }
}

// --- tree -------------------------------------------------------------------

bool SHostWnd::CreateFromLayout(int scale) {
  // Fails without a current app or without a LAYOUT resource of this name; the scale is snapped to
  // a step before the tree is built.
  UiApp* app = UiApp::Current();
  if (!app) return false;
  auto node = app->LoadLayout(layoutName_, L"LAYOUT");
  if (!node) return false;
  scale_ = ScaleStepOf(scale);
  return InitFromXml(*node);
}

bool SHostWnd::CreateFromLayoutText(std::string_view xml, int scale) {
  UiApp* app = UiApp::Current();
  if (!app) return false;
  // A parse error is reported to the app and leaves the host without a tree.
  auto result = ParseLayout(xml, layoutName_);
  if (auto* err = std::get_if<LayoutError>(&result)) {
    app->ReportError(*err);
    return false;
  }
  scale_ = ScaleStepOf(scale);
  return InitFromXml(std::get<LayoutNode>(result));
}

void SHostWnd::LoadThemeStyles(const LayoutNode& node, std::wstring_view themeName) {
  UiApp* app = UiApp::Current();
  // A previous theme's pool is cleared and withdrawn from the app before the new theme loads, so
  // switching themes never leaves two pools pushed.
  if (!ownStyles_->Empty()) {
    ownStyles_->Clear();
    if (stylesPushed_ && app) app->RemoveStylePool(ownStyles_);
    stylesPushed_ = false;
  }
  const LayoutNode* theme = node.Child(L"themeStyle");
  if (!theme) return;
  // Only the first style child whose theme attribute equals the name exactly is loaded; the tag
  // itself is compared without case.
  for (const auto& style : theme->children) {
    const std::wstring* name = style.Attr(L"theme");
    if (IEquals(style.tag, L"style") && name && *name == themeName) {
      ownStyles_->Load(style);
      break;
    }
  }
  // The pool is pushed only when it holds something; an absent or empty theme pushes nothing.
  if (!ownStyles_->Empty() && app) {
    app->PushStylePool(ownStyles_);
    stylesPushed_ = true;
  }
}

bool SHostWnd::InitFromXml(const LayoutNode& node) {
  UiApp* app = UiApp::Current();
  // Keeps only the node's own attributes, which GetHostAttribute and GetLayoutSize read later; the
  // children are consumed here.
  hostNode_ = node;
  hostNode_.children.clear();
  if (auto* t = node.Attr(L"trCtx")) trCtx_ = *t;
  // Translated in the trCtx context when one is given and otherwise in "text", so trCtx must be
  // read first.
  if (auto* t = node.Attr(L"title")) title_ = app->Tr(*t, trCtx_.empty() ? L"text" : trCtx_);
  if (auto* t = node.Attr(L"translucent")) translucent_ = ParseBool(*t);
  if (auto* t = node.Attr(L"toolWindow")) toolWindow_ = ParseBool(*t);
  if (const LayoutNode* skins = node.Child(L"skin")) {
    std::vector<LayoutError> errors;
    // Skins go into the app's shared registry; each load error is reported and building goes on.
    app->Skins().Load(*skins, app->Factory(), app->SkinContext(), &errors);
    for (auto& e : errors) app->ReportError(std::move(e));
  }
  // Theme styles load first, so a style block in the layout adds to the same pool and the pool is
  // pushed at most once.
  LoadThemeStyles(node, L"default");
  if (const LayoutNode* styles = node.Child(L"style")) {
    // Styles written in the layout itself join the host's own pool.
    ownStyles_->Load(*styles);
    if (!ownStyles_->Empty() && !stylesPushed_) {
      app->PushStylePool(ownStyles_);
      stylesPushed_ = true;
    }
  }
  root_ = std::make_unique<SWindow>();
  root_->SetHost(this);
  root_->SetClassEntry(app->Factory().Find(L"window"));
  root_->SetScale(scale_);
  // A layout without a root child still gets an empty root element.
  if (const LayoutNode* root = node.Child(L"root")) root_->InitFromNode(*root);
  // Sizes the host before any window exists; windowRect_ keeps its origin.
  Resize(GetLayoutSize(scale_));
  return true;
}

std::wstring SHostWnd::GetHostAttribute(std::wstring_view name) const {
  const std::wstring* v = hostNode_.Attr(name);
  return v ? *v : std::wstring();
}

void SHostWnd::SetTitle(std::wstring title) {
  title_ = std::move(title);
  if (hwnd_) tw::SetWindowText(hwnd_, title_);
  if (native_) native_->SetTitle(title_);
}

// Each dimension is Wrap unless the size pair or a width or height attribute gives a spec, and
// width and height override the pair; wrapped dimensions take the root's desired size.
Size SHostWnd::GetLayoutSize(int scale) {
  SizeSpec w{SizeMode::Wrap, {}}, h{SizeMode::Wrap, {}};
  if (auto* size = hostNode_.Attr(L"size")) {
    auto parts = SplitList(*size);
    if (parts.size() == 2) {
      if (auto s = ParseSizeSpec(parts[0])) w = *s;
      if (auto s = ParseSizeSpec(parts[1])) h = *s;
    }
  }
  if (auto* v = hostNode_.Attr(L"width")) {
    if (auto s = ParseSizeSpec(*v)) w = *s;
  }
  if (auto* v = hostNode_.Attr(L"height")) {
    if (auto s = ParseSizeSpec(*v)) h = *s;
  }
  Size content{};
  // The tree is measured only when some dimension wraps; it is switched to the requested scale and
  // back, so measuring at another scale leaves the live tree as it was.
  if ((w.mode != SizeMode::Fixed || h.mode != SizeMode::Fixed) && root_) {
    int oldScale = root_->GetScale();
    if (oldScale != scale) root_->SetScale(scale);
    // A fixed width is the width hint so the height can wrap to it; -1 means unconstrained.
    int hint = w.mode == SizeMode::Fixed ? w.dim.ToPixels(scale) : -1;
    content = root_->GetDesiredSize(hint, -1);
    if (oldScale != scale) root_->SetScale(oldScale);
  }
  return {w.mode == SizeMode::Fixed ? w.dim.ToPixels(scale) : content.cx,
          h.mode == SizeMode::Fixed ? h.dim.ToPixels(scale) : content.cy};
}

Size SHostWnd::GetMinSize() const {
  // Anything but two parseable values means no minimum, that is {0, 0}.
  auto parts = SplitList(GetHostAttribute(L"minsize"));
  if (parts.size() != 2) return {};
  auto w = ParseDim(parts[0]), h = ParseDim(parts[1]);
  if (!w || !h) return {};
  return {w->ToPixels(GetScale()), h->ToPixels(GetScale())};
}

void SHostWnd::Resize(Size size) {
  size_ = size;
  // Keeps the left and top origin and moves only the right and bottom edges; unlike MoveWindow,
  // the native window is not told.
  windowRect_.right = windowRect_.left + size.cx;
  windowRect_.bottom = windowRect_.top + size.cy;
  UpdateLayout();
}

void SHostWnd::UpdateLayout() {
  // The root always fills the whole host from the client origin.
  if (root_) root_->Move({0, 0, size_.cx, size_.cy});
  Invalidate();
}

void SHostWnd::SetScale(int scale) {
  scale = ScaleStepOf(scale);
  int old = GetScale();
  // Does nothing before a tree exists or when the scale step is unchanged.
  if (!root_ || old == scale) return;
  // Elements rescale first so GetLayoutSize below measures them at the new step. The current size
  // is scaled proportionally but never falls below the layout's own size: 400x300 going from 100
  // to 150 gives 600x450, raised if wrapped content needs more.
  root_->SendSwndMessage(UM_SETSCALE, static_cast<WPARAM>(scale), 0);
  Size least = GetLayoutSize(scale);
  Size s{static_cast<int>(size_.cx * static_cast<double>(scale) / old),
         static_cast<int>(size_.cy * static_cast<double>(scale) / old)};
  s.cx = std::max(s.cx, least.cx);
  s.cy = std::max(s.cy, least.cy);
  scale_ = scale;
  MoveWindow(windowRect_.left, windowRect_.top, s.cx, s.cy);
}

void SHostWnd::Render(Canvas& canvas) {
  // SOURCE replaces last frame's pixels instead of blending over them: transparent for a
  // translucent window a compositor will blend, white otherwise.
  cairo_t* cr = canvas.Cairo();
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  UiApp* app = UiApp::Current();
  // Without a current app the window is treated as composited.
  const bool blended = translucent_ && (!app || app->WindowSystem().IsComposited());
  if (blended) cairo_set_source_rgba(cr, 0, 0, 0, 0);
  else cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_paint(cr);
  cairo_restore(cr);
  // Nothing blends a translucent window over what lies beneath it, so it
  // stands on its owner's own picture (what a compositor would show).
  if (translucent_ && !blended) {
    if (SHostWnd* owner = FromHwnd(owner_); owner && owner != this && owner->root_) {
      cairo_save(cr);
      // Offsets by the owner's position relative to this window, so the owner's tree lands where
      // it lies on screen beneath this one.
      cairo_translate(cr, owner->windowRect_.left - windowRect_.left, owner->windowRect_.top - windowRect_.top);
      owner->root_->Paint(canvas);
      cairo_restore(cr);
    }
  }
  if (root_) root_->Paint(canvas);
  dirty_ = false;
}

void SHostWnd::Invalidate() {
  // Marks the host for repaint and asks the native window, if any, to schedule it.
  dirty_ = true;
  if (native_) native_->Invalidate();
}

// --- window -----------------------------------------------------------------

SHostWnd* SHostWnd::FromHwnd(HWND hwnd) {
  // Null for handles not in the table, such as destroyed windows or windows that are not hosts.
  std::lock_guard lock(gHostsMutex);
  auto it = Hosts().find(hwnd);
  return it == Hosts().end() ? nullptr : it->second;
}

NativeWindowParams SHostWnd::GetNativeParams(HWND owner) const { return {translucent_, toolWindow_, owner}; }

// Returns an existing window as is. The tree is built from the layout on first use; the native
// window is made before the message window and discarded if the message window cannot be made.
HWND SHostWnd::Create(HWND owner, int scale) {
  if (hwnd_) return hwnd_;
  owner_ = owner;
  if (!root_ && !CreateFromLayout(scale)) return nullptr;
  UiApp* app = UiApp::Current();
  native_ = app->WindowSystem().CreateNativeWindow(*this, GetNativeParams(owner));
  // Every message of this window goes to this host's WndProc, which records the handle on the
  // first one.
  HWND hwnd = tw::CreateMessageWindow(app->HostClassName(), title_,
                                      [this](HWND h, UINT m, WPARAM w, LPARAM l) { return WndProc(h, m, w, l); });
  if (!hwnd) {
    native_.reset();
    return nullptr;
  }
  if (native_) {
    native_->SetTitle(title_);
    // The native window starts with the host's current title and rectangle.
    native_->SetBounds(windowRect_);
  }
  // Returns hwnd_, which WndProc records from the first message the window receives.
  return hwnd_;
}

void SHostWnd::DestroyWindow() {
  if (!hwnd_) return;
  // Only the owner thread may destroy a window; from any other thread the
  // owner is asked to, and this waits until it has.
  if (tw::GetWindowThreadProcessId(hwnd_, nullptr) == tw::GetCurrentThreadId()) tw::DestroyWindow(hwnd_);
  else tw::SendMessage(hwnd_, DestroyRequestMessage(), 0, 0);
}

LRESULT SHostWnd::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The first message to arrive records the handle and enters it in the table, so FromHwnd finds
  // the host from then on.
  if (!hwnd_) {
    hwnd_ = hwnd;
    std::lock_guard lock(gHostsMutex);
    Hosts()[hwnd] = this;
  }
  // Cross-thread requests are answered before the host's own processing and never reach filters or
  // DefWindowProc.
  if (msg == DestroyRequestMessage()) {
    tw::DestroyWindow(hwnd);
    return 0;
  }
  if (msg == OwnerViewMessage()) {
    auto* view = reinterpret_cast<OwnerView*>(lParam);
    *view = {enabled_, GetScale(), windowRect_};
    // Returns 1 so that ViewOwner on the other thread knows a host answered.
    return 1;
  }
  if (msg == OwnerEnableMessage()) {
    // Only the flag changes; InjectMouse, InjectKey and InjectDrop check it.
    enabled_ = wParam != 0;
    return 0;
  }
  // The flag is saved and restored so a message sent during another's processing leaves the outer
  // flag intact; a handler calls SetMsgHandled(false) to fall through to DefWindowProc.
  bool saved = msgHandled_;
  msgHandled_ = true;
  LRESULT result = ProcessWindowMessage(msg, wParam, lParam);
  bool handled = msgHandled_;
  msgHandled_ = saved;
  // WM_CLOSE never reaches the default procedure, so closing follows OnClose alone.
  if (!handled && msg != WM_CLOSE) result = tw::DefWindowProc(hwnd, msg, wParam, lParam);
  // After OnDestroyWindow has run: layer timers are killed, every element timer is dropped, the
  // handle leaves the table and the native window is released, so a later Create can start afresh.
  if (msg == WM_DESTROY) {
    for (const auto& t : timers_) {
      if (t.layerId) tw::KillTimer(hwnd, t.layerId);
    }
    timers_.clear();
    {
      std::lock_guard lock(gHostsMutex);
      Hosts().erase(hwnd);
    }
    native_.reset();
    hwnd_ = nullptr;
    visible_ = false;
  }
  return result;
}

LRESULT SHostWnd::ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_DESTROY:
      OnDestroyWindow();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_SIZE:
      // Minimising keeps the layout; OnSize gets the stored size, not the one packed in the
      // message.
      if (wParam != SIZE_MINIMIZED) OnSize(size_);
      return 0;
    case WM_SHOWWINDOW:
      visible_ = wParam != 0;
      return 0;
    // A layer timer that belongs to an element timer fires through FireDueTimers as -1 - id (id 3
    // is passed as -4); other ids go to OnHostTimer.
    case WM_TIMER: {
      for (const auto& t : timers_) {
        if (t.layerId == wParam) {
          FireDueTimers(-1 - static_cast<std::int64_t>(wParam));
          return 0;
        }
      }
      OnHostTimer(wParam);
      return 0;
    }
    // Raises the minimum track size to the layout's minsize; a larger minimum already set stays.
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      Size least = GetMinSize();
      if (info) {
        info->minWidth = std::max(info->minWidth, least.cx);
        info->minHeight = std::max(info->minHeight, least.cy);
      }
      return 0;
    }
    // A sizing rectangle below minsize is grown by moving its right or bottom edge, and 1 reports
    // the change.
    case WM_SIZING: {
      auto* r = reinterpret_cast<Rect*>(lParam);
      Size least = GetMinSize();
      if (r) {
        if (r->Width() < least.cx) r->right = r->left + least.cx;
        if (r->Height() < least.cy) r->bottom = r->top + least.cy;
      }
      return 1;
    }
    case WM_MOVING:
      return 1;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        // Goes through ShowWindow so the native window is shown minimised too.
        case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); return 0;
        case SC_RESTORE:
          // Restoring a maximised, non-iconic window moves it back to the saved rectangle; an
          // iconic window is restored instead.
          if (maximized_ && !tw::IsIconic(hwnd_)) {
            maximized_ = false;
            MoveWindow(restoreRect_.left, restoreRect_.top, restoreRect_.Width(), restoreRect_.Height());
            return 0;
          }
          ShowWindow(SW_RESTORE);
          return 0;
        case SC_MAXIMIZE: {
          // The restore rectangle is saved only on the first maximise, so maximising twice keeps
          // the original bounds.
          if (!maximized_) restoreRect_ = windowRect_;
          maximized_ = true;
          // Fills the work area of the monitor that holds the window's top-left corner.
          Rect work = UiApp::Current()->WindowSystem().WorkArea({windowRect_.left, windowRect_.top});
          MoveWindow(work.left, work.top, work.Width(), work.Height());
          return 0;
        }
        case SC_CLOSE: SendMessage(WM_CLOSE); return 0;
        // Any other command falls through to DefWindowProc.
        default: SetMsgHandled(false); return 0;
      }
    case WM_DPICHANGED: {
      // The new DPI is in wParam's high word: 144 gives 144 * 100 / 96 = 150 percent, then snapped
      // to a scale step.
      int percent = static_cast<int>((wParam >> 16) & 0xFFFF) * 100 / 96;
      SetScale(ScaleStepOf(percent));
      // Only the suggested position is taken; the size is the one SetScale chose.
      if (auto* r = reinterpret_cast<const Rect*>(lParam)) MoveWindow(r->left, r->top, size_.cx, size_.cy);
      return 0;
    }
    case UM_SETSCALE:
      SetScale(static_cast<int>(wParam));
      return 0;
    default:
      SetMsgHandled(false);
      return 0;
  }
}

// SHostDialog overrides this to end its loop with 2 instead.
void SHostWnd::OnClose() { DestroyWindow(); }

// Returns 0 when there is no window.
LRESULT SHostWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return hwnd_ ? tw::SendMessage(hwnd_, msg, wParam, lParam) : 0;
}

// Host timers use the caller's id directly and fail without a window.
bool SHostWnd::SetTimer(UINT_PTR id, UINT elapseMs) { return hwnd_ && tw::SetTimer(hwnd_, id, elapseMs); }
bool SHostWnd::KillTimer(UINT_PTR id) { return hwnd_ && tw::KillTimer(hwnd_, id); }

// Any command other than SW_HIDE counts as visible, minimising included; the tree hears only of
// real visibility changes.
void SHostWnd::ShowWindow(int command) {
  if (!hwnd_) return;
  bool wasShown = visible_;
  tw::ShowWindow(hwnd_, command);
  const bool minimized = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
  visible_ = command != SW_HIDE;
  if (native_) {
    if (minimized) {
      native_->ShowMinimized();
    } else {
      // Every show except SW_SHOWNOACTIVATE activates.
      native_->Show(visible_, command != SW_SHOWNOACTIVATE);
    }
  }
  if (visible_ && !minimized) RaiseOwnedWindows();
  if (root_ && wasShown != visible_) root_->NotifyShowChanged(visible_);
}

void SHostWnd::RaiseOwnedWindows() {
  // Windows of this thread only: another thread's host is its own.
  std::vector<SHostWnd*> owned;
  {
    std::lock_guard lock(gHostsMutex);
    for (const auto& [hwnd, host] : Hosts()) {
      if (host != this && host->owner_ && host->owner_ == hwnd_ && OnOwnerThread(hwnd)) owned.push_back(host);
    }
  }
  for (SHostWnd* host : owned) {
    // Hidden, minimised and nativeless hosts are skipped; each raised host raises its own, so a
    // chain of owned windows stays above its owner.
    if (!host->visible_ || !host->native_ || tw::IsIconic(host->hwnd_)) continue;
    host->native_->Raise();
    host->RaiseOwnedWindows();
  }
}

// Asks the message layer rather than reading visible_.
bool SHostWnd::IsVisible() const { return hwnd_ && tw::IsWindowVisible(hwnd_); }

// Records the rectangle and moves the native window; only a size change relays out and sends
// WM_SIZE with height high and width low, so 640x480 packs as 0x01E00280.
void SHostWnd::MoveWindow(int x, int y, int width, int height) {
  windowRect_ = {x, y, x + width, y + height};
  bool resized = size_ != Size{width, height};
  size_ = {width, height};
  if (native_) native_->SetBounds(windowRect_);
  if (resized) {
    UpdateLayout();
    if (hwnd_) {
      tw::SendMessage(hwnd_, WM_SIZE, SIZE_RESTORED,
                      static_cast<LPARAM>((static_cast<std::uint32_t>(height) << 16) | static_cast<std::uint32_t>(width)));
    }
  }
}

// Takes bounds the native window reached on its own; unlike MoveWindow, it does not push them back
// to the native window.
void SHostWnd::OnNativeBoundsChanged(const Rect& screen) {
  bool resized = screen.Width() != size_.cx || screen.Height() != size_.cy;
  windowRect_ = screen;
  if (!resized) return;
  size_ = {screen.Width(), screen.Height()};
  UpdateLayout();
  if (hwnd_) {
    tw::SendMessage(hwnd_, WM_SIZE, SIZE_RESTORED,
                    static_cast<LPARAM>((static_cast<std::uint32_t>(size_.cy) << 16) | static_cast<std::uint32_t>(size_.cx)));
  }
}

// An owner on another thread is asked by a sent message, which blocks until that thread answers.
// False for no owner, a non-host window, or an answer other than 1.
bool SHostWnd::ViewOwner(HWND owner, OwnerView& view) {
  if (!owner) return false;
  if (!OnOwnerThread(owner)) return tw::SendMessage(owner, OwnerViewMessage(), 0, reinterpret_cast<LPARAM>(&view)) == 1;
  SHostWnd* host = FromHwnd(owner);
  if (!host) return false;
  view = {host->enabled_, host->GetScale(), host->windowRect_};
  return true;
}

void SHostWnd::EnableOwner(HWND owner, bool enable) {
  if (!owner) return;
  if (!OnOwnerThread(owner)) {
    tw::SendMessage(owner, OwnerEnableMessage(), enable ? 1 : 0, 0);
  } else if (SHostWnd* host = FromHwnd(owner)) {
    // A same-thread owner goes through EnableWindow rather than only setting the flag.
    host->EnableWindow(enable);
  }
}

void SHostWnd::CenterWindow(HWND parent) {
  OwnerView view;
  // Centres over the owner's rectangle, or over the work area when no owner can be read, then
  // pulls the window inside the work area.
  const Rect area = ViewOwner(parent, view) ? view.rect : UiApp::Current()->WindowSystem().WorkArea({windowRect_.left, windowRect_.top});
  MoveWindow(area.left + (area.Width() - size_.cx) / 2, area.top + (area.Height() - size_.cy) / 2, size_.cx, size_.cy);
  KeepOnScreen();
}

// Clamps into the work area of the monitor holding the window's centre; the left or top edge wins
// when the window is larger. With work 0..1920, width 400 and left 1700, x = max(0, min(1700,
// 1520)) = 1520.
void SHostWnd::KeepOnScreen() {
  const Rect work = UiApp::Current()->WindowSystem().WorkArea(
      {windowRect_.left + size_.cx / 2, windowRect_.top + size_.cy / 2});
  const int x = std::max(work.left, std::min(windowRect_.left, work.right - size_.cx));
  const int y = std::max(work.top, std::min(windowRect_.top, work.bottom - size_.cy));
  if (x != windowRect_.left || y != windowRect_.top) MoveWindow(x, y, size_.cx, size_.cy);
}

void SHostWnd::SetTopmost(bool topmost) {
  topmost_ = topmost;
  // Both the message layer and the native window are told, and only the stacking changes.
  if (hwnd_) tw::SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (native_) native_->SetTopmost(topmost);
}

void SHostWnd::SetOpacity(std::uint8_t alpha) {
  opacity_ = alpha;
  if (native_) native_->SetOpacity(alpha);
}

void SHostWnd::OnEvent(EventArgs&) {}

// --- input ------------------------------------------------------------------

void SHostWnd::AddMessageFilter(IMessageFilter* filter) {
  // Null and duplicate filters are ignored, so each filter is called once per message.
  if (filter && std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) filters_.push_back(filter);
}

void SHostWnd::RemoveMessageFilter(IMessageFilter* filter) { std::erase(filters_, filter); }

// Elements are resolved from handles on each call, so a destroyed element reads as null.
SWindow* SHostWnd::GetFocusElement() const { return SWindow::FromHandle(focusHandle_); }
SWindow* SHostWnd::GetHoverElement() const { return SWindow::FromHandle(hoverHandle_); }

void SHostWnd::SetFocusElement(SWindow* element) {
  SWindow* old = GetFocusElement();
  if (old == element) return;
  // The handle changes before the old element's kill-focus handler runs; each element's state flag
  // changes before its handler.
  focusHandle_ = element ? element->GetHandle() : 0;
  if (old) {
    old->ModifyState(0, kStateFocused);
    old->OnKillFocus();
  }
  if (element) {
    element->ModifyState(kStateFocused, 0);
    element->OnSetFocus();
  }
}

void SHostWnd::OnNativeFocusChanged(bool active) {
  // On deactivation the focused element loses the focus and is remembered. On activation it
  // regains it only if nothing took the focus meanwhile and it is still visible and enabled.
  if (!active) {
    if (SWindow* focus = GetFocusElement()) {
      SetFocusElement(nullptr);
      inactiveFocusHandle_ = focus->GetHandle();
    }
    return;
  }
  SWindow* back = SWindow::FromHandle(inactiveFocusHandle_);
  inactiveFocusHandle_ = 0;
  if (back && !GetFocusElement() && back->IsVisible(true) && !back->IsDisabled(true)) SetFocusElement(back);
}

namespace {

// The clicked element, or its nearest ancestor, that takes the focus.
SWindow* FocusableAt(SWindow* element) {
  for (SWindow* w = element; w; w = w->GetParent())
    if (w->IsFocusable()) return w;
  return nullptr;
}

// The focusable, visible and enabled elements in tree order.
void CollectTabStops(SWindow& w, std::vector<SWindow*>& out) {
  // A hidden or disabled element keeps its whole subtree out of the tab order.
  if (!w.IsVisible() || w.IsDisabled()) return;
  if (w.IsFocusable()) out.push_back(&w);
  for (const auto& child : w.Children()) CollectTabStops(*child, out);
}

}  // namespace

void SHostWnd::MoveFocusByTab(bool backwards) {
  std::vector<SWindow*> stops;
  if (root_) CollectTabStops(*root_, stops);
  SWindow* focus = GetFocusElement();
  // With the focus outside the stops, Tab starts at the first and Shift+Tab at the last; otherwise
  // it wraps, so backwards from index 0 of 4 gives (0 + 4 - 1) % 4 = 3.
  const auto at = std::find(stops.begin(), stops.end(), focus);
  SWindow* next = nullptr;
  if (at == stops.end()) {
    if (!stops.empty()) next = backwards ? stops.back() : stops.front();
  } else if (stops.size() > 1) {
    const std::size_t i = static_cast<std::size_t>(at - stops.begin());
    next = stops[backwards ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size()];
  }
  // The only stop leaves the focus: Tab always moves it away.
  SetFocusElement(next);
}

// Capture is a handle too, so it lapses when its element is destroyed.
void SHostWnd::SetCapture(SWindow* element) { captureHandle_ = element ? element->GetHandle() : 0; }
void SHostWnd::ReleaseCapture() { captureHandle_ = 0; }

void SHostWnd::InjectMouse(UINT msg, Point pt, unsigned keys, int wheelDelta) {
  if (!enabled_ || !root_) return;
  LPARAM lp = PointParam(pt);
  // Filters run from a copy so one may add or remove filters; the first that returns true swallows
  // the message, keeping it from the tooltip too.
  for (IMessageFilter* f : std::vector<IMessageFilter*>(filters_)) {
    if (f->PreTranslateMessage(hwnd_, msg, keys, lp)) return;
  }
  // The tooltip sees every mouse message no filter swallowed, before any element does.
  if (tooltip_) tooltip_->RelayEvent(hwnd_, msg, keys, lp);
  RouteMouse(msg, pt, keys, wheelDelta);
}

void SHostWnd::UpdateHover(SWindow* hit) {
  SWindow* old = GetHoverElement();
  if (old == hit) return;
  // The handle is set before the leave handler runs; hover is sent only if the hover handle still
  // resolves to a live element afterwards.
  hoverHandle_ = hit ? hit->GetHandle() : 0;
  if (old) old->OnMouseLeave();
  if (hit && SWindow::FromHandle(hoverHandle_)) hit->OnMouseHover();
  // The tooltip follows the hovered element; one without a tip of its own
  // (a text inside a status cell) shows the tip of the nearest one around it.
  if (!tooltip_) return;
  SWindow* owner = GetHoverElement();
  std::wstring tip;
  for (; owner; owner = owner->GetParent()) {
    tip = owner->GetToolTipText();
    if (!tip.empty()) break;
  }
  // An old tip is cleared only when nothing in the hovered chain has tip text.
  if (owner) {
    tipHandle_ = owner->GetHandle();
    tooltip_->UpdateTip(tipHandle_, owner->GetWindowRect(), tip, GetScale());
  } else if (tipHandle_) {
    tipHandle_ = 0;
    tooltip_->ClearTip();
  }
}

void SHostWnd::RouteMouse(UINT msg, Point pt, unsigned keys, int wheelDelta) {
  // During a caption drag, motion is consumed: an offscreen native window is moved to the
  // pointer's screen point, and a button-up ends the drag, then is routed as usual.
  auto* offscreen = dynamic_cast<OffscreenWindow*>(native_.get());
  Point screen{pt.x + windowRect_.left, pt.y + windowRect_.top};
  if (captionDrag_) {
    if (msg == WM_MOUSEMOVE) {
      if (offscreen) offscreen->DragTo(screen);
      return;
    }
    if (msg == WM_LBUTTONUP) {
      captionDrag_ = false;
      if (offscreen) offscreen->EndDrag();
    }
  }
  SWindow* const under = root_->HitTest(pt);
  // A disabled element under the pointer counts as no hit; a capture, when set, is the target
  // instead of the hit.
  SWindow* hit = under && !under->IsDisabled(true) ? under : nullptr;
  SWindow* capture = SWindow::FromHandle(captureHandle_);
  SWindow* target = capture ? capture : hit;
  switch (msg) {
    case WM_MOUSEMOVE:
      // Hover stays frozen while an element holds capture.
      if (!capture) UpdateHover(hit);
      if (target) target->OnMouseMove(pt, keys);
      break;
    case WM_MOUSELEAVE:
      UpdateHover(nullptr);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on nothing, or on a disabled element, clears the focus.
      if (!target) {
        SetFocusElement(nullptr);
        break;
      }
      // A caption moves the window, as a title bar does, and leaves the focus.
      if (!target->IsClass(L"caption")) SetFocusElement(FocusableAt(target));
      // The pressed element takes capture, so later moves and the release reach it even outside
      // its bounds.
      SetCapture(target);
      // Only a single press starts a caption drag, never a double-click.
      if (msg == WM_LBUTTONDOWN && target->IsClass(L"caption") && native_) {
        captionDrag_ = true;
        native_->BeginMoveDrag(screen);
      }
      if (msg == WM_LBUTTONDOWN) target->OnLButtonDown(pt, keys);
      else target->OnLButtonDblClk(pt, keys);
      break;
    case WM_LBUTTONUP:
      // Capture is released before OnLButtonUp, and hover is recomputed afterwards because it was
      // frozen while captured.
      ReleaseCapture();
      if (target) target->OnLButtonUp(pt, keys);
      if (root_) {
        SWindow* now = root_->HitTest(pt);
        UpdateHover(now && !now->IsDisabled(true) ? now : nullptr);
      }
      break;
    case WM_RBUTTONDOWN:
      if (target) target->OnRButtonDown(pt, keys);
      break;
    case WM_RBUTTONUP:
      if (target) target->OnRButtonUp(pt, keys);
      break;
    case WM_MOUSEWHEEL:
      // Up from the element under the pointer to the first that takes it: a
      // disabled one takes none, yet the view around it still scrolls.
      for (SWindow* w = capture ? capture : under; w; w = w->GetParent()) {
        if (!w->IsDisabled(true) && w->OnMouseWheel(pt, wheelDelta)) break;
      }
      break;
    default:
      break;
  }
}

namespace {
// Depth-first in tree order: the first visible, enabled element that accepts the key wins, and a
// hidden or disabled element shuts out its subtree.
SWindow* FindAccel(SWindow* w, UINT key) {
  if (!w->IsVisible() || w->IsDisabled()) return nullptr;
  if (w->AcceptsAccel(key)) return w;
  for (const auto& c : w->Children()) {
    if (SWindow* f = FindAccel(c.get(), key)) return f;
  }
  return nullptr;
}
}  // namespace

bool SHostWnd::TryAccelerator(UINT key) {
  if (!root_) return false;
  // Lower-case letters fold to upper case, so 'a' and 'A' find the same accelerator.
  if (key >= L'a' && key <= L'z') key = key - L'a' + L'A';
  SWindow* target = FindAccel(root_.get(), key);
  if (!target) return false;
  target->FireCommand();
  return true;
}

// A key-down goes first to the visible focus. If that declines, Tab without Control moves the
// focus, printable keys are left for a focus that wants chars, and anything else tries an
// accelerator. WM_CHAR goes only to the focus.
void SHostWnd::InjectKey(UINT msg, UINT keyOrChar, unsigned modifiers) {
  if (!enabled_ || !root_) return;
  for (IMessageFilter* f : std::vector<IMessageFilter*>(filters_)) {
    if (f->PreTranslateMessage(hwnd_, msg, keyOrChar, static_cast<LPARAM>(modifiers))) return;
  }
  SWindow* focus = GetFocusElement();
  if (msg == WM_KEYDOWN) {
    if (focus && focus->IsVisible(true) && focus->OnKeyDown(keyOrChar, modifiers)) return;
    if (keyOrChar == VK_TAB && !(modifiers & MK_CONTROL)) {
      MoveFocusByTab((modifiers & MK_SHIFT) != 0);
      return;
    }
    // Printable means ASCII 0x20 to 0x7E without Control, so Control+A still reaches the
    // accelerators.
    bool printable = keyOrChar >= 0x20 && keyOrChar < 0x7F && !(modifiers & MK_CONTROL);
    if (printable && focus && focus->IsVisible(true) && focus->WantsChars()) return;
    TryAccelerator(keyOrChar);
  } else if (msg == WM_CHAR) {
    if (focus && focus->IsVisible(true)) focus->OnChar(static_cast<wchar_t>(keyOrChar));
  }
}

bool SHostWnd::InjectDrop(Point pt, const std::vector<std::string>& paths) {
  if (!enabled_ || !root_) return false;
  // Walks up from the element under the point; the first one with a drop target gets enter, then
  // drop.
  for (SWindow* w = root_->HitTest(pt); w; w = w->GetParent()) {
    if (const auto& target = w->GetDropTarget()) {
      target->OnDragEnter();
      target->OnDrop(paths);
      return true;
    }
  }
  // Reached only when the hit chain held no target, for example when the point misses the root;
  // the root's target then gets the drop without an enter.
  if (const auto& target = root_->GetDropTarget()) {
    target->OnDrop(paths);
    return true;
  }
  return false;
}

// --- element timers -------------------------------------------------------------

bool SHostWnd::SetElementTimer(SWindow* element, UINT_PTR id, UINT elapseMs) {
  // No element or a zero period is refused; setting an existing element and id pair restarts it
  // with the new period instead of adding a second.
  if (!element || elapseMs == 0) return false;
  UiApp* app = UiApp::Current();
  IWindowSystem& sys = app->WindowSystem();
  int handle = element->GetHandle();
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](const ElementTimer& t) { return t.handle == handle && t.id == id; });
  if (it == timers_.end()) {
    timers_.push_back({handle, id, elapseMs, 0, 0});
    it = std::prev(timers_.end());
  }
  it->period = elapseMs;
  // On a virtual clock the timer falls due one period from now and the host becomes a clock
  // client; no layer timer is made.
  if (sys.HasVirtualClock()) {
    it->due = sys.NowMs() + elapseMs;
    sys.AddClockClient(this);
    return true;
  }
  if (!hwnd_) return false;
  // A layer id is allocated once per element timer and reused on restart; without a window the
  // timer stays recorded but unarmed, and false is returned.
  if (!it->layerId) it->layerId = nextLayerTimer_++;
  return tw::SetTimer(hwnd_, it->layerId, elapseMs);
}

void SHostWnd::KillElementTimer(SWindow* element, UINT_PTR id) {
  // A null element matches handle 0, which is the timeline's timer.
  int handle = element ? element->GetHandle() : 0;
  std::erase_if(timers_, [&](const ElementTimer& t) {
    if (t.handle != handle || t.id != id) return false;
    if (t.layerId && hwnd_) tw::KillTimer(hwnd_, t.layerId);
    return true;
  });
}

void SHostWnd::RegisterTimelineHandler(ITimelineHandler* handler) {
  // Null and already registered handlers are ignored; the first handler starts a 10 ms timeline
  // timer that the rest share.
  if (!handler || std::find(timeline_.begin(), timeline_.end(), handler) != timeline_.end()) return;
  timeline_.push_back(handler);
  if (timeline_.size() == 1) {
    // The timeline is an element timer of no element (handle 0).
    UiApp* app = UiApp::Current();
    IWindowSystem& sys = app->WindowSystem();
    ElementTimer t{0, kTimelineTimerId, 10, sys.NowMs() + 10, 0};
    if (sys.HasVirtualClock()) {
      sys.AddClockClient(this);
    } else if (hwnd_) {
      t.layerId = nextLayerTimer_++;
      tw::SetTimer(hwnd_, t.layerId, 10);
    }
    timers_.push_back(t);
  }
}

void SHostWnd::UnregisterTimelineHandler(ITimelineHandler* handler) {
  std::erase(timeline_, handler);
  // The last handler to leave stops the timeline timer.
  if (timeline_.empty()) KillElementTimer(nullptr, kTimelineTimerId);
}

// The earliest due time among virtual-clock timers, those with no layer id, or -1 when there are
// none; timers due at 50 and 30 give 30.
std::int64_t SHostWnd::NextTimerDue() const {
  std::int64_t due = -1;
  for (const auto& t : timers_) {
    if (t.layerId == 0 && (due < 0 || t.due < due)) due = t.due;
  }
  return due;
}

// `now` >= 0: the virtual clock's time; otherwise -1 - the layer timer id
// that fell due.
void SHostWnd::FireDueTimers(std::int64_t now) {
  // Due timers are copied and rescheduled before any handler runs, so handlers may set, kill or
  // destroy timers and elements. On the virtual clock a timer fires at most once per call, however
  // many periods have passed.
  std::vector<ElementTimer> due;
  for (auto& t : timers_) {
    bool fire = now >= 0 ? (t.layerId == 0 && t.due <= now) : (t.layerId == static_cast<UINT_PTR>(-1 - now));
    if (fire) {
      due.push_back(t);
      t.due += t.period;
    }
  }
  for (const auto& t : due) {
    if (t.handle == 0) {
      // Handlers run from a copy, each only while still registered, so one may unregister another
      // during the frame.
      for (ITimelineHandler* h : std::vector<ITimelineHandler*>(timeline_)) {
        if (std::find(timeline_.begin(), timeline_.end(), h) != timeline_.end()) h->OnNextFrame();
      }
    } else if (SWindow* w = SWindow::FromHandle(t.handle)) {
      w->OnTimer(t.id);
    } else {
      // A timer whose element is gone is dropped, together with every other timer of that handle.
      std::erase_if(timers_, [&](const ElementTimer& x) { return x.handle == t.handle; });
    }
  }
}

void SHostWnd::OnElementDestroyed(SWindow* element) {
  // Clears each handle that names the element and kills its timers; the tooltip is left alone
  // while the host itself is being destroyed.
  int h = element->GetHandle();
  if (hoverHandle_ == h) hoverHandle_ = 0;
  if (captureHandle_ == h) captureHandle_ = 0;
  if (focusHandle_ == h) focusHandle_ = 0;
  if (tipHandle_ == h) {
    tipHandle_ = 0;
    if (tooltip_ && !destroying_) tooltip_->ClearTip();
  }
  std::erase_if(timers_, [&](const ElementTimer& t) {
    if (t.handle != h) return false;
    if (t.layerId && hwnd_) tw::KillTimer(hwnd_, t.layerId);
    return true;
  });
}

}  // namespace tw::ui
