/*
 * The failed-files dialog fills its texts and list when WM_INITDIALOG arrives, then lets the base
 * class finish and centres itself. The buttons map to end codes, except the contact button, which
 * runs the stored action and leaves the dialog open.
 */
#include "app/shell/loading/SDlgFaildFiles.h"

#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/base/WideFormat.h"
#include "platform/ui/host/UiApp.h"

using namespace tw::ui;

namespace tw::shell {

SDlgFaildFiles::SDlgFaildFiles(std::vector<std::wstring> names, std::wstring message, std::wstring title,
                               std::wstring okText, std::wstring contactText)
    : SDlgBase(L"LAYOUT:XML_FAILEDFILES"),
      names_(std::move(names)),
      message_(std::move(message)),
      title_(std::move(title)),
      okText_(std::move(okText)),
      contactText_(std::move(contactText)) {}

SDlgFaildFiles::~SDlgFaildFiles() = default;

void SDlgFaildFiles::BuildContent() {
  auto setButton = [&](const wchar_t* name, const std::wstring& text, const wchar_t* layoutText) {
    tw::ui::SWindow* button = FindChildByName(name);
    // A text equal to the current translation of the layout's default leaves the layout's own
    // caption untouched.
    if (button && text != tw::ui::TrCurrent(layoutText)) button->SetWindowText(text);
  };
  setButton(L"btn_ok", okText_, L"确认");
  setButton(L"btn_no", contactText_, L"联系客服");
  if (auto* title = FindChildByName(L"title_name")) title->SetWindowText(title_);
  SetTitle(title_);
  // The adapter gets its own copy of the names and exists only from initialisation on.
  adapter_ = std::make_shared<CPFaildFilesAdapter>(names_);
  if (auto* list = FindChildByName2<tw::ui::SMCListViewEx>(L"lvFiles")) list->SetAdapter(adapter_);
  if (auto* line = FindChildByName(L"txtMsg")) {
    // One file has its own, singular text.
    const std::wstring text =
        !message_.empty()   ? message_
        : names_.size() == 1 ? tw::ui::TrCurrent(L"已为您过滤1个无法识别或已经存在的文件！")
                             : tw::FormatWide(tw::ui::TrCurrent(L"已为您过滤%d个无法识别或已经存在的文件！"),
                                              static_cast<int>(names_.size()));
    line->SetWindowText(text);
    line->SetToolTipText(text);
  }
  if (auto* button = FindChildByName(L"btn_no")) button->SetAttribute(L"class", L"os_cls_fileload_dlg_btn_no");
}

tw::LRESULT SDlgFaildFiles::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == tw::WM_INITDIALOG) {
    BuildContent();
    const tw::LRESULT r = SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
    // The dialog centres over its owner, or over the registry's parent window when it has none.
    CenterWindow(GetOwnerWindow() ? GetOwnerWindow() : CDlgRecallMgr::Instance().GetParentWindow());
    ReportElementsIfAsked(*this);
    return r;
  }
  if (msg == tw::WM_CLOSE) {
    EndDialog(kDlgEndClose);
    return 0;
  }
  return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgFaildFiles::OnEvent(tw::ui::EventArgs& evt) {
  if (evt.id == tw::ui::kEvtCmd) {
    const std::wstring& name = evt.senderName;
    if (name == L"btn_close" || name == L"btn_ok") {
      evt.handled = true;
      // btn_ok ends with kDlgEndOk, and btn_close ends with kDlgEndClose, the same code WM_CLOSE
      // uses.
      EndDialog(name == L"btn_ok" ? kDlgEndOk : kDlgEndClose);
      return;
    }
    if (name == L"btn_no") {
      evt.handled = true;
      // Contacting support does not end the dialog.
      if (contact_) contact_();
      return;
    }
  }
  SDlgBase::OnEvent(evt);
}

}  // namespace tw::shell
