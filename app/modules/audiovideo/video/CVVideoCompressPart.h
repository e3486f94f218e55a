#pragma once
// The video page (module 2): the list of videos, the mode, percent and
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

#include "app/modules/audiovideo/video/CVVideoCompressController.h"
#include "app/ui/lists/CPCompressAdapter.h"
#include "app/ui/missions/CPMediaAnalyManager.h"
#include "app/ui/pages/ICompressPart.h"

namespace tw::ui {
class SHostWnd;
class SWindow;
class SSliderBar;
}  // namespace tw::ui

namespace tw::shell {

inline constexpr int kVideoModule = 2;
inline constexpr tw::UINT_PTR kVideoRedrawTimer = 38;

class CVVideoCompressPart : public ICompressPart {
 public:
  // `main` posts and owns the pickers and timers; `part` is the page's part
  // element, which gets the page's layout. `settingsPath` empty: the data
  // folder's file.
  CVVideoCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath = {});
  ~CVVideoCompressPart() override;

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
  bool OnAddFiles();
  bool OnAddFolder();
  void OnDropFiles(const std::vector<std::wstring>* paths);
  void OnSliderReleased();
  void OnModeChanged(int mode);

  bool IsRunning() const { return running_; }
  CVVideoCompressController& Controller() { return controller_; }
  CPCompressAdapter& Adapter() { return *adapter_; }

 private:
  bool EnsureIdle(bool allowRunningMissions);
  void ShowSummary();
  void ClearListThread();
  void PostFiles(std::unique_ptr<std::vector<std::wstring>> files);
  void UpdateSliderLabel();
  std::wstring OutdirText() const;
  void OnOutputTypeChanged(int type);
  void OnBrowseOutDir();
  void OnOpenOutDir();
  // The page's mode and percent, and the target rates, on a newly listed item.
  void ApplyPageSettings(CPInfoItem& item, bool withRates);
  tw::ui::SWindow* Find(const wchar_t* name) const;
  tw::ui::SSliderBar* Slider() const;

  tw::ui::SHostWnd& main_;
  tw::ui::SWindow* part_;
  std::atomic<bool> initialised_{false};  // read by LoadFiles on the loading thread
  bool running_ = false;
  bool closing_ = false;
  bool shownPending_ = false;  // OnShow ran; the first timer tick finds the page on screen
  int succeeded_ = 0;
  int done_ = 0;
  int cancelled_ = 0;
  int failed_ = 0;
  CVVideoCompressController controller_;
  CPMediaAnalyManager analysis_;
  std::shared_ptr<CPCompressAdapter> adapter_;
  std::thread clearThread_;
};

}  // namespace tw::shell
