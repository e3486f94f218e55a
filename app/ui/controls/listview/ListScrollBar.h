#pragma once
// One scroll bar of the list view: range, page and position, where it lies,
// its thumb, and dragging the thumb.
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/skins/ISkin.h"

namespace tw::ui {

struct ListScrollBar {
  bool vertical = true;
  bool shown = false;
  int min = 0;
  int max = 0;
  int page = 0;
  int pos = 0;
  ui::Rect rect;  // the track, host coordinates; empty while hidden

  // The largest position: max - page + 1, at least min.
  int MaxPos() const;
  int Clamp(int value) const;
  ui::Rect ThumbRect() const;
  // Position for a thumb whose start lies at `thumbStart` along the track.
  int PosForThumbStart(int thumbStart) const;
  void Draw(ui::Canvas& canvas, const ui::ISkin* skin) const;
};

}  // namespace tw::ui
