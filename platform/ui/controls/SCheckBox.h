#pragma once
// "check" and "radio": a mark before the text. The mark is the skin
// ("skin"; states 0-3 unchecked, 4-7 checked when it has eight) or, without
// skin, a drawn box or circle. "checked" sets the mark.
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SCheckBox : public SWindow {
 public:
  SCheckBox();
  Rect GetTextRect() const override;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  Size MeasureContent(int widthHint) override;
  void OnPaint(Canvas& canvas) override;
  virtual bool IsRound() const { return false; }
  int MarkSize() const;
  // A click sets the mark (radio) or flips it (check), then the command event.
  void OnLButtonUp(Point pt, unsigned keys) override;
};

class SRadioBox : public SCheckBox {
 protected:
  bool IsRound() const override { return true; }
};

}  // namespace tw::ui
