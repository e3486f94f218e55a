/*
 * Builds and drives one window's element tree from a layout. CreateFromLayout loads the document,
 * and InitFromXml keeps the window attributes, loads skins and styles into the app, builds the
 * root element and sizes the window from the layout. The host's own style pool goes onto the app's
 * style stack through stylesPushed_, and the destructor takes it off again. Resize, UpdateLayout
 * and SetScale all end by moving the root to fill the host size and marking the host dirty. Render
 * clears the surface, paints the tree and clears the dirty flag.
 */
#include "platform/ui/SHostWnd.h"

#include <cmath>

#include "platform/base/WideFormat.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/ValueParse.h"

namespace tw::ui {

SHostWnd::SHostWnd(std::wstring layoutName) : layoutName_(std::move(layoutName)) {}

SHostWnd::~SHostWnd() {
  // The tree is destroyed while the rest of the host is still intact, because each element's
  // destructor reports back to the host.
  root_.reset();
  if (stylesPushed_ && UiApp::Current()) UiApp::Current()->RemoveStylePool(ownStyles_);
}

bool SHostWnd::CreateFromLayout(int scale) {
  UiApp* app = UiApp::Current();
  if (!app) return false;
  auto node = app->LoadLayout(layoutName_, L"LAYOUT");
  if (!node) return false;
  // scale_ must be set before InitFromXml, which gives it to the new root and computes the first
  // window size at it.
  scale_ = ScaleStepOf(scale);
  return InitFromXml(*node);
}

void SHostWnd::LoadThemeStyles(const LayoutNode& node, std::wstring_view themeName) {
  UiApp* app = UiApp::Current();
  // Loading a theme drops the styles already in the pool and withdraws the pool from the app
  // before the new theme is looked up.
  if (!ownStyles_->Empty()) {
    ownStyles_->Clear();
    if (stylesPushed_ && app) app->RemoveStylePool(ownStyles_);
    stylesPushed_ = false;
  }
  const LayoutNode* theme = node.Child(L"themeStyle");
  if (!theme) return;
  for (const auto& style : theme->children) {
    const std::wstring* name = style.Attr(L"theme");
    // Only the first matching "style" child is loaded, and a child without a "theme" attribute
    // never matches.
    if (IEquals(style.tag, L"style") && name && *name == themeName) {
      ownStyles_->Load(style);
      break;
    }
  }
  if (!ownStyles_->Empty() && app) {
    app->PushStylePool(ownStyles_);
    stylesPushed_ = true;
  }
}

bool SHostWnd::InitFromXml(const LayoutNode& node) {
  UiApp* app = UiApp::Current();
  hostNode_ = node;
  // Only the document element's attributes are kept. Its children (root, skin, style, themeStyle)
  // are used below and not stored.
  hostNode_.children.clear();
  if (auto* t = node.Attr(L"trCtx")) trCtx_ = *t;
  // trCtx is read first so that it applies to the title. Without it the title is translated in the
  // "text" context.
  if (auto* t = node.Attr(L"title")) title_ = app->Tr(*t, trCtx_.empty() ? L"text" : trCtx_);
  if (auto* t = node.Attr(L"translucent")) translucent_ = ParseBool(*t);
  if (const LayoutNode* skins = node.Child(L"skin")) {
    std::vector<LayoutError> errors;
    app->Skins().Load(*skins, app->Factory(), app->SkinContext(), &errors);
    // Each skin load error is reported on its own, and building continues anyway.
    for (auto& e : errors) app->ReportError(std::move(e));
  }
  if (const LayoutNode* styles = node.Child(L"style")) {
    // Styles written in the layout itself join the host's own pool.
    ownStyles_->Load(*styles);
  }
  LoadThemeStyles(node, L"default");
  if (!ownStyles_->Empty() && !stylesPushed_) {
    app->PushStylePool(ownStyles_);
    stylesPushed_ = true;
  }
  root_ = std::make_unique<SWindow>();
  root_->SetHost(this);
  // The root is given the factory's "window" entry so that class queries on it go through the
  // factory.
  root_->SetClassEntry(app->Factory().Find(L"window"));
  root_->SetScale(scale_);
  if (const LayoutNode* root = node.Child(L"root")) root_->InitFromNode(*root);
  // The size comes last because wrapped sides are measured from the root's content, so the tree
  // must already exist.
  Size s = GetLayoutSize(scale_);
  Resize(s);
  return true;
}

std::wstring SHostWnd::GetHostAttribute(std::wstring_view name) const {
  const std::wstring* v = hostNode_.Attr(name);
  return v ? *v : std::wstring();
}

Size SHostWnd::GetLayoutSize(int scale) {
  // Both sides wrap unless told otherwise. "size" sets both sides only when it has exactly two
  // parts, and "width" or "height" then override the matching side.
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
  Size out;
  Size content{};
  // The root is measured only when a side wraps. Its scale is switched just for the measurement
  // and then put back, so asking about another scale leaves the tree as it was. A fixed width is
  // passed as a hint so that wrapped text breaks to it.
  if ((w.mode != SizeMode::Fixed || h.mode != SizeMode::Fixed) && root_) {
    int oldScale = root_->GetScale();
    if (oldScale != scale) root_->SetScale(scale);
    int hint = w.mode == SizeMode::Fixed ? w.dim.ToPixels(scale) : -1;
    content = root_->GetDesiredSize(hint, -1);
    if (oldScale != scale) root_->SetScale(oldScale);
  }
  out.cx = w.mode == SizeMode::Fixed ? w.dim.ToPixels(scale) : content.cx;
  out.cy = h.mode == SizeMode::Fixed ? h.dim.ToPixels(scale) : content.cy;
  return out;
}

void SHostWnd::Resize(Size size) {
  size_ = size;
  UpdateLayout();
}

void SHostWnd::UpdateLayout() {
  if (root_) root_->Move({0, 0, size_.cx, size_.cy});
  dirty_ = true;
}

void SHostWnd::SetScale(int scale) {
  scale = ScaleStepOf(scale);
  int old = GetScale();
  if (!root_ || old == scale) return;
  root_->SetScale(scale);
  Size least = GetLayoutSize(scale);
  // Example: a 400x300 window going from scale 100 to 150 becomes 600x450, then each side is
  // raised to at least the layout size at 150.
  Size s{static_cast<int>(size_.cx * static_cast<double>(scale) / old),
         static_cast<int>(size_.cy * static_cast<double>(scale) / old)};
  s.cx = std::max(s.cx, least.cx);
  s.cy = std::max(s.cy, least.cy);
  scale_ = scale;
  Resize(s);
}

void SHostWnd::Render(Canvas& canvas) {
  cairo_t* cr = canvas.Cairo();
  cairo_save(cr);
  // SOURCE replaces every pixel including alpha, so a translucent window starts each frame fully
  // transparent instead of blending over the last frame.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (translucent_) cairo_set_source_rgba(cr, 0, 0, 0, 0);
  else cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_paint(cr);
  cairo_restore(cr);
  if (root_) root_->Paint(canvas);
  dirty_ = false;
}

}  // namespace tw::ui
