#pragma once
// The PDF page (module 4): the list of PDF files, the mode, level or ratio
// and output-folder settings, and runs on the controller's single mission
// slot. Everything runs on the UI thread except LoadFiles (the loading
// dialog's thread, through the adapter's locked AddFile) and the clear-list
// thread, which only reads the busy count and posts to the main window.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/modules/documents/lists/CPDocAdapter.h"
#include "app/modules/documents/pdf/CPDFCompressController.h"
#include "app/ui/pages/ICompressPart.h"

namespace tw::ui {
class SHostWnd;
class SWindow;
}  // namespace tw::ui

namespace tw::shell {

inline constexpr int kPdfModule = 4;

class CPDFCompressPart : public ICompressPart {
 public:
  // `main` posts and owns the pickers and timers; `part` is the page's part
  // element, which gets the page's layout. `settingsPath` empty: the data
  // folder's file.
  CPDFCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath = {});
  ~CPDFCompressPart() override;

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
  void OnRatioChanged(int selection);

  bool IsRunning() const { return running_; }
  CPDFCompressController& Controller() { return controller_; }
  CPPDFAdapter& Adapter() { return *adapter_; }

 private:
  // False (with the busy tip) while a run goes, or, unless
  // `allowWhileMissionsRun`, while a mission still runs.
  bool CheckIdle(bool allowWhileMissionsRun);
  void ShowSummary();
  void ClearListThread();
  void PostFiles(std::unique_ptr<std::vector<std::wstring>> files);
  void ShowListState();
  void ShowMode(int model);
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
  int succeeded_ = 0;
  int finished_ = 0;
  int cancelled_ = 0;
  int failed_ = 0;
  CPDFCompressController controller_;
  std::shared_ptr<CPPDFAdapter> adapter_;
  std::thread clearThread_;
};

}  // namespace tw::shell
