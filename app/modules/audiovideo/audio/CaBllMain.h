#pragma once
// The audio module's business object: one per process, made on first use by
// the audio page and destroyed with it. It owns the task center (queues,
// store, snapshot), the settings file and the working settings, the run
// statistics and the state bits, and carries out the list commands of the
// page's buttons and rows with their questions and refusals.
//
// Everything here runs on the UI thread, except OnProgress, which the
// engine calls on queue workers and which touches only the store.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/tasks/CSingleton.h"
#include "app/core/tasks/CStateUtil.h"
#include "app/engine/convert/MCConvertTask.h"
#include "app/modules/audiovideo/audio/CaRunStats.h"
#include "app/modules/audiovideo/audio/data/CaFileArgConvert.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCenter.h"

namespace tw::modules::audiovideo {

class CAdapterFileList;
class ICaPageView;

// State bits.
inline constexpr int kCaStateClosing = 1;    // the program waits for the tasks to stop
inline constexpr int kCaStateRunning = 2;    // a conversion runs
inline constexpr int kCaStateWholeList = 64;  // with 2: the run covers the whole list

class CaBllMain : public core::CSingleton<CaBllMain>, public engine::IProgressHandler, public core::CStateUtil {
 public:
  // The process's object, made on first use (on the UI thread).
  static CaBllMain* GetInstance();
  // The audio page's destructor ends it (the settings are saved).
  static void DestroyInstance();

  // `settingsPath` empty: "convert_params.ini" in the module-audio folder.
  // Tests make their own objects.
  explicit CaBllMain(const std::wstring& settingsPath = {});
  // Stops and joins the tasks, clears the store (temporary files go), saves.
  ~CaBllMain() override;

  // False (with the busy tip) while a whole-list run goes on.
  bool CheckIdle();
  // True when the row was removed; refused with a tip while its task is
  // queued or running, and asked first.
  bool RemoveOne(int index);
  // False when refused as busy; asks before clearing a non-empty list.
  bool RemoveAll();
  // True when the page may be left (the list is then empty and the settings saved).
  bool ConfirmBackHome();
  // True when the program may close now; false while tasks stop (the mask
  // shows and the closing bit stays set).
  bool StopAll();
  // Every dropped path (folders expanded) goes to the main window with
  // UM_OPEN_FILES for the audio module, also when none is left.
  bool OnDropFiles(const std::vector<std::wstring>& dropped);
  // `path` empty: the folder shown in the output-path box, made when missing.
  bool OpenOutputFolder(tw::HWND owner, const std::wstring& path);
  bool RefreshView();
  // The working settings become the file's and are written.
  void SaveSettings();

  // The conversion run (CaBllMainRun.cpp). StartAll: every listed row is
  // queued and the start button becomes the stop button. ConvertOne: the
  // row's task is queued, or cancelled when its button shows cancel; returns
  // the row's new button. OnFileDone: one file's result into its row and the
  // counts. OnAllDone: after the compression queue drained, the rows and the
  // start button are reset and the summary shown (or a pending close ends).
  bool StartAll();
  // Stops a whole-list run: its queued and running files are cancelled and
  // no file listed from now on joins it.
  void StopRun();
  // Files listed during a run of the whole list join it once probed, each
  // at most once, none after the run was stopped. True when one was queued.
  bool JoinRun();
  // The loading dialog lists files into the page: a run whose last file ends
  // meanwhile waits for them, and is looked at again when it closes.
  void LoadingStarted() { loading_ = true; }
  void LoadingEnded();
  int ConvertOne(std::size_t index, const std::wstring& key, int button);
  bool OnFileDone(const CaTaskNotify* notice, CAdapterFileList* adapter);
  bool OnAllDone(core::CTaskManager* drained);
  void ReportUsage(const CaConvertParams& params, const std::wstring& button);

  // IProgressHandler. Reports with a total of 0 or less are dropped; the
  // fraction is held to 0..1.
  bool OnReadProgress(const std::wstring&, int64_t, int64_t) override { return true; }
  bool OnProgress(const std::wstring& name, int64_t done, int64_t total) override;
  void OnMergeStep(int, int) override {}

  void SetPage(ICaPageView* page);
  ICaPageView* Page() { return page_; }
  CaTaskCenter& TaskCenter() { return taskCenter_; }
  CaFileStore& Files() { return taskCenter_.Files(); }
  CaFileArgConvert& SettingsFile() { return settingsFile_; }
  CaConvertParams& Working() { return working_; }
  // Entries 0 to 3; the compression queue's is 2.
  std::map<int, CaRunStats>& RunStats() { return runStats_; }

 private:
  // The busy tip, with a cancel button when asked.
  void ShowBusyTip(bool withCancel);
  // A question with OK and cancel; true for OK.
  bool Confirm(const std::wstring& question);
  void ShowEmptyListWhenEmpty();
  void ShowRunSummary();
  bool AnyRowConverting();

  ICaPageView* page_ = nullptr;
  CaTaskCenter taskCenter_;
  CaFileArgConvert settingsFile_;
  CaConvertParams working_;
  std::map<int, CaRunStats> runStats_;
  std::set<std::wstring> runFiles_;  // rows the whole-list run has taken in
  bool joining_ = false;             // a whole-list run goes on and was not stopped
  bool loading_ = false;
  bool endWaits_ = false;  // the run's end waits for files being listed or probed
};

}  // namespace tw::modules::audiovideo
