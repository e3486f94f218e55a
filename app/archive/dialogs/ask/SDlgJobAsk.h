#pragma once
// A dialog a job's worker runs: while the job's cancel flag is set, it ends
// (code 100) within a tenth of a second. The job's thread cannot be reached
// by the one cancelling, so the dialog polls.
#include <atomic>

#include "app/ui/windows/SDlgBase.h"

namespace tw::archive {

class SDlgJobAsk : public ui::SDlgBase {
 public:
  using ui::SDlgBase::SDlgBase;

  void SetCancelFlag(const std::atomic<bool>* cancelled) { cancelled_ = cancelled; }
  void EndDialog(int code) override;

 protected:
  // Called once the dialog is built: ends it at once when already cancelled,
  // else starts polling.
  void StartCancelPoll();
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  const std::atomic<bool>* cancelled_ = nullptr;
};

}  // namespace tw::archive
