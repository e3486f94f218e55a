#pragma once
// One dialog ("LAYOUT:XML_TIPBOXH") with several faces; the type is also the
// index of the page shown. The result boxes (Success, Failure, Partial) tell
// a run's outcome and are run modally: end codes 1 ("btn_ok"), 2
// ("btn_cancel"), 8 ("btn_close", Esc, close), 9 ("btn_help"). The progress
// faces of an archive job are a derived window of the archive manager.
#include <string>
#include <string_view>

#include "app/ui/windows/SDlgBase.h"

namespace tw::ui {

enum SDlgTipHType { Success = 0, Failure = 1, Partial = 3, ExtractProgress = 11, CompressProgress = 12 };

class SDlgTipH : public SDlgBase {
 public:
  SDlgTipH(SDlgTipHType type, std::wstring line1, std::wstring line2, std::wstring title, std::wstring okText,
           std::wstring cancelText);
  ~SDlgTipH() override;

  SDlgTipHType GetType() const { return type_; }
  tw::ui::SWindow* GetPage() const { return page_; }
  // The element of the shown page; null when the page has none.
  tw::ui::SWindow* PageChild(std::wstring_view name) const;

  void OnEvent(tw::ui::EventArgs& evt) override;

 protected:
  // The local time as the faces show it.
  static std::wstring NowText();
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  // The page of the type, the buttons' and lines' texts and the time; a
  // derived face adds its own steps after these.
  virtual void Initialise();
  bool IsProgressType() const { return type_ == ExtractProgress || type_ == CompressProgress; }
  // End-to-end tests find the buttons by these lines ("tiph.NAME").
  void ReportElements() const;

 private:
  SDlgTipHType type_;
  std::wstring lines_[2];
  std::wstring title_;
  std::wstring okText_;
  std::wstring cancelText_;
  tw::ui::SWindow* page_ = nullptr;
};

}  // namespace tw::ui
