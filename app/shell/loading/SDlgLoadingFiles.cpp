/*
 * The loading dialog starts a CLoadingRun when it initialises and polls the loader's processed
 * count every 50 ms into the bar and the taskbar. Every way out goes through EndDialog, which
 * stops the polling, joins the run and tells the loader it has ended, in that order.
 */
#include "app/shell/loading/SDlgLoadingFiles.h"

#include <utility>

#include "app/core/ui/CTaskbarHelper.h"
#include "platform/ui/controls/SProgress.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::shell {

SDlgLoadingFiles::SDlgLoadingFiles(std::vector<std::wstring> files, int target, ILoadingFilePart& loader)
    : SDlgBase(L"LAYOUT:XML_LOADINGFILES"),
      total_(static_cast<int>(files.size())),
      target_(target),
      loader_(loader),
      files_(std::move(files)) {}

SDlgLoadingFiles::~SDlgLoadingFiles() {
  run_.reset();  // cancels and joins a run that is still going
  CTaskbarHelper::Instance().ClearProgress();
}

tw::LRESULT SDlgLoadingFiles::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  switch (msg) {
    case tw::WM_INITDIALOG: {
      const tw::LRESULT r = SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
      if (auto* bar = FindChildByName2<tw::ui::SProgress>(L"proProgress")) {
        // The range is the file count, so the bar's value is simply the processed count.
        bar->SetRange(0, total_);
        bar->SetValue(0);
      }
      SetTimer(kTimerProgress, 50);
      // The loader hears of the start before the run is created, so before any file is processed.
      loader_.LoadingStarted();
      run_ = std::make_unique<CLoadingRun>(loader_, files_);
      CTaskbarHelper::Instance().SetProgress(0, static_cast<unsigned long long>(total_));
      return r;
    }
    case tw::WM_TIMER:
      if (wParam == kTimerProgress) {
        OnProgressTimer();
        return 0;
      }
      break;
    case tw::WM_CLOSE:
      Close();
      return 0;
    default:
      break;
  }
  return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgLoadingFiles::OnProgressTimer() {
  const int done = loader_.processedCount.load();
  if (auto* bar = FindChildByName2<tw::ui::SProgress>(L"proProgress")) bar->SetValue(done);
  CTaskbarHelper::Instance().SetProgress(static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_));
  // Reaching the total stops only the polling, not the dialog; with no files, the first tick stops
  // it.
  if (done >= total_) StopProgress();
}

void SDlgLoadingFiles::StopProgress() {
  KillTimer(kTimerProgress);
  CTaskbarHelper::Instance().ClearProgress();
}

int SDlgLoadingFiles::Close() {
  EndDialog(8);
  return 8;
}

void SDlgLoadingFiles::EndDialog(int code) {
  // However the dialog ends (done, closed, recalled), the run is joined
  // first, so the target hears of the end after the last file it listed.
  StopProgress();
  // The null check makes LoadingEnded fire once, even if EndDialog is called again.
  if (run_) {
    run_.reset();  // cancels and joins
    loader_.LoadingEnded();
  }
  SDlgBase::EndDialog(code);
}

void SDlgLoadingFiles::OnEvent(tw::ui::EventArgs& evt) {
  // The close button takes the same path as WM_CLOSE, ending with code 8.
  if (evt.id == tw::ui::kEvtCmd && evt.senderName == L"btn_close") {
    evt.handled = true;
    Close();
    return;
  }
  SDlgBase::OnEvent(evt);
}

}  // namespace tw::shell
