/*
 * Computes the thumb of a list scroll bar from its range, page and position. It also maps a
 * dragged thumb back to a position and paints the thumb through a scroll-bar skin or a plain
 * fallback.
 */
#include "app/ui/controls/listview/ListScrollBar.h"

#include <algorithm>

#include "platform/ui/skins/SSkinScrollbar.h"

namespace tw::ui {
namespace {
// Keeps the thumb long enough to grab on long lists.
constexpr int kMinThumb = 16;
}

// With min 0, max 999 and page 100 this gives 900.
int ListScrollBar::MaxPos() const { return std::max(min, max - page + 1); }

int ListScrollBar::Clamp(int value) const { return std::clamp(value, min, MaxPos()); }

ui::Rect ListScrollBar::ThumbRect() const {
  if (!shown || rect.IsEmpty()) return {};
  int track = vertical ? rect.Height() : rect.Width();
  long long range = static_cast<long long>(max) - min + 1;
  // The thumb's length is the page's share of the track: track 200, range 1000 and page 100 give
  // 20; an empty range fills the whole track.
  int len = range <= 0 ? track : static_cast<int>(std::min<long long>(track, track * static_cast<long long>(page) / range));
  len = std::min(track, std::max(len, kMinThumb));
  int span = MaxPos() - min;
  // Position 450 of 900 puts that thumb at (200 - 20) * 450 / 900 = 90.
  int offset = span <= 0 ? 0 : static_cast<int>(static_cast<long long>(track - len) * (pos - min) / span);
  if (vertical) return {rect.left, rect.top + offset, rect.right, rect.top + offset + len};
  return {rect.left + offset, rect.top, rect.left + offset + len, rect.bottom};
}

int ListScrollBar::PosForThumbStart(int thumbStart) const {
  ui::Rect thumb = ThumbRect();
  int track = vertical ? rect.Height() : rect.Width();
  int len = vertical ? thumb.Height() : thumb.Width();
  int origin = vertical ? rect.top : rect.left;
  int free = track - len;
  if (free <= 0) return min;
  long long span = MaxPos() - min;
  // This is the inverse of ThumbRect: a start 90 past the track origin gives 900 * 90 / 180 = 450.
  return Clamp(min + static_cast<int>(span * std::clamp(thumbStart - origin, 0, free) / free));
}

void ListScrollBar::Draw(ui::Canvas& canvas, const ui::ISkin* skin) const {
  if (!shown || rect.IsEmpty()) return;
  ui::Rect thumb = ThumbRect();
  // A scroll-bar skin draws only the thumb; otherwise a light track and a thumb inset by 2 with
  // fully rounded ends are filled.
  if (auto* sb = dynamic_cast<const ui::SSkinScrollbar*>(skin)) {
    sb->DrawPart(canvas, thumb, ui::SSkinScrollbar::kThumb, 0);
    return;
  }
  canvas.FillRect(rect, ui::Color{0xF4, 0xF4, 0xF4, 255});
  int inset = 2;
  ui::Rect t = thumb.Deflated({inset, inset, inset, inset});
  canvas.FillRoundRect(t, std::min(t.Width(), t.Height()) / 2.0, ui::Color{0xC1, 0xC1, 0xC1, 255});
}

}  // namespace tw::ui
