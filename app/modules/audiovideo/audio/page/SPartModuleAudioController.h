#pragma once
// The audio page (module 3): wires the controls of its layout to the
// process-wide business object, loads dropped, picked and handed-over files
// through the main window's loading dialog, takes the audio tasks' messages
// and redraws the list every 500 ms. UI thread, except LoadFiles (the
// loading dialog's thread), which only touches the locked file store and
// posts to the main window.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/modules/audiovideo/audio/page/IListItemClickListener.h"
#include "app/modules/audiovideo/audio/page/SPartModuleAudioUI.h"

namespace tw::modules::audiovideo {

inline constexpr int kAudioModule = 3;

struct CaTaskNotify;

class SPartModuleAudioController : public SPartModuleAudioUI, public IListItemClickListener {
 public:
  SPartModuleAudioController(tw::ui::SHostWnd& main, tw::ui::SWindow* part);
  ~SPartModuleAudioController() override;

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
  void LoadingStarted() override;
  void LoadingEnded() override;

  bool OnRemoveItem(int row) override;
  int OnConvertItem(std::size_t row, const std::wstring& key, int button) override;

  // Null: the dropped data held no file list.
  void OnDropFiles(const std::vector<std::wstring>* paths);

  // The buttons and the settings column.
  void OnAddFilesClicked();
  void OnAddFolderClicked();
  void OnClearClicked();
  void OnSelectOutputDirClicked();
  void OnOpenOutputDirClicked();
  void OnStartClicked();
  void OnFormatChanged(int sel);
  void OnModeChanged(int sel);
  void OnStrengthChanged(ui::SComboBoxEx* combo, int sel);
  void OnOutputTypeClicked(bool custom);

  bool IsInitialised() const { return initialised_; }

 private:
  void SubscribeEvents();
  void OnFileStarted(const CaTaskNotify& notice);
  std::wstring OutputPathText(bool withSubfolder) const;
  bool HasFiles();

  std::atomic<bool> initialised_{false};  // read by LoadFiles on the loading thread
  bool shownPending_ = false;
};

}  // namespace tw::modules::audiovideo
