/*
 * Forwards the job interface to the main window: posts and file-manager calls go through its
 * handle, while both dialogs are asked with no owner through the one asks object, which
 * CancelRequests ends.
 */
#include "app/archive/jobs/MainWindowJobUi.h"

#include "app/core/files/DesktopOpen.h"

using namespace tw::core;

namespace tw::archive {

void MainWindowJobUi::PostToMain(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  tw::PostMessage(main_, msg, wParam, lParam);
}

std::wstring MainWindowJobUi::AskPassword(const ArchivePasswordRequest& request) {
  return asks_.AskPassword(nullptr, request);
}

NameConflictChoice MainWindowJobUi::AskNameConflict(const std::wstring& existing, const std::wstring& extracted) {
  return asks_.AskNameConflict(nullptr, existing, extracted);
}

void MainWindowJobUi::SelectInFileManager(const std::wstring& path) { SelectInExplorer(main_, path); }

void MainWindowJobUi::OpenFolder(const std::wstring& folder) { OpenFolderInExplorer(main_, folder); }

}  // namespace tw::archive
