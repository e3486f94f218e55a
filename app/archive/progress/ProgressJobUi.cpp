/*
 * Holds at most one progress window: opening a job's progress makes a fresh window, dropping any
 * earlier one, and attaches the job so the window polls its progress; closing drops the window.
 */
#include "app/archive/progress/ProgressJobUi.h"

#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/FileUnCompressAction.h"

using namespace tw::ui;

namespace tw::archive {

ProgressJobUi::ProgressJobUi(tw::HWND main, std::function<void()> openContactPage)
    : MainWindowJobUi(main), main_(main), openContactPage_(std::move(openContactPage)) {}

ProgressJobUi::~ProgressJobUi() = default;

SDlgJobProgress* ProgressJobUi::MakeWindow(SDlgTipHType type, bool ownerless) {
  window_ = std::make_unique<SDlgJobProgress>(type);
  window_->openContactPage = openContactPage_;
  // Even an ownerless window centres on the main window; if the create fails, no window is kept
  // and OpenProgress attaches nothing.
  if (!window_->CreateModeless(ownerless ? nullptr : main_, main_)) {
    window_.reset();
    return nullptr;
  }
  return window_.get();
}

void ProgressJobUi::OpenProgress(FileCompressAction& job, bool ownerless) {
  // The compress window also learns whether to shut the computer down when the job ends.
  if (SDlgJobProgress* window = MakeWindow(CompressProgress, ownerless)) window->AttachCompressJob(&job, job.ShutdownWhenDone());
}

void ProgressJobUi::OpenProgress(FileUnCompressAction& job, bool ownerless) {
  if (SDlgJobProgress* window = MakeWindow(ExtractProgress, ownerless)) window->AttachExtractJob(&job);
}

void ProgressJobUi::CloseProgress() { window_.reset(); }

}  // namespace tw::archive
