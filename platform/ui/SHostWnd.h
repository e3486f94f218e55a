#pragma once
// A host: the top of one window's element tree, built from a layout whose
// document element carries the window's own attributes (title, size,
// translucent, trCtx, ...) and holds the root element ("root") and, when it
// has them, its own skins ("skin"), styles ("style") and theme styles
// ("themeStyle"). The host knows its size and scale and paints its tree on
// whatever surface a backend gives it.
#include <memory>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutNode.h"
#include "platform/ui/StylePool.h"
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SHostWnd {
 public:
  // `layoutName` is "TYPE:name" or a name of type LAYOUT.
  explicit SHostWnd(std::wstring layoutName);
  virtual ~SHostWnd();
  SHostWnd(const SHostWnd&) = delete;
  SHostWnd& operator=(const SHostWnd&) = delete;

  // Loads the layout and builds the tree at `scale`; false when the layout
  // cannot be loaded.
  bool CreateFromLayout(int scale = 100);
  const std::wstring& GetLayoutName() const { return layoutName_; }

  SWindow* GetRoot() const { return root_.get(); }
  SWindow* FindChildByName(std::wstring_view name) const { return root_ ? root_->FindChildByName(name) : nullptr; }
  const std::wstring& GetTitle() const { return title_; }
  void SetTitle(std::wstring title) { title_ = std::move(title); }
  const std::wstring& GetTranslationContext() const { return trCtx_; }
  bool IsTranslucent() const { return translucent_; }
  // A window attribute of the layout's document element, as written.
  std::wstring GetHostAttribute(std::wstring_view name) const;

  // The size the layout asks for at a scale (wrapping the content where the
  // layout says -1).
  Size GetLayoutSize(int scale);
  Size GetSize() const { return size_; }
  // Sets the size and lays the tree out in it.
  void Resize(Size size);
  // Lays the tree out again in the current size.
  void UpdateLayout();

  int GetScale() const { return root_ ? root_->GetScale() : scale_; }
  // The scale message: the whole tree takes the scale, the window keeps its
  // size in proportion, and the layout is redone.
  void SetScale(int scale);

  // Paints the tree; a surface that is not translucent is white first.
  void Render(Canvas& canvas);
  void Invalidate() { dirty_ = true; }
  bool IsDirty() const { return dirty_; }

 protected:
  // Document element: window attributes, local tables, theme styles, root.
  virtual bool InitFromXml(const LayoutNode& node);
  // The "style" child of "themeStyle" whose "theme" is `themeName` fills the
  // host's own style pool, which then stands on top of the style stack.
  void LoadThemeStyles(const LayoutNode& node, std::wstring_view themeName);
  StylePoolPtr OwnStyles() const { return ownStyles_; }

 private:
  std::wstring layoutName_;
  std::unique_ptr<SWindow> root_;
  StylePoolPtr ownStyles_ = std::make_shared<StylePool>();
  bool stylesPushed_ = false;
  LayoutNode hostNode_;
  std::wstring title_;
  std::wstring trCtx_;
  bool translucent_ = false;
  int scale_ = 100;
  Size size_;
  bool dirty_ = true;
};

}  // namespace tw::ui
