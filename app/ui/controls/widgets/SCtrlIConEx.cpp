/*
 * Loads a named icon through the app at a pixel size, rescales it to exactly that square and draws
 * it centred in the content area. Attribute "src2" sets the name and the unscaled size, and a
 * scale change loads the icon again at the new size. An icon given through SetIconImage clears the
 * name, so later scale changes leave that icon alone. Without an icon, measuring and painting fall
 * back to the base class.
 */
#include "app/ui/controls/widgets/SCtrlIConEx.h"

#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

namespace {
constexpr int kDefaultIconSize = 32;
}

namespace {
// The icon file nearest in size, drawn at exactly `pixels` square.
ui::ImagePtr ScaledTo(const ui::ImagePtr& image, int pixels) {
  // A null image, or one already `pixels` square, comes back as it is. Otherwise a new ARGB
  // surface is filled with the image scaled by pixels/width and pixels/height, so a 48x48 file
  // asked for at 32 is drawn at 0.667 in both directions, and a non-square file is stretched to a
  // square.
  if (!image || (image->Width() == pixels && image->Height() == pixels)) return image;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
  // A surface that cannot be made yields null, and the element then paints and measures as its
  // base.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, static_cast<double>(pixels) / image->Width(), static_cast<double>(pixels) / image->Height());
  cairo_set_source_surface(cr, image->Surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return std::make_shared<ui::Image>(s);
}
}  // namespace

void SCtrlIConEx::SetIconImage(ui::ImagePtr icon) {
  // The same pointer returns early, keeping the name and skipping the repaint.
  if (icon == icon_) return;
  name_.clear();
  icon_ = std::move(icon);
  Invalidate();
}

void SCtrlIConEx::Load(int pixels) {
  icon_.reset();
  // The icon stays null when there is no app, no name or no positive size.
  if (App() && !name_.empty() && pixels > 0) icon_ = ScaledTo(App()->LoadIcon(name_, pixels), pixels);
  Invalidate();
}

ui::AttrResult SCtrlIConEx::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (!ui::IEquals(name, L"src2")) return SIconWnd::OnAttribute(name, value);
  icon_.reset();
  auto parts = ui::SplitList(value, L':');
  // "NAME:size", e.g. "folder:24" at scale 150, loads at 24*150/100 = 36 pixels; a negative or
  // unparsable size becomes 0, and Load then leaves the icon null.
  if (parts.size() == 2) {
    name_ = parts[0];
    size_ = std::max(0, ui::ParseInt(parts[1]).value_or(0));
    Load(size_ * GetScale() / 100);
  } else {
    name_ = std::wstring(value);
    Load(kDefaultIconSize);
    // A name alone loads at 32 pixels, then keeps an unscaled size taken from the measured width;
    // std::max guards against a scale of zero.
    size_ = GetDesiredSize(-1, -1).cx * 100 / std::max(1, GetScale()) / 2;
  }
  return ui::AttrResult::Ok;
}

void SCtrlIConEx::OnScaleChanged(int scale) {
  SIconWnd::OnScaleChanged(scale);
  // An empty name means the image came from SetIconImage or was never set, so nothing is reloaded.
  if (!name_.empty()) Load(size_ * scale / 100);
}

ui::Size SCtrlIConEx::MeasureContent(int widthHint) {
  if (!icon_) return SIconWnd::MeasureContent(widthHint);
  // The icon is measured at its own pixel size, not at the content area's.
  return icon_->GetSize();
}

void SCtrlIConEx::OnPaint(ui::Canvas& canvas) {
  if (!icon_) {
    SIconWnd::OnPaint(canvas);
    return;
  }
  DrawBackground(canvas);
  ui::Rect c = GetContentRect();
  // The icon is clipped to the content and centred. For example, a 36 pixel icon in a 30x40
  // content area gets w 30 and h 36, is placed 0 in from the left and 2 down from the top, and its
  // whole image is shrunk into that rectangle.
  int w = std::min(icon_->Width(), c.Width()), h = std::min(icon_->Height(), c.Height());
  ui::Rect dst{c.left + (c.Width() - w) / 2, c.top + (c.Height() - h) / 2, 0, 0};
  dst.right = dst.left + w;
  dst.bottom = dst.top + h;
  canvas.DrawImage(*icon_, {0, 0, icon_->Width(), icon_->Height()}, dst);
}

}  // namespace tw::ui
