#pragma once
// The jobs' link to the windows when they show a progress window: the job's
// progress window is made when the job starts and goes when the job is deleted.
// Password and name-conflict requests run their dialogs on the worker, as
// without a progress window.
#include <functional>
#include <memory>

#include "app/archive/jobs/MainWindowJobUi.h"
#include "app/archive/progress/SDlgJobProgress.h"

namespace tw::archive {

class ProgressJobUi : public MainWindowJobUi {
 public:
  explicit ProgressJobUi(tw::HWND main, std::function<void()> openContactPage = {});
  ~ProgressJobUi() override;

  bool ShowsFinishView() const override { return true; }
  void OpenProgress(FileCompressAction& job, bool ownerless) override;
  void OpenProgress(FileUnCompressAction& job, bool ownerless) override;
  void CloseProgress() override;

  SDlgJobProgress* Window() const { return window_.get(); }

 private:
  SDlgJobProgress* MakeWindow(ui::SDlgTipHType type, bool ownerless);

  tw::HWND main_;
  std::function<void()> openContactPage_;
  std::unique_ptr<SDlgJobProgress> window_;
};

}  // namespace tw::archive
