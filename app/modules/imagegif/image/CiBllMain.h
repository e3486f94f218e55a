#pragma once
// The image page's business object: the picture list, the settings (working
// copy and file), the task pool and the run state. Decides what is allowed
// in which state (refusing with a tip otherwise), starts and stops runs,
// applies each file's report to its row and saves the settings. Everything
// runs on the UI thread except IsAcceptedFile and the list, which the
// page's loader also uses.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/tasks/CSingleton.h"
#include "app/core/tasks/CStateUtil.h"
#include "app/modules/imagegif/CiCmpsParam.h"
#include "app/modules/imagegif/CiFileArgCmps.h"
#include "app/modules/imagegif/image/CiTaskCenter.h"
#include "app/modules/imagegif/image/ImageRunSummary.h"

namespace tw::modules::imagegif {

class IImagePageView;
struct CiTaskNotify;

// State bits.
inline constexpr int kStateClosing = 1;
inline constexpr int kStateConverting = 2;
inline constexpr int kStateBatchRun = 64;

class CiBllMain : public core::CSingleton<CiBllMain>, public core::CStateUtil {
 public:
  // `settingsPath` empty: "config_img.ini" of the data folder.
  explicit CiBllMain(const std::wstring& settingsPath = {});
  // Lets running tasks finish first (see Shutdown).
  ~CiBllMain() override;

  // The process's one object, made on first use.
  static CiBllMain& GetInstance();

  void SetPage(IImagePageView* page);

  bool OnStartButton();
  void StartAll();
  // Returns the row's new action state.
  int ConvertOne(int row, const std::wstring& path, int actionState);
  bool RemoveOne(int row);
  bool ClearList();
  bool CanLeave();
  bool PrepareClose();
  bool OnFileStarted(const CiTaskNotify* record);
  bool OnFileDone(const CiTaskNotify* record);
  bool OnInfoLoaded(const CiTaskNotify* record);
  void OnAllDone();
  // Pictures listed during a run of the whole list join it once their
  // information is read; each is started at most once, and none after the
  // run was stopped. True when one was started.
  bool JoinRun();
  // The loading dialog lists files into the page: a run whose last picture
  // ends meanwhile waits for them, and is looked at again when it closes.
  void LoadingStarted() { loading_ = true; }
  void LoadingEnded();

  bool AddFiles();
  bool AddFolder();
  // Every dropped path goes through CollectFiles into one UM_OPEN_FILES.
  void OnDropFiles(const std::vector<std::wstring>& paths);
  void OpenOutputFolder();
  bool ChooseOutputFolder();

  // True when unchanged; otherwise stored and mirrored into the file's record.
  bool SetRatioSize(double fraction);
  bool SetOutputDir(const std::wstring& folder);
  // The working copy into the settings file's record (not written).
  void MirrorSettings() { settingsFile_.SetParams(workingSettings_); }
  // The output folder as the page shows it (with the "TollwickZip" subfolder
  // when `withSubfolder`).
  std::wstring OutputFolderText(bool withSubfolder) const;

  // Cancels every task, stops reports and lets the workers leave, handling
  // the reports they are sending meanwhile; the page calls it when it goes.
  void Shutdown();

  bool Converting() const { return HasState(kStateConverting); }
  CiTaskCenter& Center() { return *center_; }
  CiImgItemList& List() { return center_->List(); }
  CiCmpsParam& WorkingSettings() { return workingSettings_; }
  CiFileArgCmps& SettingsFile() { return settingsFile_; }
  const ImageRunCounters& Counters() const { return counters_; }

 private:
  bool InfoTasksQueued();
  bool ConversionTasksQueued();
  bool RefuseInfoRunning();
  bool RefuseConverting();
  // Creates a missing output folder; false (with a tip) when it cannot be made.
  bool CheckOutputFolder();
  void ShowListState();
  tw::HWND MainWindow() const;

  IImagePageView* page_ = nullptr;
  ImageRunCounters counters_;
  std::set<std::wstring> runPaths_;  // rows the whole-list run has taken in
  bool joining_ = false;             // a whole-list run goes on and was not stopped
  bool loading_ = false;
  bool endWaits_ = false;  // the run's end waits for the loading
  CiFileArgCmps settingsFile_;
  CiCmpsParam workingSettings_;
  std::unique_ptr<CiTaskCenter> center_;  // last: its workers stop before the rest goes
};

}  // namespace tw::modules::imagegif
