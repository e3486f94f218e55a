#pragma once
// The video page (module 2): the list of videos, the mode, percent and
// output-folder settings, and runs on the controller's single mission slot.
// Items take the page's mode and percent when listed; the slider and the
// mode radios reach every item that is not queued or running.
#include <cstdint>
#include <string>
#include <vector>

#include "app/modules/audiovideo/video/CVVideoCompressController.h"
#include "app/ui/mediapage/CPMediaPage.h"

namespace tw::ui {
class SSliderBar;
}  // namespace tw::ui

namespace tw::shell {

inline constexpr int kVideoModule = 2;

class CVVideoCompressPart : public CPMediaPage {
 public:
  // `settingsPath` empty: the data folder's file.
  CVVideoCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath = {});
  ~CVVideoCompressPart() override;

  void OnInit() override;
  void OnOutputSubfolderChanged(bool withSubfolder) override;
  int AddFiles(const std::vector<std::wstring>& files) override;
  void Refresh() override;
  void LoadFiles(std::vector<std::wstring> files) override;

  bool OnClearList();
  bool OnAddFiles();
  void OnSliderReleased();
  void OnModeChanged(int mode);

  CVVideoCompressController& Controller() { return controller_; }

 protected:
  CPMissionManager& Missions() override { return controller_.Missions(); }
  void SaveSettings() override { controller_.Settings().Save(); }
  bool MayAdd() override { return EnsureIdle(true); }
  bool MayClear() override { return EnsureIdle(false); }
  void ShowSummary() override;
  void OnItemAnalysed(CPInfoItem& item) override { ApplyPageSettings(item, false); }

 private:
  // True when no start-button run goes on and, unless allowed, no mission
  // runs; otherwise the busy tip.
  bool EnsureIdle(bool allowRunningMissions);
  void UpdateSliderLabel();
  std::wstring OutdirText() const;
  // The output box as the output type and folder are now.
  void ShowOutdir(bool withSubfolder);
  void OnOutputTypeChanged(int type);
  void OnBrowseOutDir();
  void OnOpenOutDir();
  // The page's mode and percent, and with `withRates` the target rates.
  void ApplyPageSettings(CPInfoItem& item, bool withRates);
  tw::ui::SSliderBar* Slider() const;

  CVVideoCompressController controller_;
};

}  // namespace tw::shell
