#pragma once
// The common life of a document page (PDF, Office): its list adapter, the
// files it takes from pickers, drops and the loading dialog, the redraw
// timer, the start/stop button, the per-mission counters and summary, the
// output-folder controls and the close that waits for running work on a
// thread of its own. A derived page supplies its element names, its
// controller, which files it takes and its own settings controls.
// Everything runs on the UI thread except LoadFiles (the loading dialog's
// thread, through the adapter's locked AddFile) and the clear-list thread,
// which only reads the busy count and posts to the main window.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/modules/documents/lists/CPDocAdapter.h"
#include "app/ui/missions/COfficeMissionManager.h"
#include "app/ui/pages/ICompressPart.h"
#include "platform/ui/host/IFilePicker.h"

namespace tw::ui {
class SHostWnd;
class SWindow;
}  // namespace tw::ui

namespace tw::shell {

class CDocOutParam;

// The elements a document page's layout names differently per page.
struct DocPageNames {
  const wchar_t* layout;      // the part's layout resource
  const wchar_t* rightPanel;  // the settings panel, disabled while the list is empty
  const wchar_t* list;
  const wchar_t* header;
  const wchar_t* dropArea;    // takes drops besides the list and the empty hint
  const wchar_t* convert;     // the start/stop button
  const wchar_t* pathSource;  // output next to the source
  const wchar_t* pathCustom;  // output into the chosen folder
};

class CDocCompressPage : public ICompressPart {
 public:
  ~CDocCompressPage() override;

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

  bool IsRunning() const { return running_; }
  CPDocAdapter& Adapter() { return *adapter_; }

 protected:
  // `main` posts and owns the pickers and timers; `part` is the page's part
  // element, which gets the layout once the derived page calls MakeAdapter.
  CDocCompressPage(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const DocPageNames& names);

  virtual COfficeMissionManager& Missions() = 0;
  virtual const CDocOutParam& DocSettings() const = 0;
  virtual CDocOutParam& DocSettings() = 0;
  virtual void SaveSettings() = 0;
  // The module number the page's files are posted under.
  virtual int Module() const = 0;
  // Whether the page lists `path`; may run on the loading thread.
  virtual bool Accepts(const std::wstring& path) const = 0;
  // The file picker's filter; false: the page offers no picker now.
  virtual bool PickFilter(tw::ui::FileFilter& filter) const = 0;
  // After AddFiles listed `added` of `offered` files.
  virtual void OnFilesAdded(int /*added*/, int /*offered*/) {}
  // After the run summary was shown, before the counters go back to 0.
  virtual void OnSummaryShown() {}

  // Derived constructors call it once they can give the adapter its
  // controller: loads the layout, then builds the list with the adapter
  // `make` returns for the empty hint and right panel, and its drop target.
  void MakeAdapter(
      const std::function<std::shared_ptr<CPDocAdapter>(tw::ui::SWindow* emptyHint, tw::ui::SWindow* rightPanel)>& make);
  // Derived destructors call it before their members go.
  void JoinClearThread();
  tw::ui::SWindow* Find(const wchar_t* name) const;
  // Runs `action` on each command of the named element.
  void OnClick(const wchar_t* name, std::function<void()> action);
  // The empty hint, the right panel, the output folder and the header, as
  // each OnInit starts.
  void ShowPageState();
  // The commands every document page has: add, clear, start, output folder.
  void BindCommonCommands();
  // The output radio buttons and folder row as the settings have them.
  void ShowOutputType();

  tw::ui::SHostWnd& main_;
  tw::ui::SWindow* part_;
  std::atomic<bool> initialised_{false};  // read by LoadFiles on the loading thread
  bool closing_ = false;
  std::shared_ptr<CPDocAdapter> adapter_;

 private:
  // False (with the busy tip) while a run goes, or, unless
  // `allowWhileMissionsRun`, while a mission still runs.
  bool CheckIdle(bool allowWhileMissionsRun);
  void ShowSummary();
  void ClearListThread();
  void ShowListState();
  void PostFiles(std::unique_ptr<std::vector<std::wstring>> files);
  std::wstring OutdirText() const;
  // The output box as the output type and folder are now.
  void ShowOutdir(bool withSubfolder);
  void OnOutputTypeChanged(int type);
  void OnBrowseOutDir();
  void OnOpenOutDir();

  const DocPageNames names_;
  bool running_ = false;
  bool shownPending_ = false;  // OnShow ran; the first timer tick finds the page on screen
  int reportedRows_ = -1;  // row count of the last element report
  int succeeded_ = 0;
  int finished_ = 0;
  int cancelled_ = 0;
  int failed_ = 0;
  std::thread clearThread_;
};

}  // namespace tw::shell
