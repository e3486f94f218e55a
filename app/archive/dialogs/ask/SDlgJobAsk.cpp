/*
 * Polls the job's cancel flag on a 100 ms window timer and ends the dialog with kDlgEndRecalled
 * once it is set; with no flag, no timer runs.
 */
#include "app/archive/dialogs/ask/SDlgJobAsk.h"

#include "platform/win/Messages.h"

using namespace tw::ui;

namespace tw::archive {

namespace {
constexpr tw::UINT_PTR kCancelPoll = 0x7A51;
}  // namespace

void SDlgJobAsk::StartCancelPoll() {
  if (!cancelled_) return;
  if (*cancelled_)
    EndDialog(kDlgEndRecalled);
  else
    SetTimer(kCancelPoll, 100);
}

tw::LRESULT SDlgJobAsk::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == tw::WM_TIMER && wParam == kCancelPoll) {
    if (cancelled_ && *cancelled_) EndDialog(kDlgEndRecalled);
    return 0;
  }
  return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgJobAsk::EndDialog(int code) {
  // The timer is killed before the base ends the dialog, whatever the end code.
  KillTimer(kCancelPoll);
  SDlgBase::EndDialog(code);
}

}  // namespace tw::archive
