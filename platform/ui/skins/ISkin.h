#pragma once
// A skin draws an element's background or part in one of its states. Skins
// are made from the global skin table or a layout's own "skin" node, and
// are looked up by name at a window's scale: a skin keeps the scale it was
// made for and a copy for another scale scales its metrics.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/layout/AttrTable.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/paint/ColorTable.h"
#include "platform/ui/paint/Image.h"

namespace tw::ui {

struct SkinLoadContext {
  const ColorTable* colors = nullptr;
  std::function<ImagePtr(std::wstring_view typedName)> loadImage;
};

class ISkin {
 public:
  virtual ~ISkin() = default;

  const std::wstring& Name() const { return name_; }
  int Scale() const { return scale_; }
  // What an element drawn with this skin does, in the source language: the
  // tooltip of an element that has none of its own.
  const std::wstring& Tip() const { return tip_; }
  // Tag of the skin class.
  virtual const wchar_t* Kind() const = 0;

  // "name", "scale" and "tip" are common; the rest is the class's own.
  AttrResult SetAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx);
  virtual void Draw(Canvas& canvas, const Rect& rect, int state, std::uint8_t alpha = 255) const = 0;
  // The natural size of one state at the skin's scale; 0 x 0 when it has none.
  virtual Size GetSkinSize() const { return {}; }
  virtual int StateCount() const { return 1; }
  // A copy that draws at another scale.
  virtual std::unique_ptr<ISkin> CloneAtScale(int scale) const = 0;

 protected:
  virtual AttrResult OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) = 0;
  // A length at this skin's scale from a length written for 100 percent.
  int Px(int value100) const;

  std::wstring name_;
  std::wstring tip_;
  int scale_ = 100;
};

using SkinPtr = std::shared_ptr<ISkin>;

}  // namespace tw::ui
