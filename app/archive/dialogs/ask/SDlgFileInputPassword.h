#pragma once
// Asks for the password of one archive and accepts it only after it opened
// the archive and tested its smallest encrypted item. The check runs on a
// thread of the dialog's own, so the dialog stays responsive; a wrong
// password shows the red line and the dialog stays open with the text.
// End codes: 1 accepted (Password()), 8 closed, 100 recalled or cancelled
// from outside.
#include <atomic>
#include <string>
#include <thread>

#include "app/archive/dialogs/ask/SDlgJobAsk.h"
#include "platform/sevenzip/ArchiveFormat.h"

namespace tw::archive {

class SDlgFileInputPassword : public SDlgJobAsk {
 public:
  // Posted to the dialog by its check: wParam 1 when the password is right.
  static constexpr tw::UINT kCheckDone = 0x0400 + 0x5F2;

  // format may be null: the library then finds the archive's format.
  SDlgFileInputPassword(std::wstring archive, const tw::sevenzip::InFormat* format);
  ~SDlgFileInputPassword() override;

  void OnEvent(tw::ui::EventArgs& evt) override;
  void EndDialog(int code) override;
  const std::wstring& Password() const { return accepted_; }
  bool IsChecking() const { return checker_.joinable(); }

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  void OnInitDialog();
  void OnTogglePasswordView();
  void OnOk();
  void OnCheckDone(bool right);
  void ShowError(const std::wstring& text);
  void StopCheck();

  std::wstring archive_;
  const tw::sevenzip::InFormat* format_;
  bool passwordShown_ = false;
  std::wstring checking_;
  std::wstring accepted_;
  std::atomic<bool> keepChecking_{true};
  std::thread checker_;
};

}  // namespace tw::archive
