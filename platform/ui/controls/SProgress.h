#pragma once
// "progress": "bkgndSkin" over the whole element and "posSkin" over the
// share from "min" to "max" that "value" has reached.
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SProgress : public SWindow {
 public:
  void SetValue(int value);
  int GetValue() const { return value_; }
  void SetRange(int min, int max);

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void OnPaint(Canvas& canvas) override;

 private:
  std::wstring bkgndSkin_;
  std::wstring posSkin_;
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  bool showPercent_ = false;
};

}  // namespace tw::ui
