#pragma once
// "tabctrl" with "page" children: one page shows at a time, filling the
// control below a strip of "tabHeight" (0: no strip, pages chosen by code).
#include "platform/ui/SWindow.h"

namespace tw::ui {

class STabPage : public SWindow {
 public:
  const std::wstring& GetTitle() const { return title_; }

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;

 private:
  std::wstring title_;
};

class STabCtrl : public SWindow {
 public:
  int GetCurSel() const { return curSel_; }
  // Shows the page; false for an index out of range.
  bool SetCurSel(int index);
  STabPage* GetPage(int index) const;
  int GetPageCount() const;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void LayoutChildren(const Rect& area) override;
  void OnInitFinished() override;
  void OnPaint(Canvas& canvas) override;
  // A press on the strip selects that page.
  void OnLButtonDown(Point pt, unsigned keys) override;

 private:
  int curSel_ = 0;
  int tabHeight100_ = 0;
  std::wstring tabSkin_;
};

}  // namespace tw::ui
