#pragma once
// A host: the top of one window's element tree, and the window itself.
//
// The tree is built from a layout whose document element carries the
// window's attributes (title, size, translucent, toolWindow, resizable,
// minsize, trCtx, ...) and holds the root element ("root") and, when it has
// them, its own skins ("skin"), styles ("style") and theme styles
// ("themeStyle"). CreateFromLayout builds the tree alone (for painting
// without a window); Create also makes the window on the message layer and a
// native window of the application's windowing system.
//
// Messages reach ProcessWindowMessage, a message map that derived hosts
// override and chain to their base; a handler that does not take a message
// clears the handled flag (SetMsgHandled(false)) and the message goes on to
// the base, and in the end to DefWindowProc. Events that no subscriber
// handled reach OnEvent.
//
// Input comes from the backend (GTK or a test script) through the Inject...
// functions in client coordinates; message filters see it first, then the
// tooltip hook, then the element tree: capture, hover, focus, accelerators.
// Host timers use the message layer (WM_TIMER with the caller's id); element
// timers and the 10 ms animation timeline have their own id space and run on
// the windowing system's clock.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/paint/Canvas.h"
#include "platform/ui/host/IWindowSystem.h"
#include "platform/ui/layout/LayoutNode.h"
#include "platform/ui/skins/StylePool.h"
#include "platform/ui/SWindow.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/win/WinTypes.h"

namespace tw::ui {

// Sees every input message of the host before the elements do.
class IMessageFilter {
 public:
  virtual ~IMessageFilter() = default;
  // True takes the message away from the elements.
  virtual bool PreTranslateMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// The host's tooltip; replaceable.
class IToolTip {
 public:
  virtual ~IToolTip() = default;
  // The hovered element has a tip: its handle, rectangle (client
  // coordinates), text and the window's scale.
  virtual void UpdateTip(int elementHandle, const Rect& rect, const std::wstring& text, int scale) = 0;
  virtual void ClearTip() = 0;
  virtual void RelayEvent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// Called every 10 ms while registered.
class ITimelineHandler {
 public:
  virtual ~ITimelineHandler() = default;
  virtual void OnNextFrame() = 0;
};

class SHostWnd {
 public:
  explicit SHostWnd(std::wstring layoutName);
  virtual ~SHostWnd();
  SHostWnd(const SHostWnd&) = delete;
  SHostWnd& operator=(const SHostWnd&) = delete;

  // --- tree ---
  // Loads the layout and builds the tree at `scale`; false when the layout
  // cannot be loaded.
  bool CreateFromLayout(int scale = 100);
  // The same from layout text instead of a resource.
  bool CreateFromLayoutText(std::string_view xml, int scale = 100);
  const std::wstring& GetLayoutName() const { return layoutName_; }
  SWindow* GetRoot() const { return root_.get(); }
  SWindow* FindChildByName(std::wstring_view name) const { return root_ ? root_->FindChildByName(name) : nullptr; }
  template <class T>
  T* FindChildByName2(std::wstring_view name) const {
    return dynamic_cast<T*>(FindChildByName(name));
  }
  const std::wstring& GetTitle() const { return title_; }
  void SetTitle(std::wstring title);
  const std::wstring& GetTranslationContext() const { return trCtx_; }
  bool IsTranslucent() const { return translucent_; }
  bool IsToolWindow() const { return toolWindow_; }
  // A window attribute of the layout's document element, as written.
  std::wstring GetHostAttribute(std::wstring_view name) const;

  // --- window ---
  // Builds the tree (when not built yet) and the window, owned by `owner`,
  // at its layout size, hidden. The scale is the window's scale step.
  HWND Create(HWND owner = nullptr, int scale = 100);
  HWND GetHwnd() const { return hwnd_; }
  static SHostWnd* FromHwnd(HWND hwnd);
  // What a window of another thread (a dialog a worker runs) needs of its
  // owner host; read on the owner's thread (a send) when called from
  // another one. False when the handle is not a live host.
  struct OwnerView {
    bool enabled = true;
    int scale = 100;
    Rect rect;
  };
  static bool ViewOwner(HWND owner, OwnerView& view);
  // EnableWindow of a host, done on its own thread.
  static void EnableOwner(HWND owner, bool enable);
  // Destroys the window; from a thread other than its owner the owner is
  // asked to (a send), and this returns once it has.
  void DestroyWindow();
  INativeWindow* NativeWindow() const { return native_.get(); }

  // Shown, the window's own shown windows (and theirs) go above it, as
  // owned windows always stand above their owner.
  void ShowWindow(int command);
  bool IsVisible() const;
  // Screen rectangle of the window.
  Rect GetWindowRect() const { return windowRect_; }
  void MoveWindow(int x, int y, int width, int height);
  // On the parent window, else on the work area of the screen; either way
  // on the screen.
  void CenterWindow(HWND parent = nullptr);
  // Moves the window onto the work area of the screen it is on; one larger
  // than the work area keeps its top-left corner (the title bar) on it.
  void KeepOnScreen();
  void SetTopmost(bool topmost);
  bool IsTopmost() const { return topmost_; }
  bool IsMaximized() const { return maximized_; }
  void SetOpacity(std::uint8_t alpha);
  std::uint8_t GetOpacity() const { return opacity_; }
  // A disabled window takes no input.
  void EnableWindow(bool enable) { enabled_ = enable; }
  bool IsWindowEnabled() const { return enabled_; }
  Size GetMinSize() const;

  // The size the layout asks for at a scale (wrapping the content where the
  // layout says -1).
  Size GetLayoutSize(int scale);
  Size GetSize() const { return size_; }
  // Sets the client size and lays the tree out in it.
  void Resize(Size size);
  void UpdateLayout();
  int GetScale() const { return root_ ? root_->GetScale() : scale_; }
  // The scale message: the whole tree takes the scale, the window keeps its
  // size in proportion, and the layout is redone.
  void SetScale(int scale);

  // Paints the tree; a surface that is not translucent is white first.
  void Render(Canvas& canvas);
  void Invalidate();
  bool IsDirty() const { return dirty_; }

  // --- messages ---
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  void SetMsgHandled(bool handled) { msgHandled_ = handled; }
  bool IsMsgHandled() const { return msgHandled_; }
  bool SetTimer(UINT_PTR id, UINT elapseMs);
  bool KillTimer(UINT_PTR id);

  // --- events ---
  // Events no subscriber handled. The base does nothing.
  virtual void OnEvent(EventArgs& evt);

  // --- input (client coordinates) ---
  void InjectMouse(UINT msg, Point pt, unsigned keys = 0, int wheelDelta = 0);
  void InjectKey(UINT msg, UINT keyOrChar, unsigned modifiers = 0);
  // Files dropped at the point go to the registered drop target of the
  // element there or of its nearest ancestor that has one.
  bool InjectDrop(Point pt, const std::vector<std::string>& paths);
  void AddMessageFilter(IMessageFilter* filter);
  void RemoveMessageFilter(IMessageFilter* filter);
  void SetToolTip(std::shared_ptr<IToolTip> tip) { tooltip_ = std::move(tip); }
  const std::shared_ptr<IToolTip>& GetToolTip() const { return tooltip_; }
  SWindow* GetFocusElement() const;
  SWindow* GetHoverElement() const;
  // The focus moves as in a dialog: a click gives it to the clicked element
  // or its nearest focusable ancestor (none: the focus goes), Tab to the next
  // focusable element (Shift+Tab the previous).
  void SetFocusElement(SWindow* element);
  // The window system made the window active or inactive: an inactive window
  // holds no focused element; the one it had gets the focus back.
  void OnNativeFocusChanged(bool active);
  void SetCapture(SWindow* element);
  void ReleaseCapture();

  // --- element timers and the timeline ---
  bool SetElementTimer(SWindow* element, UINT_PTR id, UINT elapseMs);
  void KillElementTimer(SWindow* element, UINT_PTR id);
  void RegisterTimelineHandler(ITimelineHandler* handler);
  void UnregisterTimelineHandler(ITimelineHandler* handler);
  // Virtual clock: the earliest due time (-1 none), and firing what is due.
  std::int64_t NextTimerDue() const;
  void FireDueTimers(std::int64_t now);

  // The window system moved or sized the window itself (the user did).
  void OnNativeBoundsChanged(const Rect& screen);

  // An element of the tree goes away: forget links to it.
  void OnElementDestroyed(SWindow* element);

 protected:
  // Document element: window attributes, local tables, theme styles, root.
  virtual bool InitFromXml(const LayoutNode& node);
  // The "style" child of "themeStyle" whose "theme" is `themeName` fills the
  // host's own style pool, which then stands on top of the style stack.
  void LoadThemeStyles(const LayoutNode& node, std::wstring_view themeName);
  StylePoolPtr OwnStyles() const { return ownStyles_; }

  // The message map. Derived hosts handle what they want and call the base
  // for the rest.
  virtual LRESULT ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual void OnCreate() {}
  virtual void OnDestroyWindow() {}
  virtual void OnSize(Size) {}
  virtual void OnHostTimer(UINT_PTR) { SetMsgHandled(false); }
  virtual void OnClose();
  virtual NativeWindowParams GetNativeParams(HWND owner) const;

  static constexpr UINT_PTR kTimelineTimerId = 0x7FFF0000;

 private:
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void RouteMouse(UINT msg, Point pt, unsigned keys, int wheelDelta);
  bool TryAccelerator(UINT key);
  void MoveFocusByTab(bool backwards);
  void UpdateHover(SWindow* hit);
  void RaiseOwnedWindows();

  struct ElementTimer {
    int handle = 0;  // 0: the timeline
    UINT_PTR id = 0;
    UINT period = 0;
    std::int64_t due = 0;
    UINT_PTR layerId = 0;
  };

  std::wstring layoutName_;
  std::unique_ptr<SWindow> root_;
  StylePoolPtr ownStyles_ = std::make_shared<StylePool>();
  bool stylesPushed_ = false;
  LayoutNode hostNode_;
  std::wstring title_;
  std::wstring trCtx_;
  bool translucent_ = false;
  bool toolWindow_ = false;
  int scale_ = 100;
  Size size_;
  bool dirty_ = true;

  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  std::unique_ptr<INativeWindow> native_;
  Rect windowRect_;
  bool topmost_ = false;
  bool maximized_ = false;
  Rect restoreRect_;
  std::uint8_t opacity_ = 255;
  bool enabled_ = true;
  bool visible_ = false;
  bool msgHandled_ = true;
  bool destroying_ = false;

  std::vector<IMessageFilter*> filters_;
  std::shared_ptr<IToolTip> tooltip_;
  int hoverHandle_ = 0;
  int captureHandle_ = 0;
  int focusHandle_ = 0;
  int inactiveFocusHandle_ = 0;  // the focused element when the window went inactive
  int tipHandle_ = 0;
  bool captionDrag_ = false;

  std::vector<ElementTimer> timers_;
  std::vector<ITimelineHandler*> timeline_;
  UINT_PTR nextLayerTimer_ = 0x7FFF0001;
};

}  // namespace tw::ui
