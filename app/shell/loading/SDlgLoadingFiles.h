#pragma once
// The modal loading dialog: runs the target's LoadFiles on a thread of its
// own, shows its progress every 50 ms in the bar and on the taskbar button,
// and cancels it when the user closes the dialog (end code 8). The thread is
// always joined before the dialog ends.
#include <memory>
#include <string>
#include <vector>

#include "app/shell/pages/CLoadingRun.h"
#include "app/ui/windows/SDlgBase.h"

namespace tw::shell {

class SDlgLoadingFiles : public ui::SDlgBase {
 public:
  static constexpr tw::UINT_PTR kTimerProgress = 67;

  SDlgLoadingFiles(std::vector<std::wstring> files, int target, ui::ILoadingFilePart& loader);
  ~SDlgLoadingFiles() override;

  bool IsRunning() const { return run_ != nullptr; }
  int Target() const { return target_; }
  // Cancels and joins the run, then ends with code 8.
  int Close() override;
  void EndDialog(int code) override;
  void OnEvent(tw::ui::EventArgs& evt) override;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  void OnProgressTimer();
  void StopProgress();

  int total_;
  int target_;
  ui::ILoadingFilePart& loader_;
  std::vector<std::wstring> files_;
  // From the start the target heard of to the dialog's end, which it hears of too.
  std::unique_ptr<CLoadingRun> run_;
};

}  // namespace tw::shell
