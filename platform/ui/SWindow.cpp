/*
 * Implements the base element of the UI tree. Each element owns its children, can be found by
 * handle in a process-wide registry, and takes its look and layout from string attributes.
 * SetAttribute runs the virtual OnAttribute (for the base, the WindowAttrs table) and records
 * accepted values. InitFromNode applies a class's style first, then the node's own attributes, its
 * text and its children. Layout flows down from Move to ArrangeChildren, measurement flows up
 * through GetDesiredSize and MeasureContent, and the host at the top of the tree receives
 * invalidation, timers, focus and unhandled events.
 */
#include "platform/ui/SWindow.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/ui/layout/ChildLayout.h"
#include "platform/ui/layout/LayoutParser.h"
#include "platform/ui/layout/ObjectFactory.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {
namespace {

// Live elements by handle. An element belongs to the thread of its window,
// and one dialog may run on a worker thread, so the table has a lock.
std::mutex gRegistryMutex;
// As a function-local static the map exists before the first element is constructed, whatever the
// order of static initialisation. Every access must hold gRegistryMutex.
std::map<int, SWindow*>& Registry() {  // guarded by gRegistryMutex
  static std::map<int, SWindow*> registry;
  return registry;
}
// Handles go up by one per element, so a handle kept after its element is gone finds nothing in
// FromHandle.
int gNextHandle = 1;  // guarded by gRegistryMutex

// The two characters backslash and n become one newline, and everything else is copied as it is. A
// backslash at the very end stays.
std::wstring Unescape(std::wstring_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
      out += L'\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The four dims are written only when the whole value parses, so a bad value leaves the old ones
// in place.
bool SetDims(Dim (&dims)[4], std::wstring_view value) {
  auto v = ParseDimRect(value);
  if (!v) return false;
  for (int i = 0; i < 4; ++i) dims[i] = (*v)[i];
  return true;
}

bool SetOneDim(Dim& dim, std::wstring_view value) {
  auto d = ParseDim(value);
  if (!d) return false;
  dim = *d;
  return true;
}

}  // namespace

// The attributes every element has.
struct WindowAttrs {
  // With an app, the colour goes through the app's colour table; without one it is read as a
  // literal. On failure the old value stays.
  static bool OptColor(SWindow& w, std::optional<Color>& out, std::wstring_view v) {
    auto c = w.App() ? w.App()->Colors().Parse(v) : ParseColorLiteral(v);
    if (!c) return false;
    out = c;
    return true;
  }

  // "soui", "anchor" and an empty value all select anchor layout.
  static constexpr EnumName<LayoutKind> kLayouts[] = {
      {L"hbox", LayoutKind::HBox}, {L"vbox", LayoutKind::VBox}, {L"soui", LayoutKind::Anchor},
      {L"anchor", LayoutKind::Anchor}, {L"", LayoutKind::Anchor}};
  static constexpr EnumName<HAlign> kHAligns[] = {
      {L"left", HAlign::Left}, {L"center", HAlign::Center}, {L"right", HAlign::Right}};
  static constexpr EnumName<VAlign> kVAligns[] = {
      {L"top", VAlign::Top}, {L"middle", VAlign::Middle}, {L"center", VAlign::Middle}, {L"bottom", VAlign::Bottom}};
  // Gravity names map to start, center or end without regard to axis, so "left" and "top" both
  // mean start.
  static constexpr EnumName<Gravity> kGravities[] = {
      {L"left", Gravity::Start},  {L"top", Gravity::Start},  {L"center", Gravity::Center},
      {L"right", Gravity::End},   {L"bottom", Gravity::End}, {L"vcenter", Gravity::Center},
      {L"hcenter", Gravity::Center}};

  // A row returns false for a value it cannot use, which leaves the field unchanged. The tabStop,
  // float and cache rows accept any value and store nothing.
  static inline const AttrRow<SWindow> kTable[] = {
      {L"name", [](SWindow& w, std::wstring_view v) { w.name_ = std::wstring(v); return true; }},
      {L"id", [](SWindow& w, std::wstring_view v) {
         auto n = ParseInt(v);
         if (!n) return false;
         w.id_ = *n;
         return true;
       }},
      {L"data", [](SWindow& w, std::wstring_view v) {
         auto n = ParseInt(v);
         if (!n) return false;
         w.userData_ = *n;
         return true;
       }},
      {L"class", [](SWindow& w, std::wstring_view v) { return w.ApplyClass(v) != AttrResult::Refused; }},
      {L"text", [](SWindow& w, std::wstring_view v) {
         // Both text and tip are unescaped first, then translated in the host's context when there
         // is an app.
         w.SetWindowText(w.App() ? w.App()->Tr(Unescape(v), w.GetTranslationContext()) : Unescape(v));
         return true;
       }},
      {L"tip", [](SWindow& w, std::wstring_view v) {
         w.tip_ = w.App() ? w.App()->Tr(Unescape(v), w.GetTranslationContext()) : Unescape(v);
         return true;
       }},
      {L"cursor", [](SWindow& w, std::wstring_view v) { w.cursor_ = std::wstring(v); return true; }},
      {L"show", [](SWindow& w, std::wstring_view v) { w.SetVisible(ParseBool(v)); return true; }},
      {L"visible", [](SWindow& w, std::wstring_view v) { w.SetVisible(ParseBool(v)); return true; }},
      {L"enable", [](SWindow& w, std::wstring_view v) { w.EnableWindow(ParseBool(v)); return true; }},
      {L"alpha", [](SWindow& w, std::wstring_view v) {
         // Values outside 0..255, or values that are not numbers, are refused, and the old alpha
         // stays.
         auto n = ParseInt(v);
         if (!n || *n < 0 || *n > 255) return false;
         w.alpha_ = static_cast<std::uint8_t>(*n);
         return true;
       }},
      {L"skin", [](SWindow& w, std::wstring_view v) { w.skinName_ = std::wstring(v); return true; }},
      {L"ncskin", [](SWindow& w, std::wstring_view v) { w.ncSkinName_ = std::wstring(v); return true; }},
      {L"colorBkgnd", [](SWindow& w, std::wstring_view v) { return OptColor(w, w.colorBkgnd_, v); }},
      {L"colorBorder", [](SWindow& w, std::wstring_view v) { return OptColor(w, w.colorBorder_, v); }},
      {L"colorText", [](SWindow& w, std::wstring_view v) { return OptColor(w, w.colorText_[0], v); }},
      {L"colorTextHover", [](SWindow& w, std::wstring_view v) { return OptColor(w, w.colorText_[1], v); }},
      {L"colorTextPush", [](SWindow& w, std::wstring_view v) { return OptColor(w, w.colorText_[2], v); }},
      {L"colorTextDisable", [](SWindow& w, std::wstring_view v) { return OptColor(w, w.colorText_[3], v); }},
      {L"font", [](SWindow& w, std::wstring_view v) {
         // The font spec is parsed against the parent's font, or the app default for a top
         // element. The result depends on whether the element already has a parent when this
         // attribute is applied.
         FontSpec base = w.parent_ ? w.parent_->GetFont() : (w.App() ? w.App()->DefaultFont() : FontSpec{});
         auto f = FontSpec::Parse(v, base);
         if (!f) return false;
         w.font_ = f;
         return true;
       }},
      {L"align", [](SWindow& w, std::wstring_view v) {
         auto a = ParseEnum(v, kHAligns);
         if (!a) return false;
         w.textFormat_.halign = *a;
         return true;
       }},
      {L"valign", [](SWindow& w, std::wstring_view v) {
         auto a = ParseEnum(v, kVAligns);
         if (!a) return false;
         w.textFormat_.valign = *a;
         return true;
       }},
      {L"multiLines", [](SWindow& w, std::wstring_view v) { w.textFormat_.multiLine = ParseBool(v); return true; }},
      // "middle" cuts the middle of a text that does not fit, so its end shows.
      {L"dotted", [](SWindow& w, std::wstring_view v) {
         // Both flags are rewritten on every call, so a later "dotted" undoes what an earlier one
         // set.
         w.textFormat_.ellipsisInMiddle = IEquals(TrimView(v), L"middle");
         w.textFormat_.ellipsis = ParseBool(v);
         return true;
       }},
      {L"pos", [](SWindow& w, std::wstring_view v) {
         auto p = ParsePos(v);
         if (!p) return false;
         w.layout_.pos = std::move(*p);
         return true;
       }},
      {L"offset", [](SWindow& w, std::wstring_view v) {
         // The value must split into exactly two parts and both must parse as numbers. Otherwise
         // neither offset changes.
         auto parts = SplitList(v);
         if (parts.size() != 2) return false;
         auto x = ParseFloat(parts[0]), y = ParseFloat(parts[1]);
         if (!x || !y) return false;
         w.layout_.offsetX = *x;
         w.layout_.offsetY = *y;
         return true;
       }},
      {L"size", [](SWindow& w, std::wstring_view v) {
         // The value must have exactly two parts and both must parse, so "size" never changes just
         // one side.
         auto parts = SplitList(v);
         if (parts.size() != 2) return false;
         auto cx = ParseSizeSpec(parts[0]), cy = ParseSizeSpec(parts[1]);
         if (!cx || !cy) return false;
         w.layout_.width = *cx;
         w.layout_.height = *cy;
         return true;
       }},
      {L"width", [](SWindow& w, std::wstring_view v) {
         auto s = ParseSizeSpec(v);
         if (!s) return false;
         w.layout_.width = *s;
         return true;
       }},
      {L"height", [](SWindow& w, std::wstring_view v) {
         auto s = ParseSizeSpec(v);
         if (!s) return false;
         w.layout_.height = *s;
         return true;
       }},
      {L"weight", [](SWindow& w, std::wstring_view v) {
         // Negative weights are refused. Zero is accepted.
         auto f = ParseFloat(v);
         if (!f || *f < 0) return false;
         w.layout_.weight = *f;
         return true;
       }},
      {L"layout_gravity", [](SWindow& w, std::wstring_view v) {
         auto g = ParseEnum(v, kGravities);
         if (!g) return false;
         w.layout_.layoutGravity = *g;
         return true;
       }},
      {L"extend", [](SWindow& w, std::wstring_view v) { return SetDims(w.layout_.extend, v); }},
      {L"extend_left", [](SWindow& w, std::wstring_view v) { return SetOneDim(w.layout_.extend[0], v); }},
      {L"extend_top", [](SWindow& w, std::wstring_view v) { return SetOneDim(w.layout_.extend[1], v); }},
      {L"extend_right", [](SWindow& w, std::wstring_view v) { return SetOneDim(w.layout_.extend[2], v); }},
      {L"extend_bottom", [](SWindow& w, std::wstring_view v) { return SetOneDim(w.layout_.extend[3], v); }},
      {L"layout", [](SWindow& w, std::wstring_view v) {
         auto k = ParseEnum(v, kLayouts);
         if (!k) return false;
         w.layoutKind_ = *k;
         return true;
       }},
      {L"gravity", [](SWindow& w, std::wstring_view v) {
         auto g = ParseGravity(v);
         if (!g) return false;
         w.gravity_ = *g;
         return true;
       }},
      {L"interval", [](SWindow& w, std::wstring_view v) { return SetOneDim(w.interval_, v); }},
      {L"padding", [](SWindow& w, std::wstring_view v) { return SetDims(w.padding_, v); }},
      {L"margin", [](SWindow& w, std::wstring_view v) { return SetDims(w.margin_, v); }},
      {L"src", [](SWindow& w, std::wstring_view v) {
         // An empty src is accepted and loads nothing. Otherwise the element's children are
         // replaced by the named layout's children.
         if (v.empty()) return true;
         return w.LoadSubLayout(v);
       }},
      // Input behaviour, used by the event layer.
      {L"msgTransparent", [](SWindow& w, std::wstring_view v) { w.msgTransparent_ = ParseBool(v); return true; }},
      {L"focusable", [](SWindow& w, std::wstring_view v) { w.focusable_ = ParseBool(v); return true; }},
      {L"tabStop", [](SWindow&, std::wstring_view) { return true; }},
      {L"float", [](SWindow&, std::wstring_view) { return true; }},
      {L"cache", [](SWindow&, std::wstring_view) { return true; }},
  };
};

// Every element registers under a new handle, so FromHandle can tell live elements from destroyed
// ones.
SWindow::SWindow() {
  std::lock_guard lock(gRegistryMutex);
  handle_ = gNextHandle++;
  Registry()[handle_] = this;
}

SWindow::~SWindow() {
  // The host is told first, while the element is still whole. The children are then destroyed
  // while their parent link still leads to the host, and each of them leaves the registry before
  // this element does.
  if (SHostWnd* host = GetHost()) host->OnElementDestroyed(this);
  children_.clear();
  std::lock_guard lock(gRegistryMutex);
  Registry().erase(handle_);
}

// The pointer returned is valid only as long as the element lives, because the lock covers only
// the lookup.
SWindow* SWindow::FromHandle(int handle) {
  std::lock_guard lock(gRegistryMutex);
  auto it = Registry().find(handle);
  return it == Registry().end() ? nullptr : it->second;
}

UiApp* SWindow::App() const { return UiApp::Current(); }

std::wstring SWindow::GetObjectClass() const { return classEntry_ ? classEntry_->tag : L"window"; }

// Every element counts as a "window". When the factory holds this very entry, the factory's class
// hierarchy decides. Otherwise only the entry's own tag and its base tag are compared, ignoring
// case.
bool SWindow::IsClass(std::wstring_view className) const {
  if (IEquals(className, L"window")) return true;
  if (!classEntry_) return false;
  UiApp* app = App();
  if (app && app->Factory().Find(classEntry_->tag) == classEntry_) return app->Factory().IsClassOf(classEntry_->tag, className);
  return IEquals(classEntry_->tag, className) || IEquals(classEntry_->baseTag, className);
}

SWindow* SWindow::GetRootWindow() {
  SWindow* w = this;
  while (w->parent_) w = w->parent_;
  return w;
}

// The child takes this element's scale when it is inserted. A `before` that is not one of the
// children makes the child go to the end.
SWindow* SWindow::InsertChild(std::unique_ptr<SWindow> child, SWindow* before) {
  if (!child) return nullptr;
  child->parent_ = this;
  if (child->scale_ != scale_) child->SetScale(scale_);
  auto pos = children_.end();
  if (before) {
    pos = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == before; });
  }
  return children_.insert(pos, std::move(child))->get();
}

std::unique_ptr<SWindow> SWindow::RemoveChild(SWindow* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  // Every element of the subtree is reported to the host, depth first on an explicit stack, before
  // ownership passes to the caller.
  if (SHostWnd* host = GetHost()) {
    // Links of the host into the subtree go with it.
    std::vector<SWindow*> stack{child};
    while (!stack.empty()) {
      SWindow* w = stack.back();
      stack.pop_back();
      host->OnElementDestroyed(w);
      for (auto& c : w->children_) stack.push_back(c.get());
    }
  }
  std::unique_ptr<SWindow> out = std::move(*it);
  children_.erase(it);
  // Once its parent link is cleared, the detached subtree no longer reaches a host through
  // GetHost.
  out->parent_ = nullptr;
  return out;
}

bool SWindow::DestroyChild(SWindow* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return false;
  // Out of the tree first, so nothing finds it while it goes.
  std::unique_ptr<SWindow> gone = std::move(*it);
  children_.erase(it);
  gone.reset();
  return true;
}

void SWindow::DestroyAllChildren() {
  // The swap empties children_ first, and the old children are destroyed when `gone` leaves scope.
  std::vector<std::unique_ptr<SWindow>> gone;
  gone.swap(children_);
}

int SWindow::IndexOf(const SWindow* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

SWindow* SWindow::PrevSibling() const {
  if (!parent_) return nullptr;
  int i = parent_->IndexOf(this);
  // Both sibling lookups scan the parent's list through IndexOf, so they take time linear in the
  // number of siblings.
  return i > 0 ? parent_->children_[i - 1].get() : nullptr;
}

SWindow* SWindow::NextSibling() const {
  if (!parent_) return nullptr;
  int i = parent_->IndexOf(this);
  return (i >= 0 && i + 1 < static_cast<int>(parent_->children_.size())) ? parent_->children_[i + 1].get() : nullptr;
}

SWindow* SWindow::FindChildByName(std::wstring_view name, int depth) const {
  // The search is depth first, and each child is checked before its own subtree. depth 1 searches
  // only direct children, 0 searches nothing, and a negative value searches the whole subtree. An
  // empty name never matches.
  if (depth == 0 || name.empty()) return nullptr;
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (auto* f = c->FindChildByName(name, depth < 0 ? -1 : depth - 1)) return f;
  }
  return nullptr;
}

SWindow* SWindow::FindChildByID(int id, int depth) const {
  // Uses the same walk and depth rules as FindChildByName, with no special case for any id.
  if (depth == 0) return nullptr;
  for (const auto& c : children_) {
    if (c->id_ == id) return c.get();
    if (auto* f = c->FindChildByID(id, depth < 0 ? -1 : depth - 1)) return f;
  }
  return nullptr;
}

SWindow* SWindow::FindChildByClass(std::wstring_view className, int depth) const {
  if (depth == 0) return nullptr;
  for (const auto& c : children_) {
    if (c->IsClass(className)) return c.get();
    if (auto* f = c->FindChildByClass(className, depth < 0 ? -1 : depth - 1)) return f;
  }
  return nullptr;
}

SWindow* SWindow::CreateChildren(std::wstring_view xml) {
  // The fragment is wrapped in an include element so that several sibling elements parse as one
  // document. The first new child is returned, or null when parsing fails or nothing was created.
  std::string text = "<include>" + Narrow(xml) + "</include>";
  auto result = ParseLayout(text, L"<string>");
  if (auto* err = std::get_if<LayoutError>(&result)) {
    if (App()) App()->ReportError(*err);
    return nullptr;
  }
  size_t before = children_.size();
  CreateChildrenFromNodes(std::get<LayoutNode>(result).children);
  SWindow* first = children_.size() > before ? children_[before].get() : nullptr;
  // Layout runs at once only if this element already has a rect. Otherwise the first Move lays the
  // new children out.
  if (first && !rect_.IsEmpty()) UpdateChildrenPosition();
  return first;
}

void SWindow::CreateChildrenFromNodes(const std::vector<LayoutNode>& nodes) {
  UiApp* app = App();
  if (!app) return;
  for (const auto& node : nodes) {
    // An include is replaced by the children of the layout named in its src, recursively. A
    // missing src or a failed load is reported, the node is skipped and the loop goes on.
    if (IEquals(node.tag, L"include")) {
      const std::wstring* src = node.Attr(L"src");
      std::optional<LayoutNode> sub = src ? app->LoadLayout(*src, L"LAYOUT") : std::nullopt;
      if (!sub) {
        app->ReportError({node.file, node.line, L"include cannot load \"" + (src ? *src : std::wstring()) + L"\""});
        continue;
      }
      CreateChildrenFromNodes(sub->children);
      continue;
    }
    // When InitChildNode returns true, the node is not turned into an element here.
    if (InitChildNode(node)) continue;
    auto child = app->Factory().CreateWindow(node.tag);
    if (!child) {
      app->ReportError({node.file, node.line, L"unknown element \"" + node.tag + L"\""});
      continue;
    }
    // The child is inserted before InitFromNode so that attributes such as font and the
    // translation context can reach the parent and the host.
    SWindow* c = InsertChild(std::move(child));
    c->InitFromNode(node);
  }
}

bool SWindow::LoadSubLayout(std::wstring_view typedName) {
  UiApp* app = App();
  if (!app) return false;
  auto node = app->LoadLayout(typedName, L"LAYOUT");
  // If the load fails, the existing children are kept. Only a layout that loads replaces them.
  if (!node) return false;
  DestroyAllChildren();
  CreateChildrenFromNodes(node->children);
  if (!rect_.IsEmpty()) UpdateChildrenPosition();
  return true;
}

void SWindow::InitFromNode(const LayoutNode& node) {
  UiApp* app = App();
  // Unknown attributes and bad values are reported with their file and line, but they do not stop
  // the remaining attributes.
  auto report = [&](AttrResult r, const LayoutAttr& a) {
    if (r == AttrResult::Ok || !app) return;
    app->ReportError({node.file, node.line,
                      (r == AttrResult::Unknown ? L"unknown attribute \"" : L"bad value of \"") + a.name + L"\"=\"" +
                          a.value + L"\" on <" + node.tag + L">"});
  };
  // The class first: the element's own attributes win over it.
  if (const std::wstring* cls = node.Attr(L"class")) {
    className_ = *cls;
    if (app) {
      if (auto attrs = app->FindStyle(*cls)) {
        for (const auto& a : *attrs) report(SetAttribute(a.name, a.value), a);
      } else {
        app->ReportError({node.file, node.line, L"unknown class \"" + *cls + L"\""});
      }
    }
    // class is recorded even when no style was found, unlike SetAttribute, which records only
    // accepted values.
    rawAttrs_[L"class"] = *cls;
  }
  for (const auto& a : node.attrs) {
    // class was applied above, and skipping it here keeps its style from being applied twice.
    if (IEquals(a.name, L"class")) continue;
    report(SetAttribute(a.name, a.value), a);
  }
  // Node text is translated only when there is an app. Without an app it is used as written,
  // without unescaping.
  if (!node.text.empty()) SetWindowText(app ? app->Tr(Unescape(node.text), GetTranslationContext()) : node.text);
  CreateChildrenFromNodes(node.children);
  // This runs after the children are built. An element that has a name but no id takes its id from
  // the app's name table.
  if (id_ == 0 && !name_.empty() && app) {
    if (auto id = app->NameTable().Find(name_)) id_ = *id;
  }
  OnInitFinished();
}

// Refused only when there is no app or no such style. Refusals of single style attributes are not
// reported here.
AttrResult SWindow::ApplyClass(std::wstring_view className) {
  className_ = std::wstring(className);
  UiApp* app = App();
  if (!app) return AttrResult::Refused;
  auto attrs = app->FindStyle(className);
  if (!attrs) return AttrResult::Refused;
  for (const auto& a : *attrs) SetAttribute(a.name, a.value);
  return AttrResult::Ok;
}

AttrResult SWindow::SetAttribute(std::wstring_view name, std::wstring_view value) {
  AttrResult r = OnAttribute(name, value);
  // Only accepted values are recorded, so GetAttribute returns the last value that took effect, or
  // an empty string.
  if (r == AttrResult::Ok) rawAttrs_[std::wstring(name)] = std::wstring(value);
  return r;
}

std::wstring SWindow::GetAttribute(std::wstring_view name) const {
  auto it = rawAttrs_.find(name);
  return it == rawAttrs_.end() ? std::wstring() : it->second;
}

AttrResult SWindow::OnAttribute(std::wstring_view name, std::wstring_view value) {
  return ApplyAttr(WindowAttrs::kTable, *this, name, value);
}

bool SWindow::IsVisible(bool checkParents) const {
  if (!visible_) return false;
  // With checkParents, one hidden ancestor is enough to make the element count as hidden.
  return !checkParents || !parent_ || parent_->IsVisible(true);
}

void SWindow::SetVisible(bool visible) {
  // The early return keeps repeated calls from relaying out and sending show notifications again.
  if (visible_ == visible) return;
  visible_ = visible;
  // A box parent gives the room to its other children.
  if (parent_ && parent_->layoutKind_ != LayoutKind::Anchor && !parent_->rect_.IsEmpty()) {
    parent_->UpdateChildrenPosition();
  }
  Invalidate();
  NotifyShowChanged(visible);
}

// WM_SHOWWINDOW (1 for shown, 0 for hidden) goes down the whole subtree, including children whose
// own visible flag is off.
void SWindow::NotifyShowChanged(bool shown) {
  SendSwndMessage(WM_SHOWWINDOW, shown ? 1 : 0, 0);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->NotifyShowChanged(shown);
}

bool SWindow::IsDisabled(bool checkParents) const {
  if (state_ & kStateDisabled) return true;
  return checkParents && parent_ && parent_->IsDisabled(true);
}

void SWindow::EnableWindow(bool enable) {
  ModifyState(enable ? 0u : unsigned{kStateDisabled}, enable ? unsigned{kStateDisabled} : 0u);
}

void SWindow::ModifyState(unsigned add, unsigned remove) {
  unsigned old = state_;
  // remove is applied before add, so a bit in both ends up set. Example: state 0b011 with add
  // 0b100 and remove 0b001 gives 0b110. OnStateChanged and Invalidate run only when the state
  // really changes.
  state_ = (state_ & ~remove) | add;
  if (old != state_) {
    OnStateChanged(old, state_);
    Invalidate();
  }
}

void SWindow::OnStateChanged(unsigned, unsigned) {}

// Priority order: disabled (including through an ancestor), then pushed, then hover, then normal.
int SWindow::GetSkinState() const {
  if (IsDisabled(true)) return static_cast<int>(SkinState::Disabled);
  if (state_ & kStatePushed) return static_cast<int>(SkinState::Pushed);
  if (state_ & kStateHover) return static_cast<int>(SkinState::Hover);
  return static_cast<int>(SkinState::Normal);
}

void SWindow::SetWindowText(std::wstring text) {
  // Setting the same text does nothing. New text repaints the element and may resize it through
  // RelayoutForContent.
  if (text == text_) return;
  text_ = std::move(text);
  Invalidate();
  RelayoutForContent();
}

bool SWindow::SizedByContent() const {
  // An element placed by a four-value pos is never sized by its content. Otherwise it is sized by
  // content when either side wraps.
  if (layout_.pos.size() == 4) return false;
  return layout_.width.mode == SizeMode::Wrap || layout_.height.mode == SizeMode::Wrap;
}

void SWindow::RelayoutForContent() {
  // A text set while a layout runs is measured by that layout.
  static thread_local bool laying = false;
  if (laying || !SizedByContent()) return;
  SWindow* ancestor = parent_;
  // The loop climbs past ancestors that are themselves sized by content, as long as their parent
  // does not place its children itself. Example: a wrapping label in a wrapping vbox inside a
  // fixed-size panel reruns the layout from the panel.
  while (ancestor && ancestor->SizedByContent() && ancestor->parent_ && !ancestor->parent_->PlacesChildrenItself()) {
    ancestor = ancestor->parent_;
  }
  // Not laid out yet (the tree is being built): the first layout measures it.
  if (!ancestor || ancestor->rect_.IsEmpty()) return;
  // The thread-local flag stops the layout started here from starting another one when it sets
  // texts.
  laying = true;
  ancestor->UpdateChildrenPosition();
  laying = false;
  ancestor->Invalidate();
}

FontSpec SWindow::GetFont() const {
  // Without its own font, an element uses its nearest ancestor's font, and the top of the tree
  // falls back to the app default.
  if (font_) return *font_;
  if (parent_) return parent_->GetFont();
  return App() ? App()->DefaultFont() : FontSpec{};
}

Color SWindow::GetTextColor(int state) const {
  // Order of lookup: the state's own colour, then the element's normal colour, then the parent's
  // colour for the same state, then opaque black. Example: hover (1) with only colorText set gives
  // colorText.
  if (state >= 0 && state < 4 && colorText_[state]) return *colorText_[state];
  if (colorText_[0]) return *colorText_[0];
  if (parent_) return parent_->GetTextColor(state);
  return Color{0, 0, 0, 255};
}

std::wstring SWindow::GetToolTipText() const {
  // Order: the element's tip, then the skin's tip translated, then the full text when it is cut to
  // an ellipsis on a single line.
  if (!tip_.empty()) return tip_;
  SkinPtr skin = GetSkin();
  if (skin && !skin->Tip().empty()) return App() ? App()->Tr(skin->Tip(), GetTranslationContext()) : skin->Tip();
  // A text cut to an ellipsis shows itself whole.
  if (textFormat_.ellipsis && !textFormat_.multiLine && !text_.empty() &&
      Canvas::MeasureText(text_, GetFont(), scale_, false).cx > GetTextRect().Width())
    return text_;
  return {};
}

SkinPtr SWindow::GetSkin() const { return skinName_.empty() ? nullptr : GetSkinByName(skinName_); }

SkinPtr SWindow::GetSkinByName(std::wstring_view name) const {
  if (name.empty() || !App()) return nullptr;
  return App()->GetSkin(name, scale_);
}

Rect SWindow::DimsToPx(const Dim (&dims)[4]) const {
  // The four dims are in the order left, top, right, bottom, the same order as the extend_* rows.
  return {dims[0].ToPixels(scale_), dims[1].ToPixels(scale_), dims[2].ToPixels(scale_), dims[3].ToPixels(scale_)};
}

Rect SWindow::GetPaddingPx() const { return DimsToPx(padding_); }
Rect SWindow::GetMarginPx() const { return DimsToPx(margin_); }
Rect SWindow::GetExtendPx() const { return DimsToPx(layout_.extend); }
int SWindow::GetIntervalPx() const { return interval_.ToPixels(scale_); }

// The margin lies inside rect_: the client rect is rect_ less the margin, and the content rect is
// that less the padding. Example: rect 0,0,100,50 with margin 2 and padding 5 on every side gives
// content 7,7,93,43.
Rect SWindow::GetClientRect() const { return rect_.Deflated(GetMarginPx()); }
Rect SWindow::GetContentRect() const { return GetClientRect().Deflated(GetPaddingPx()); }

void SWindow::Move(const Rect& rect) {
  rect_ = rect;
  UpdateChildrenPosition();
}

// Children are always laid out in the content rect, so both padding and margin keep them away from
// the edge.
void SWindow::UpdateChildrenPosition() { LayoutChildren(GetContentRect()); }

void SWindow::LayoutChildren(const Rect& area) { ArrangeChildren(*this, area); }

// Fixed sides are scaled. Match uses the parent's size when one is given (>= 0). Other sides are
// measured from content, with a known width less padding and margin as the hint, and padding and
// margin added back. Example: a fixed 100px width with 4px padding on each side measures content
// with hint 92.
Size SWindow::GetDesiredSize(int parentWidth, int parentHeight) {
  Rect pad = GetPaddingPx();
  Rect mar = GetMarginPx();
  int padW = pad.left + pad.right + mar.left + mar.right;
  int padH = pad.top + pad.bottom + mar.top + mar.bottom;
  int w = -1, h = -1;
  if (layout_.width.mode == SizeMode::Fixed) w = layout_.width.dim.ToPixels(scale_);
  else if (layout_.width.mode == SizeMode::Match && parentWidth >= 0) w = parentWidth;
  if (layout_.height.mode == SizeMode::Fixed) h = layout_.height.dim.ToPixels(scale_);
  else if (layout_.height.mode == SizeMode::Match && parentHeight >= 0) h = parentHeight;
  if (w < 0 || h < 0) {
    Size content = MeasureContent(w >= 0 ? std::max(0, w - padW) : -1);
    if (w < 0) w = content.cx + padW;
    if (h < 0) h = content.cy + padH;
  }
  return {w, h};
}

Size SWindow::MeasureContent(int widthHint) {
  // An element with children is measured by its layout. A leaf takes, on each side, the larger of
  // its text size and its skin size.
  if (!children_.empty()) return MeasureChildren(*this, widthHint);
  Size size;
  if (!text_.empty()) {
    size = Canvas::MeasureText(text_, GetFont(), scale_, textFormat_.multiLine, widthHint);
  }
  if (SkinPtr skin = GetSkin()) {
    Size s = skin->GetSkinSize();
    size.cx = std::max(size.cx, s.cx);
    size.cy = std::max(size.cy, s.cy);
  }
  return size;
}

void SWindow::SetScale(int scale) {
  // OnScaleChanged sees the new scale before the children get it.
  scale_ = scale;
  OnScaleChanged(scale);
  for (auto& c : children_) c->SetScale(scale);
}

void SWindow::OnScaleChanged(int) {}

int SWindow::ScalePx(int value100) const { return ScaleByDpi(value100, scale_); }

void SWindow::Paint(Canvas& canvas) {
  // Own drawing is clipped to rect_ and children are clipped to the client rect, so children never
  // draw over the margin. With alpha below 255, everything is drawn into a group that is blended
  // at alpha_ at the end.
  if (!visible_ || rect_.IsEmpty()) return;
  canvas.Save();
  canvas.ClipRect(rect_);
  bool group = alpha_ < 255;
  if (group) canvas.PushAlpha();
  OnPaint(canvas);
  canvas.Save();
  canvas.ClipRect(GetClientRect());
  for (auto& c : children_) c->Paint(canvas);
  canvas.Restore();
  if (group) canvas.PopAlpha(alpha_);
  canvas.Restore();
}

void SWindow::OnPaint(Canvas& canvas) {
  DrawBackground(canvas);
  DrawText(canvas);
}

void SWindow::DrawBackground(Canvas& canvas) {
  // Drawing order: background colour, skin, ncskin, then border. Later layers paint over earlier
  // ones.
  if (colorBkgnd_) canvas.FillRect(rect_, *colorBkgnd_);
  if (SkinPtr skin = GetSkin()) skin->Draw(canvas, rect_, GetSkinState());
  if (SkinPtr nc = GetSkinByName(ncSkinName_)) nc->Draw(canvas, rect_, GetSkinState());
  if (colorBorder_) {
    Rect m = GetMarginPx();
    // The border width comes from the left margin, with a minimum of 1 px.
    int width = std::max(1, m.left);
    canvas.StrokeRoundRect(rect_, 0, width, *colorBorder_);
  }
}

void SWindow::DrawText(Canvas& canvas) {
  if (text_.empty()) return;
  canvas.DrawText(text_, GetContentRect(), GetFont(), scale_, GetTextColor(GetSkinState()), textFormat_);
}

SHostWnd* SWindow::GetHost() const {
  // Only the top element carries host_, so every element reaches its host through its ancestors.
  const SWindow* w = this;
  while (w->parent_) w = w->parent_;
  return w->host_;
}

std::wstring SWindow::GetTranslationContext() const {
  if (SHostWnd* host = GetHost(); host && !host->GetTranslationContext().empty()) return host->GetTranslationContext();
  return L"text";
}

void SWindow::Invalidate() {
  if (SHostWnd* host = GetHost()) host->Invalidate();
}

}  // namespace tw::ui

namespace tw::ui {

int SWindow::SubscribeEvent(int eventId, EventHandler handler) {
  // Cookies go up per element. Unsubscribing needs both the event id and the cookie, and an
  // unknown pair removes nothing.
  int cookie = nextCookie_++;
  subscriptions_.push_back({eventId, cookie, std::move(handler)});
  return cookie;
}

void SWindow::UnsubscribeEvent(int eventId, int cookie) {
  std::erase_if(subscriptions_, [&](const Subscription& s) { return s.eventId == eventId && s.cookie == cookie; });
}

bool SWindow::FireEvent(EventArgs& evt) {
  // The sender fields are filled only by the first element that fires the event, so an event
  // passed on keeps its origin.
  if (!evt.sender) {
    evt.sender = this;
    evt.senderId = id_;
    evt.senderName = name_;
  }
  int handle = handle_;
  // A handler may subscribe or even destroy the element: work on a copy.
  auto subs = subscriptions_;
  // Handlers run in subscription order. A handler returning true marks the event handled, but the
  // later handlers still run.
  for (auto& s : subs) {
    if (s.eventId != evt.id) continue;
    if (s.handler(evt)) evt.handled = true;
    // The saved handle is looked up again instead of using this, because a handler may have
    // destroyed the element.
    if (!FromHandle(handle)) return evt.handled;
  }
  if (!evt.handled) {
    // Events that no handler took go on to the host.
    if (SHostWnd* host = GetHost()) host->OnEvent(evt);
  }
  return evt.handled;
}

bool SWindow::FireCommand() {
  EventCmd evt;
  return FireEvent(evt);
}

LRESULT SWindow::SendSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
  // msgHandled_ starts out true for each message and is restored afterwards, so nested sends do
  // not change the outer message's flag.
  bool saved = msgHandled_;
  msgHandled_ = true;
  LRESULT r = ProcessSwndMessage(msg, wParam, lParam);
  if (handled) *handled = msgHandled_;
  msgHandled_ = saved;
  return r;
}

LRESULT SWindow::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM) {
  if (msg == UM_SETSCALE) {
    SetScale(static_cast<int>(wParam));
    return 0;
  }
  // Messages other than the scale message are marked unhandled, so callers passing `handled` can
  // fall back.
  SetMsgHandled(false);
  return 0;
}

bool SWindow::SetTimer(UINT_PTR id, UINT elapseMs) {
  // Timers live in the host, so an element without a host cannot set one and gets false.
  SHostWnd* host = GetHost();
  return host && host->SetElementTimer(this, id, elapseMs);
}

void SWindow::KillTimer(UINT_PTR id) {
  if (SHostWnd* host = GetHost()) host->KillElementTimer(this, id);
}

void SWindow::OnTimer(UINT_PTR) {}

void SWindow::SetFocus() {
  if (SHostWnd* host = GetHost()) host->SetFocusElement(this);
}

SWindow* SWindow::HitTest(Point pt) {
  // Children are tried last to first, so the one painted on top wins. Points in the margin never
  // reach children, and a msgTransparent element lets points through while its children can still
  // be hit.
  if (!visible_ || !rect_.Contains(pt)) return nullptr;
  if (GetClientRect().Contains(pt)) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      if (SWindow* hit = (*it)->HitTest(pt)) return hit;
    }
  }
  return msgTransparent_ ? nullptr : this;
}

bool SWindow::AcceptsAccel(UINT) const { return false; }

void SWindow::OnLButtonDown(Point, unsigned) { ModifyState(kStatePushed, 0); }

void SWindow::OnLButtonUp(Point pt, unsigned) {
  bool wasPushed = (state_ & kStatePushed) != 0;
  ModifyState(0, kStatePushed);
  // A click event fires only when the button went down on this element and comes up inside its
  // rect.
  if (wasPushed && rect_.Contains(pt)) {
    EventMouseLButtonUp evt;
    evt.pt = pt;
    FireEvent(evt);
  }
}

void SWindow::OnRButtonDown(Point pt, unsigned) {
  // A right press fires the context-menu event straight away, without changing the state.
  EventCtxMenu evt;
  evt.pt = pt;
  FireEvent(evt);
}

bool SWindow::OnMouseWheel(Point, int) { return false; }

void SWindow::OnMouseHover() {
  ModifyState(kStateHover, 0);
  EventMouseHover evt;
  FireEvent(evt);
}

void SWindow::OnMouseLeave() {
  // Leaving also clears pushed, so a press that is dragged out and released elsewhere fires no
  // click.
  ModifyState(0, kStateHover | kStatePushed);
  EventMouseLeave evt;
  FireEvent(evt);
}

bool SWindow::OnKeyDown(UINT, unsigned) { return false; }
bool SWindow::OnChar(wchar_t) { return false; }

}  // namespace tw::ui
