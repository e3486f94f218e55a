#pragma once
// The common life of a media page (video, GIF): its list adapter and the
// analysis queue behind it, the files it takes from pickers and drops, the
// redraw timer, the start/stop button, the per-mission counters and the
// close that waits for running work on a thread of its own. A derived page
// supplies its mission manager, its settings, when the list may change and
// its run summary. Everything runs on the UI thread except LoadFiles (the
// loading dialog's thread) and the clear-list thread, which only reads the
// two busy indicators and posts to the main window.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/lists/CPCompressAdapter.h"
#include "app/ui/missions/CPMediaAnalyManager.h"
#include "app/ui/missions/CPMissionManager.h"
#include "app/ui/pages/ICompressPart.h"

namespace tw::ui {
class SHostWnd;
class SWindow;
}  // namespace tw::ui

namespace tw::shell {

// The main window's timer that redraws the current media page's rows.
inline constexpr tw::UINT_PTR kMediaPageRedrawTimer = 38;

class CPMediaPage : public ICompressPart {
 public:
  // `part` gets the layout `layout`; `module` is the page's module number.
  CPMediaPage(tw::ui::SHostWnd& main, tw::ui::SWindow* part, int module, const wchar_t* layout);
  ~CPMediaPage() override;

  void OnCommand(tw::UINT, tw::UINT, tw::LPARAM) override {}
  void OnCopyData(tw::WPARAM, const tw::COPYDATASTRUCT*) override {}
  tw::LRESULT OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  void OnTimer(tw::UINT_PTR id) override;
  bool OnShow(int module, std::intptr_t argument) override;
  bool PrepareClose() override;
  bool CanLeave(int module, const std::vector<std::wstring>& files) override;

  bool OnStartStop();
  bool OnAddFolder();
  void OnDropFiles(const std::vector<std::wstring>* paths);

  bool IsRunning() const { return running_; }
  int RunningMissions() { return Missions().Running(); }
  CPCompressAdapter& Adapter() { return *adapter_; }

 protected:
  virtual CPMissionManager& Missions() = 0;
  virtual void SaveSettings() = 0;
  // Whether files may be added now; a refusal has told the user why.
  virtual bool MayAdd() = 0;
  // Whether the list may be emptied or left now; a refusal has told why.
  virtual bool MayClear() = 0;
  // After the last mission of a burst: the summary, then EndRun.
  virtual void ShowSummary() = 0;
  // An item listed through AddFiles was analysed successfully.
  virtual void OnItemAnalysed(CPInfoItem&) {}

  // Derived constructors call it once they can give the adapter its controller.
  void MakeAdapter(CPIControler* controller, const wchar_t* emptyHint, const wchar_t* panel, const wchar_t* list,
                   const wchar_t* header, const wchar_t* dropArea);
  // Derived destructors call it before their members go.
  void JoinClearThread();
  tw::ui::SWindow* Find(const wchar_t* name) const;
  // Runs `action` on each command of the named element.
  void OnClick(const wchar_t* name, std::function<void()> action);
  void PostFiles(std::unique_ptr<std::vector<std::wstring>> files);
  // Counters back to 0, the start button to "立即压缩", the run over.
  void EndRun();

  tw::ui::SHostWnd& main_;
  tw::ui::SWindow* part_;
  const int module_;
  std::atomic<bool> initialised_{false};  // read by LoadFiles on the loading thread
  bool running_ = false;
  bool closing_ = false;
  int succeeded_ = 0;
  int done_ = 0;
  int cancelled_ = 0;
  int failed_ = 0;
  CPMediaAnalyManager analysis_;
  std::shared_ptr<CPCompressAdapter> adapter_;

 private:
  void ClearListThread();

  bool shownPending_ = false;  // OnShow ran; the first timer tick finds the page on screen
  int reportedRows_ = -1;  // row count of the last element report
  std::thread clearThread_;
};

}  // namespace tw::shell
