#pragma once
// The element: one node of a window's tree, made from a layout tag by the
// object factory. A parent owns its children; every element also has a
// handle, a number never reused, so links that must not own (focus, hover,
// tooltips) can refer to it and find out that it is gone.
//
// Subclasses extend behaviour through the protected virtuals (OnPaint,
// OnAttribute, MeasureContent, OnScaleChanged); users of an element set its
// attributes and read its state.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/layout/AttrTable.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/paint/FontSpec.h"
#include "platform/ui/skins/ISkin.h"
#include "platform/ui/layout/LayoutNode.h"
#include "platform/ui/layout/LayoutParams.h"
#include "platform/ui/UiTypes.h"
#include "platform/win/WinTypes.h"

namespace tw::ui {

// Receives files dropped on an element (registered per element).
class IDropTarget {
 public:
  virtual ~IDropTarget() = default;
  virtual void OnDragEnter() {}
  virtual void OnDragLeave() {}
  // The dropped paths; empty when the drop carried no file list.
  virtual void OnDrop(const std::vector<std::string>& paths) = 0;
};

struct ClassEntry;
class SHostWnd;
class UiApp;

// State bits of an element.
enum : unsigned {
  kStateHover = 1u << 0,
  kStatePushed = 1u << 1,
  kStateDisabled = 1u << 2,
  kStateChecked = 1u << 3,
  kStateFocused = 1u << 4,
};

class SWindow {
 public:
  SWindow();
  virtual ~SWindow();
  SWindow(const SWindow&) = delete;
  SWindow& operator=(const SWindow&) = delete;

  // --- identity ---
  int GetHandle() const { return handle_; }
  static SWindow* FromHandle(int handle);
  const std::wstring& GetName() const { return name_; }
  int GetID() const { return id_; }
  void SetID(int id) { id_ = id; }
  // The tag the element was made from ("window" when made directly).
  std::wstring GetObjectClass() const;
  // True for the tag, its base tags and "window".
  bool IsClass(std::wstring_view className) const;
  void SetClassEntry(const ClassEntry* entry) { classEntry_ = entry; }
  intptr_t GetUserData() const { return userData_; }
  void SetUserData(intptr_t data) { userData_ = data; }

  // --- tree ---
  SWindow* GetParent() const { return parent_; }
  SWindow* GetRootWindow();
  size_t GetChildrenCount() const { return children_.size(); }
  SWindow* GetChild(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  const std::vector<std::unique_ptr<SWindow>>& Children() const { return children_; }
  // Appends (or inserts before `before`) and returns the child.
  SWindow* InsertChild(std::unique_ptr<SWindow> child, SWindow* before = nullptr);
  // Takes the child out of the tree and gives it to the caller.
  std::unique_ptr<SWindow> RemoveChild(SWindow* child);
  // Takes the child out of the tree and destroys it; false when not a child.
  bool DestroyChild(SWindow* child);
  void DestroyAllChildren();
  int IndexOf(const SWindow* child) const;
  SWindow* PrevSibling() const;
  SWindow* NextSibling() const;

  // Depth first, hidden elements included; `depth` -1 searches the whole tree.
  SWindow* FindChildByName(std::wstring_view name, int depth = -1) const;
  SWindow* FindChildByID(int id, int depth = -1) const;
  template <class T>
  T* FindChildByName2(std::wstring_view name, int depth = -1) const {
    return dynamic_cast<T*>(FindChildByName(name, depth));
  }
  // First element below whose class answers the name.
  SWindow* FindChildByClass(std::wstring_view className, int depth = -1) const;
  template <class T>
  T* FindChildByType(int depth = -1) const;

  // Children from XML text of one or more elements; the first one made, or
  // null when nothing could be made.
  SWindow* CreateChildren(std::wstring_view xml);
  // Children from layout nodes; "include" nodes bring their sub-layout in.
  void CreateChildrenFromNodes(const std::vector<LayoutNode>& nodes);
  // Replaces every child by the children of a sub-layout's root ("TYPE:name",
  // type LAYOUT by default). False when the resource cannot be loaded.
  bool LoadSubLayout(std::wstring_view typedName);
  // Attributes of the node (its class first), then its text and children.
  void InitFromNode(const LayoutNode& node);

  // --- attributes ---
  // Compared without case; an unknown name or a refused value changes nothing.
  AttrResult SetAttribute(std::wstring_view name, std::wstring_view value);
  // The last value given to the attribute by name; empty when never set.
  std::wstring GetAttribute(std::wstring_view name) const;

  // --- state ---
  bool IsVisible(bool checkParents = false) const;
  void SetVisible(bool visible);
  // WM_SHOWWINDOW (wParam: shown) to the element and every element below it:
  // their own visibility or that of an ancestor or the window changed.
  // Elements that run while shown (animations) check IsVisible(true) then.
  void NotifyShowChanged(bool shown);
  bool IsDisabled(bool checkParents = false) const;
  void EnableWindow(bool enable);
  unsigned GetState() const { return state_; }
  void ModifyState(unsigned add, unsigned remove);
  bool IsChecked() const { return (state_ & kStateChecked) != 0; }
  void SetCheck(bool checked) {
    ModifyState(checked ? unsigned{kStateChecked} : 0u, checked ? 0u : unsigned{kStateChecked});
  }
  // Skin state of the element: 0 normal, 1 hover, 2 pushed, 3 disabled.
  int GetSkinState() const;

  // --- text ---
  const std::wstring& GetWindowText() const { return text_; }
  virtual void SetWindowText(std::wstring text);
  // The element's own tooltip, else the one its skin gives (translated),
  // else its whole text when an ellipsis cuts it.
  std::wstring GetToolTipText() const;
  void SetToolTipText(std::wstring tip) { tip_ = std::move(tip); }
  const std::wstring& GetCursor() const { return cursor_; }
  FontSpec GetFont() const;
  Color GetTextColor(int state) const;
  TextFormat GetTextFormat() const { return textFormat_; }

  // --- skins ---
  const std::wstring& GetSkinName() const { return skinName_; }
  // The element's background skin at its scale; null without one.
  SkinPtr GetSkin() const;
  // A skin by name at the element's scale.
  SkinPtr GetSkinByName(std::wstring_view name) const;

  // --- layout ---
  const LayoutParams& GetLayoutParams() const { return layout_; }
  LayoutKind GetLayoutKind() const { return layoutKind_; }
  Rect GetWindowRect() const { return rect_; }
  // The window rectangle less the margin.
  Rect GetClientRect() const;
  // Where children and text go: the client rectangle less the padding.
  Rect GetContentRect() const;
  // Where the element draws its own text: the content rectangle, less what
  // the class draws beside the text (a check mark).
  virtual Rect GetTextRect() const { return GetContentRect(); }
  Rect GetPaddingPx() const;
  Rect GetMarginPx() const;
  Rect GetExtendPx() const;
  int GetIntervalPx() const;
  GravityPair GetGravity() const { return gravity_; }
  // Places the element and lays out its children.
  void Move(const Rect& rect);
  // Lays out the children again in the current rectangle.
  void UpdateChildrenPosition();
  // Size wanted by the layout rules; the parent's size for "match parent".
  Size GetDesiredSize(int parentWidth, int parentHeight);

  // --- scale ---
  int GetScale() const { return scale_; }
  // The scale message: the element and its whole tree take the scale.
  void SetScale(int scale);
  // A length of 100-percent pixels at this element's scale.
  int ScalePx(int value100) const;

  // --- painting ---
  std::uint8_t GetAlpha() const { return alpha_; }
  // Paints the element and its visible children.
  void Paint(Canvas& canvas);

  // --- events ---
  // A handler returns true when it handled the event.
  using EventHandler = std::function<bool(EventArgs&)>;
  // Returns a cookie for UnsubscribeEvent.
  int SubscribeEvent(int eventId, EventHandler handler);
  void UnsubscribeEvent(int eventId, int cookie);
  // Fills in the sender, calls the subscribers in order, then offers the
  // event to the host when none handled it. Returns whether it was handled.
  bool FireEvent(EventArgs& evt);
  // The command event (10000) of this element.
  bool FireCommand();

  // --- element messages ---
  // Sends a message to the element itself; `handled` receives the element's
  // handled flag, which the element's procedure may clear or set.
  LRESULT SendSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled = nullptr);
  void SetMsgHandled(bool handled) { msgHandled_ = handled; }
  bool IsMsgHandled() const { return msgHandled_; }

  // --- timers (their own id space, apart from the host's) ---
  bool SetTimer(UINT_PTR id, UINT elapseMs);
  void KillTimer(UINT_PTR id);

  // --- input ---
  bool IsFocusable() const { return focusable_; }
  bool IsMsgTransparent() const { return msgTransparent_; }
  void SetFocus();
  bool IsFocused() const { return (state_ & kStateFocused) != 0; }
  // The deepest visible, enabled element under the point (host coordinates).
  SWindow* HitTest(Point pt);
  void SetDropTarget(std::shared_ptr<IDropTarget> target) { dropTarget_ = std::move(target); }
  const std::shared_ptr<IDropTarget>& GetDropTarget() const { return dropTarget_; }
  // Does a key (VK code, or an upper-case letter) press this element?
  virtual bool AcceptsAccel(UINT key) const;
  // Elements that take typed text keep letter keys from accelerators.
  virtual bool WantsChars() const { return false; }

  // --- host ---
  SHostWnd* GetHost() const;
  void SetHost(SHostWnd* host) { host_ = host; }
  // Context of layout texts in the translator.
  std::wstring GetTranslationContext() const;
  void Invalidate();

 protected:
  // An element class answers attributes of its own table first and passes
  // the rest on to its base.
  virtual AttrResult OnAttribute(std::wstring_view name, std::wstring_view value);
  // Size of the content (text, picture or children) without padding and
  // margin; `widthHint` is the width available, or -1.
  virtual Size MeasureContent(int widthHint);
  virtual void OnPaint(Canvas& canvas);
  // Background: colour, skin and border.
  virtual void DrawBackground(Canvas& canvas);
  virtual void DrawText(Canvas& canvas);
  virtual void OnScaleChanged(int scale);
  virtual void OnStateChanged(unsigned oldState, unsigned newState);
  // After InitFromNode built the element and its children.
  virtual void OnInitFinished() {}
  // Children placed by the parent's layout rule; subclasses that place
  // their children themselves (tab pages, scroll views) override it.
  virtual void LayoutChildren(const Rect& area);
  // True for elements that size and place their children themselves (the
  // rows of a list): a child's new text is laid out within the child.
  virtual bool PlacesChildrenItself() const { return false; }
  UiApp* App() const;

  // Element message procedure: answer a message and leave the handled flag
  // set, or clear it (SetMsgHandled(false)) to let it go on.
  virtual LRESULT ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Input, delivered by the host; points are in host coordinates.
  friend class SHostWnd;
  virtual void OnLButtonDown(Point pt, unsigned keys);
  virtual void OnLButtonUp(Point pt, unsigned keys);
  virtual void OnLButtonDblClk(Point pt, unsigned keys) { OnLButtonDown(pt, keys); }
  virtual void OnRButtonDown(Point pt, unsigned keys);
  virtual void OnRButtonUp(Point, unsigned) {}
  virtual void OnMouseMove(Point, unsigned) {}
  virtual bool OnMouseWheel(Point, int delta);
  virtual void OnMouseHover();
  virtual void OnMouseLeave();
  // True when the element used the key.
  virtual bool OnKeyDown(UINT key, unsigned modifiers);
  virtual bool OnChar(wchar_t ch);
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  virtual void OnTimer(UINT_PTR id);
  virtual void OnDestroy() {}
  // A layout child node the element class takes itself (item lists and the
  // like) instead of making an element of it; the base takes none.
  virtual bool InitChildNode(const LayoutNode&) { return false; }

 private:
  friend struct WindowAttrs;
  AttrResult ApplyClass(std::wstring_view className);
  Rect DimsToPx(const Dim (&dims)[4]) const;
  // Whether the element's size follows from what it holds.
  bool SizedByContent() const;
  // After a change of what the element holds: lays out again from the
  // nearest ancestor whose own size does not depend on it.
  void RelayoutForContent();

  int handle_ = 0;
  const ClassEntry* classEntry_ = nullptr;
  SWindow* parent_ = nullptr;
  SHostWnd* host_ = nullptr;
  std::vector<std::unique_ptr<SWindow>> children_;

  std::wstring name_;
  int id_ = 0;
  intptr_t userData_ = 0;
  std::wstring text_;
  std::wstring tip_;
  std::wstring cursor_;
  std::wstring className_;
  std::map<std::wstring, std::wstring, ILessCmp> rawAttrs_;

  bool visible_ = true;
  unsigned state_ = 0;
  std::uint8_t alpha_ = 255;

  std::wstring skinName_;
  std::wstring ncSkinName_;
  std::optional<Color> colorBkgnd_;
  std::optional<Color> colorBorder_;
  std::optional<Color> colorText_[4];
  std::optional<FontSpec> font_;
  std::wstring fontText_;
  TextFormat textFormat_;

  LayoutParams layout_;
  LayoutKind layoutKind_ = LayoutKind::Anchor;
  GravityPair gravity_;
  Dim padding_[4];
  Dim margin_[4];
  Dim interval_{0, Unit::Px};

  int scale_ = 100;
  Rect rect_;

  struct Subscription {
    int eventId;
    int cookie;
    EventHandler handler;
  };
  std::vector<Subscription> subscriptions_;
  int nextCookie_ = 1;
  bool msgHandled_ = true;
  bool focusable_ = false;
  bool msgTransparent_ = false;
  std::shared_ptr<IDropTarget> dropTarget_;
};

template <class T>
T* SWindow::FindChildByType(int depth) const {
  if (depth == 0) return nullptr;
  for (const auto& c : children_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
    if (auto* t = c->template FindChildByType<T>(depth < 0 ? -1 : depth - 1)) return t;
  }
  return nullptr;
}

}  // namespace tw::ui
