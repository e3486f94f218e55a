/*
 * Takes the main window's two add buttons and the files dropped on its targets into the compress
 * and extract dialogs. The buttons open a picker, sort the picked paths into accepted and
 * rejected, list the rejected ones, and hand the rest to ArchiveJobs(). Dropped files first pass
 * through the main window's loading dialog, which fills either an ExtractIntake or a new compress
 * dialog. After each modal step the code checks the main window's handle again, because the window
 * may have been destroyed in the meantime.
 */
#include "app/shell/verbs/ArchiveDialogRoutes.h"

#include "app/archive/dialogs/ExtractIntake.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/files/PathText.h"
#include "app/shell/loading/FailedFiles.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/shell/verbs/IArchiveJobs.h"
#include "app/shell/verbs/SelectionListReader.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"

using namespace tw::archive;
using namespace tw::core;
using namespace tw::ui;

namespace tw::shell {

void InstallArchiveDialogRoutes() {
  // Both handlers are installed as static hooks on SDlgMain and are called with the main window.
  SDlgMain::SetAddButtonHandler(OnMainAddButton);
  SDlgMain::SetOpenFilesHandler(OnMainOpenFiles);
}

void RunCompressDialog(SDlgMain& main, std::unique_ptr<SDlgFileCompress> dialog) {
  const tw::HWND hwnd = main.GetHwnd();
  main.ShowWindow(tw::SW_HIDE);
  // The whole run counts as opening: a verb's job that ends meanwhile must
  // not end the program under the dialog.
  main.SetOpeningDialog(true);
  const int code = dialog->DoModal(nullptr);
  // The main window may have been destroyed during the modal loop; if so, it is not touched again.
  if (!tw::IsWindow(hwnd)) return;
  main.SetOpeningDialog(false);
  if (code != SDlgFileCompress::kStarted) main.ShowWindow(tw::SW_SHOWNORMAL);
}

void OnMainAddButton(SDlgMain& main, int target) {
  std::vector<std::wstring> picked;
  const tw::HWND owner = CDlgRecallMgr::Instance().GetParentWindow();
  const std::vector<std::wstring> patterns =
      target == kExtractDialogTarget ? GlobalSetting::Instance().archivePatterns : std::vector<std::wstring>();
  if (!PickFilesByPatterns(patterns, owner, picked)) return;
  std::vector<std::wstring> accepted;
  std::vector<std::wstring> rejected;
  for (auto& path : picked) {
    // Extract accepts what ExtractIntake takes; compress accepts any path within the path limit.
    const bool taken = target == kExtractDialogTarget ? ExtractIntake::Takes(path) : WithinPathLimit(path);
    (taken ? accepted : rejected).push_back(path);
  }
  if (!rejected.empty()) ShowFailedFiles(rejected);
  // The picker was modal, so the window is checked again before a dialog is opened over it.
  if (accepted.empty() || !tw::IsWindow(main.GetHwnd())) return;
  if (target == kCompressDialogTarget) {
    ArchiveJobs().OpenCompressDialog(accepted);
  } else {
    ArchiveJobs().OpenExtractDialog(accepted, DialogOrigin::Program);
  }
}

void OnMainOpenFiles(SDlgMain& main, std::vector<std::wstring> files, int target) {
  const tw::HWND hwnd = main.GetHwnd();
  if (target == kExtractDialogTarget) {
    // Through the loading dialog: what is no archive is listed as failed.
    ExtractIntake intake(hwnd);
    // When loading ends with false, nothing more is opened.
    if (!main.RunLoading(std::move(files), kExtractDialogTarget, intake)) return;
    if (tw::IsWindow(hwnd) && !intake.Archives().empty())
      ArchiveJobs().OpenExtractDialog(intake.Archives(), DialogOrigin::Program);
    return;
  }
  if (target != kCompressDialogTarget) return;
  // The loading dialog fills the dialog's list on its worker before the dialog has a window.
  auto dialog = std::make_unique<SDlgFileCompress>(std::vector<std::wstring>(), hwnd);
  if (!main.RunLoading(std::move(files), kCompressDialogTarget, *dialog)) return;
  // When nothing loads, no dialog is shown and the main window stays as it is.
  if (!tw::IsWindow(hwnd) || dialog->Files().empty()) return;
  RunCompressDialog(main, std::move(dialog));
}

}  // namespace tw::shell
