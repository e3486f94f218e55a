#pragma once
// "starsrating": a row of "starnums" stars ("starfore"), of which the first
// "starchoosenums" are drawn chosen ("starchoose"); the chosen count follows
// the mouse.
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SStarsRating : public ui::SWindow {
 public:
  int GetChosen() const { return chosen_; }
  int GetStarCount() const { return count_; }

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  ui::Size MeasureContent(int widthHint) override;
  void OnPaint(ui::Canvas& canvas) override;
  void OnMouseMove(ui::Point pt, unsigned keys) override;

 private:
  std::wstring foreSkin_;
  std::wstring chooseSkin_;
  int gap_ = 0;
  int count_ = 0;
  int chosen_ = 0;
};

}  // namespace tw::ui
