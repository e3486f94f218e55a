#pragma once
// An Office page (module 6 PowerPoint, 7 Word, 8 Excel): the list of
// documents of its kind, the mode, level or ratio and output-folder
// settings, and runs on the controller's single mission slot. Everything
// runs on the UI thread except LoadFiles (the loading dialog's thread,
// through the adapter's locked AddFile) and the clear-list thread, which
// only waits for the worker and posts to the main window.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/modules/documents/lists/CPDocAdapter.h"
#include "app/modules/documents/office/COfficeCompressController.h"
#include "app/ui/pages/ICompressPart.h"

namespace tw::ui {
class SHostWnd;
class SWindow;
}  // namespace tw::ui

namespace tw::shell {

class COfficeCompressPart : public ICompressPart {
 public:
  // `main` posts and owns the pickers and timers; `part` is the page's part
  // element, which gets the page's layout. `settingsPath` empty: the data
  // folder's file.
  COfficeCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath = {});
  ~COfficeCompressPart() override;

  // 1 Word, 2 Excel, 3 PowerPoint: loads that kind's settings.
  void SetOfficeType(int type);
  int PageKey() const { return pageKey_; }

  void OnInit() override;
  void OnCommand(tw::UINT, tw::UINT, tw::LPARAM) override {}
  tw::LRESULT OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  void OnCopyData(tw::WPARAM, const tw::COPYDATASTRUCT*) override {}
  void OnTimer(tw::UINT_PTR id) override;

  void OnOutputSubfolderChanged(bool withSubfolder) override;
  int AddFiles(const std::vector<std::wstring>& files) override;
  bool OnShow(int module, std::intptr_t argument) override;
  bool PrepareClose() override;
  bool CanLeave(int module, const std::vector<std::wstring>& files) override;
  void Refresh() override;
  void LoadFiles(std::vector<std::wstring> files) override;

  bool OnStartStop();
  bool OnClearList();
  bool OnPickFiles();
  bool OnPickFolder();
  void OnDropFiles(const std::vector<std::wstring>* paths);
  void OnModeChanged(int selection);
  void OnLevelChanged(int selection);
  void OnRatioEdited();
  bool OnRatioStep(int step);

  bool IsRunning() const { return running_; }
  COfficeCompressController& Controller() { return controller_; }
  CPDocAdapter& Adapter() { return *adapter_; }

 private:
  bool CheckIdle(bool allowWhileMissionsRun);
  void ShowSummary();
  void ClearListThread();
  void ShowListState();
  void ShowModeRows();
  std::wstring OutdirText() const;
  void OnOutputTypeChanged(int type);
  void OnBrowseOutDir();
  void OnOpenOutDir();
  tw::ui::SWindow* Find(const wchar_t* name) const;

  tw::ui::SHostWnd& main_;
  tw::ui::SWindow* part_;
  std::atomic<bool> initialised_{false};  // read by LoadFiles on the loading thread
  bool running_ = false;
  bool closing_ = false;
  bool shownPending_ = false;  // OnShow ran; the first timer tick finds the page on screen
  int successCount_ = 0;
  int doneCount_ = 0;
  int cancelCount_ = 0;
  int failCount_ = 0;
  int pageKey_ = 9;
  std::atomic<int> officeType_{0};
  COfficeCompressController controller_;
  std::shared_ptr<CPOfficeAdapter> adapter_;
  std::thread clearThread_;
};

}  // namespace tw::shell
