#pragma once
// The jobs' link to the main window while no progress window exists: posts
// go to the main window, results open in the file manager, a password
// request is answered as cancelled and a name conflict keeps both files
// (the extracted one under a free name), so nothing is overwritten unasked.
#include "app/archive/jobs/ArchiveJobUi.h"

class MainWindowJobUi : public ArchiveJobUi {
 public:
  explicit MainWindowJobUi(tw::HWND main) : main_(main) {}
  void PostToMain(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  std::wstring AskPassword(const ArchivePasswordRequest& request) override;
  NameConflictChoice AskNameConflict(const std::wstring& existing, const std::wstring& extracted) override;
  void SelectInFileManager(const std::wstring& path) override;
  void OpenFolder(const std::wstring& folder) override;

 private:
  tw::HWND main_;
};
