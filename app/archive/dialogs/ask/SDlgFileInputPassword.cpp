/*
 * Asks for an archive password and checks it before accepting. OnOk starts checker_, a thread that
 * runs CheckArchivePassword against keepChecking_ and posts kCheckDone back to the window.
 * OnCheckDone joins the thread and either ends the dialog with the accepted password or shows the
 * error line. EndDialog and StopCheck clear keepChecking_ so that a running check stops, and the
 * destructor joins it.
 */
#include "app/archive/dialogs/ask/SDlgFileInputPassword.h"

#include "app/archive/dialogs/ask/ArchivePasswordCheck.h"
#include "app/core/ui/UiBridge.h"
#include "app/ui/windows/ElementReport.h"
#include "app/ui/windows/IDlgRecall.h"
#include "platform/base/WideFormat.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::archive {

namespace {
// Takes the text after the last slash or backslash: "C:\a\b.zip" gives "b.zip", and a path with no
// separator is returned whole.
std::wstring FileNamePart(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
}  // namespace

SDlgFileInputPassword::SDlgFileInputPassword(std::wstring archive, const tw::sevenzip::InFormat* format)
    : SDlgJobAsk(L"LAYOUT:dlg_input_password"), archive_(std::move(archive)), format_(format) {}

SDlgFileInputPassword::~SDlgFileInputPassword() { StopCheck(); }

void SDlgFileInputPassword::StopCheck() {
  keepChecking_ = false;
  if (checker_.joinable()) checker_.join();
  // Reset after the join so that the next check can run.
  keepChecking_ = true;
}

tw::LRESULT SDlgFileInputPassword::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == tw::WM_INITDIALOG) {
    // The base class handles the message first, so the children exist for OnInitDialog.
    const tw::LRESULT r = SDlgJobAsk::ProcessWindowMessage(msg, wParam, lParam);
    OnInitDialog();
    return r;
  }
  if (msg == kCheckDone) {
    OnCheckDone(wParam == 1);
    return 0;
  }
  return SDlgJobAsk::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgFileInputPassword::OnInitDialog() {
  if (const std::wstring name = FileNamePart(archive_); !name.empty()) {
    if (auto* line = FindChildByName(L"current_file_name")) {
      line->SetWindowText(tw::FormatWide(TrText(L"当前压缩文件名称：%s"), name));
    }
  }
  if (auto* edit = FindChildByName(L"add_password")) {
    edit->SubscribeEvent(tw::ui::kEvtRENotify, [this](tw::ui::EventArgs& evt) {
      // Focusing the edit hides the error line; returning false lets others see the event too.
      if (static_cast<tw::ui::EventRENotify&>(evt).code == tw::ui::EventRENotify::kEnSetFocus) {
        if (auto* error = FindChildByName(L"password_error")) error->SetVisible(false);
      }
      return false;
    });
    edit->SetFocus();
  }
  if (auto* eye = FindChildByName(L"btn_view_password1")) {
    eye->SubscribeEvent(tw::ui::kEvtCmd, [this](tw::ui::EventArgs& evt) {
      evt.handled = true;
      OnTogglePasswordView();
      return true;
    });
  }
  UpdateLayout();
  ReportElementsIfAsked(*this);
  StartCancelPoll();
}

void SDlgFileInputPassword::OnTogglePasswordView() {
  passwordShown_ = !passwordShown_;
  if (auto* eye = FindChildByName(L"btn_view_password1")) {
    eye->SetAttribute(L"skin", passwordShown_ ? L"ic_eye" : L"ic_close_eye");
  }
  // The edit's "password" attribute is "0" while the text is shown and "1" while it is masked.
  if (auto* edit = FindChildByName(L"add_password")) edit->SetAttribute(L"password", passwordShown_ ? L"0" : L"1");
}

void SDlgFileInputPassword::OnEvent(tw::ui::EventArgs& evt) {
  if (evt.id == tw::ui::kEvtCmd && evt.senderName == L"btn_close") {
    evt.handled = true;
    EndDialog(kDlgEndClose);
  } else if (evt.id == tw::ui::kEvtCmd && evt.senderName == L"btn_set_ok") {
    evt.handled = true;
    OnOk();
  } else {
    SDlgJobAsk::OnEvent(evt);
  }
}

void SDlgFileInputPassword::ShowError(const std::wstring& text) {
  if (auto* error = FindChildByName(L"password_error")) {
    error->SetWindowText(text);
    error->SetVisible(true);
  }
}

void SDlgFileInputPassword::OnOk() {
  // Only one check runs at a time; presses during a check are ignored.
  if (IsChecking()) return;
  auto* edit = FindChildByName(L"add_password");
  const std::wstring text = edit ? edit->GetWindowText() : std::wstring();
  if (text.empty()) {
    // The process's toast belongs to the UI thread; this dialog may run on a job's.
    ShowError(TrText(L"请输入密码"));
    return;
  }
  if (auto* error = FindChildByName(L"password_error")) error->SetVisible(false);
  if (auto* ok = FindChildByName(L"btn_set_ok")) {
    // As a pressed button does, it takes the focus: clicking back into the
    // edit then hides a wrong-password line.
    ok->SetFocus();
    // Stays disabled until OnCheckDone enables it again.
    ok->EnableWindow(false);
  }
  // The text under check, which becomes accepted_ only when the check says it is right.
  checking_ = text;
  const tw::HWND self = GetHwnd();
  // The thread gets copies of the archive, format and text, and posts to the handle rather than
  // calling into the dialog.
  checker_ = std::thread([this, self, archive = archive_, format = format_, text] {
    const PasswordCheckResult result = CheckArchivePassword(archive, format, text, &keepChecking_);
    // A stopped check posts nothing, because the dialog is ending.
    if (result != PasswordCheckResult::Stopped) {
      tw::PostMessage(self, kCheckDone, result == PasswordCheckResult::Right ? 1 : 0, 0);
    }
  });
}

void SDlgFileInputPassword::OnCheckDone(bool right) {
  // Posting is the thread's last step, so this join returns quickly.
  if (checker_.joinable()) checker_.join();
  if (auto* ok = FindChildByName(L"btn_set_ok")) ok->EnableWindow(true);
  if (right) {
    accepted_ = checking_;
    EndDialog(kDlgEndOk);
    return;
  }
  ShowError(TrText(L"密码错误，请重新输入"));
}

void SDlgFileInputPassword::EndDialog(int code) {
  // Cleared before ending, so a running check stops and posts nothing to the closing window.
  keepChecking_ = false;
  SDlgJobAsk::EndDialog(code);
}

}  // namespace tw::archive
