/*
 * Shows one icon resource named by the "src" attribute, loaded from the app at the element's
 * scale. The attribute handler loads the picture and stores it with its name and unscaled size. A
 * scale change reloads it from those two. Measuring reports the scaled size as a square, and
 * painting centres the picture in the content rect, shrunk to fit.
 */
#include "platform/ui/controls/SIconWnd.h"

#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

AttrResult SIconWnd::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"src")) {
    if (!App()) return AttrResult::Refused;
    std::wstring_view iconName = value;
    int size = 32;
    // The last colon splits name from size, so "app:48" gives name "app" and size 48; without a
    // colon the size stays 32.
    if (size_t colon = value.rfind(L':'); colon != std::wstring_view::npos) {
      auto n = ParseInt(value.substr(colon + 1));
      if (!n || *n <= 0) return AttrResult::Refused;
      size = *n;
      iconName = value.substr(0, colon);
    }
    ImagePtr icon = App()->LoadIcon(iconName, ScalePx(size));
    if (!icon) return AttrResult::Refused;
    // Stored only after a successful load, so a refused value leaves the previous icon, name and
    // size in place.
    icon_ = std::move(icon);
    name_ = std::wstring(iconName);
    size_ = size;
    Invalidate();
    return AttrResult::Ok;
  }
  return SWindow::OnAttribute(name, value);
}

void SIconWnd::OnScaleChanged(int scale) {
  SWindow::OnScaleChanged(scale);
  // The picture made for the size on screen: a smaller one stretched up looks jagged.
  if (name_.empty() || !App()) return;
  // A failed reload keeps the picture already held.
  if (ImagePtr icon = App()->LoadIcon(name_, ScalePx(size_))) icon_ = std::move(icon);
}

Size SIconWnd::MeasureContent(int widthHint) {
  if (!icon_) return SWindow::MeasureContent(widthHint);
  int px = ScalePx(size_);
  return {px, px};
}

void SIconWnd::OnPaint(Canvas& canvas) {
  DrawBackground(canvas);
  if (!icon_) return;
  Rect c = GetContentRect();
  // Shrinks to the smaller side: size 32 at a scale giving 48 px in a 40x30 content rect draws 30
  // px, left offset (40-30)/2 = 5.
  int px = std::min({ScalePx(size_), c.Width(), c.Height()});
  Rect dst{c.left + (c.Width() - px) / 2, c.top + (c.Height() - px) / 2, 0, 0};
  dst.right = dst.left + px;
  dst.bottom = dst.top + px;
  canvas.DrawImage(*icon_, {0, 0, icon_->Width(), icon_->Height()}, dst);
}

}  // namespace tw::ui
