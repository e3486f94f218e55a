#pragma once
// The jobs' link to the main window while no progress window exists: posts
// go to the main window, results open in the file manager, and the password
// and name-conflict dialogs run on the asking worker's thread, centred on the
// screen (the main window is minimised while a shell verb runs).
#include "app/archive/dialogs/ask/CJobAsks.h"
#include "app/archive/jobs/ArchiveJobUi.h"

namespace tw::archive {

class MainWindowJobUi : public ArchiveJobUi {
 public:
  explicit MainWindowJobUi(tw::HWND main) : main_(main) {}
  void PostToMain(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  std::wstring AskPassword(const ArchivePasswordRequest& request) override;
  NameConflictChoice AskNameConflict(const std::wstring& existing, const std::wstring& extracted) override;
  void SelectInFileManager(const std::wstring& path) override;
  void OpenFolder(const std::wstring& folder) override;
  void CancelRequests() override { asks_.Cancel(); }

 private:
  tw::HWND main_;
  CJobAsks asks_;
};

}  // namespace tw::archive
