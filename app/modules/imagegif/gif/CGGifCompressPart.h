#pragma once
// The GIF page (module 5): the list of GIF files, the level, size-ratio and
// output-folder settings, and runs on the controller's single mission slot.
// Everything runs on the UI thread except LoadFiles (the loading dialog's
// thread, through the adapter's locked AddFile) and the clear-list thread,
// which only reads the two busy indicators and posts to the main window.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/modules/imagegif/gif/CGGifCompressControler.h"
#include "app/ui/lists/CPCompressAdapter.h"
#include "app/ui/missions/CPMediaAnalyManager.h"
#include "app/ui/pages/ICompressPart.h"

namespace tw::ui {
class SHostWnd;
class SWindow;
}  // namespace tw::ui

namespace tw::shell {

inline constexpr int kGifModule = 5;
inline constexpr tw::UINT_PTR kPageRedrawTimer = 38;

class CGGifCompressPart : public ICompressPart {
 public:
  // `main` posts and owns the pickers and timers; `part` is the page's part
  // element, which gets the page's layout. `settingsPath` empty: the data
  // folder's file.
  CGGifCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath = {});
  ~CGGifCompressPart() override;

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
  bool OnRemoveAll();
  bool OnAddFiles();
  bool OnAddFolder();
  void OnDropFiles(const std::vector<std::wstring>* paths);

  bool IsRunning() const { return running_; }
  CGGifCompressControler& Controler() { return controller_; }
  CPCompressAdapter& Adapter() { return *adapter_; }

 private:
  bool ShowBusyTip();
  void ShowRunSummary();
  void ClearListThread();
  void AddGifFiles(const std::vector<std::wstring>& paths);
  void PostFiles(std::unique_ptr<std::vector<std::wstring>> files);
  void ShowListState();
  std::wstring OutdirText() const;
  void OnSizeRatioChanged();
  void StepSizeRatio(int delta);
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
  CGGifCompressControler controller_;
  CPMediaAnalyManager analysis_;
  std::shared_ptr<CPCompressAdapter> adapter_;
  std::thread clearThread_;
};

}  // namespace tw::shell
