#pragma once
// The GIF page (module 5): the list of GIF files, the level, size-ratio and
// output-folder settings, and runs on the controller's single mission slot.
// Everything runs on the UI thread except LoadFiles (the loading dialog's
// thread, through the adapter's locked AddFile) and the clear-list thread,
// which only reads the two busy indicators and posts to the main window.
#include <cstdint>
#include <string>
#include <vector>

#include "app/modules/imagegif/gif/CGGifCompressControler.h"
#include "app/ui/mediapage/CPMediaPage.h"
#include "app/ui/pages/PageKit.h"

namespace tw::shell {

inline constexpr int kGifModule = 5;

class CGGifCompressPart : public CPMediaPage {
 public:
  // `main` posts and owns the pickers and timers; `part` is the page's part
  // element, which gets the page's layout. `settingsPath` empty: the data
  // folder's file.
  CGGifCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath = {});
  ~CGGifCompressPart() override;

  void OnInit() override;
  void OnOutputSubfolderChanged(bool withSubfolder) override;
  int AddFiles(const std::vector<std::wstring>& files) override;
  void Refresh() override;
  void LoadFiles(std::vector<std::wstring> files) override;

  bool OnRemoveAll();
  bool OnAddFiles();

  CGGifCompressControler& Controler() { return controller_; }

 protected:
  CPMissionManager& Missions() override { return controller_.Missions(); }
  void SaveSettings() override { controller_.Settings().Save(); }
  bool MayAdd() override { return !running_ || ShowBusyTip(); }
  bool MayClear() override { return !running_ || ShowBusyTip(); }
  void ShowSummary() override;

 private:
  void AddGifFiles(const std::vector<std::wstring>& paths);
  void ShowListState();
  std::wstring OutdirText() const;
  // The output box as the output type and folder are now.
  void ShowOutdir(bool withSubfolder);
  void OnSizeRatioChanged();
  void StepSizeRatio(int delta);
  void OnOutputTypeChanged(int type);
  void OnBrowseOutDir();
  void OnOpenOutDir();

  CGGifCompressControler controller_;
};

}  // namespace tw::shell
