/*
 * Shows a two-line tip on the XML_TIPBOXH layout, whose face is the tab page picked by its type.
 * WM_CREATE sizes the window for the face. WM_INITDIALOG lets the base take the scale, then
 * Initialise selects the page and fills its buttons, time, title and lines. For progress faces,
 * button commands and WM_CLOSE go to the base. The other faces end with the button's code and
 * report their elements under "tiph.".
 */
#include "app/ui/dialogs/SDlgTipH.h"

#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowUtil.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/ui/controls/STabCtrl.h"
#include "platform/ui/paint/Scale.h"
#include "platform/win/Messages.h"

using namespace tw::core;

namespace tw::ui {

namespace {

struct FaceSize {
  int width, height;
};

// The window's size at 100 percent for each face.
FaceSize SizeOf(SDlgTipHType type) {
  // Progress faces are 309 high and the others 269; both are 518 wide.
  return type == ExtractProgress || type == CompressProgress ? FaceSize{518, 309} : FaceSize{518, 269};
}

constexpr int kWideLine = 300;

}  // namespace

SDlgTipH::SDlgTipH(SDlgTipHType type, std::wstring line1, std::wstring line2, std::wstring title, std::wstring okText,
                   std::wstring cancelText)
    : SDlgBase(L"LAYOUT:XML_TIPBOXH"),
      type_(type),
      lines_{std::move(line1), std::move(line2)},
      title_(std::move(title)),
      okText_(std::move(okText)),
      cancelText_(std::move(cancelText)) {}

SDlgTipH::~SDlgTipH() = default;

// The current local time as year/month/day hours:minutes:seconds.
std::wstring SDlgTipH::NowText() { return FormatLocalTime(L"%04d/%02d/%02d %02d:%02d:%02d"); }

tw::ui::SWindow* SDlgTipH::PageChild(std::wstring_view name) const {
  // Null until Initialise has found the page.
  return page_ ? page_->FindChildByName(name) : nullptr;
}

tw::LRESULT SDlgTipH::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  switch (msg) {
    case tw::WM_CREATE: {
      // The face's size at the window's scale, once: a later scale change
      // keeps it in proportion.
      const FaceSize face = SizeOf(type_);
      // Each side is scaled separately by the window's scale.
      Resize({tw::ui::ScaleByDpi(face.width, GetScale()), tw::ui::ScaleByDpi(face.height, GetScale())});
      return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
    }
    case tw::WM_INITDIALOG: {
      // The base takes the monitor's scale first, so that a text measured
      // below is measured at the scale it is shown at.
      const tw::LRESULT r = SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
      Initialise();
      UpdateLayout();
      // The dialog is brought to the foreground once it is filled and laid out.
      ForceForeground(GetHwnd());
      if (!IsProgressType()) ReportElements();
      return r;
    }
    case tw::WM_CLOSE:
      // A progress face is not ended here; the message goes on to the base.
      if (IsProgressType()) break;
      EndDialog(kDlgEndClose);
      return 0;
    default:
      break;
  }
  return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgTipH::Initialise() {
  if (auto* tab = dynamic_cast<tw::ui::STabCtrl*>(FindChildByName(L"tab_page"))) {
    // The type's value is both the tab index and the page index, so the order of types must match
    // the order of pages.
    tab->SetCurSel(type_);
    page_ = tab->GetPage(type_);
  }
  // A button's text is replaced only when it differs from the translated default, so the layout's
  // own text stays otherwise.
  if (auto* ok = PageChild(L"btn_ok"); ok && okText_ != TrText(L"确认")) ok->SetWindowText(okText_);
  if (auto* cancel = PageChild(L"btn_cancel"); cancel && cancelText_ != TrText(L"取消")) {
    cancel->SetWindowText(cancelText_);
  }
  if (auto* time = PageChild(L"end_time")) time->SetWindowText(NowText());
  // Progress faces keep the layout's title.
  if (!IsProgressType()) {
    if (auto* title = PageChild(L"text_title")) title->SetWindowText(title_);
    SetTitle(title_);
  }
  // An empty first line keeps the layout's text.
  if (auto* first = PageChild(L"text_tipText1"); first && !lines_[0].empty()) {
    first->SetWindowText(lines_[0]);
    const int width = first->GetDesiredSize(-1, -1).cx;
    // A line wider than 300 scaled resizes the window to the text's width plus 40 and a height of
    // 182, both scaled, keeping the top-left corner. At 100 percent, a 360 wide line gives
    // 400x182.
    if (width > first->ScalePx(kWideLine)) {
      const tw::ui::Rect r = GetWindowRect();
      MoveWindow(r.left, r.top, width + first->ScalePx(40), first->ScalePx(182));
    }
  }
  if (auto* second = PageChild(L"text_tipText2"); second && !lines_[1].empty()) second->SetWindowText(lines_[1]);
}

void SDlgTipH::OnEvent(tw::ui::EventArgs& evt) {
  // A result box ends with the button's code.
  struct Button {
    const wchar_t* name;
    int code;
  };
  // "btn_help" ends with code 9.
  static const Button kButtons[] = {
      {L"btn_close", kDlgEndClose}, {L"btn_ok", kDlgEndOk}, {L"btn_cancel", kDlgEndCancel}, {L"btn_help", 9}};
  // Progress faces pass every command on to the base.
  if (evt.id == tw::ui::kEvtCmd && !IsProgressType()) {
    for (const Button& button : kButtons) {
      if (evt.senderName != button.name) continue;
      evt.handled = true;
      EndDialog(button.code);
      return;
    }
  }
  SDlgBase::OnEvent(evt);
}

void SDlgTipH::ReportElements() const {
  // Reports only when a report is wanted and the page was found.
  if (ElementReportWanted() && page_) tw::ui::ReportElements(*page_, L"tiph.");
}

}  // namespace tw::ui
