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

namespace tw::modules::audiovideo {

inline constexpr int kVideoModule = 2;

class CVVideoCompressPart : public ui::CPMediaPage {
 public:
  // `settingsPath` empty: the data folder's file.
  CVVideoCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath = {});
  ~CVVideoCompressPart() override;

  void OnInit() override;
  void Refresh() override;

  void OnSliderReleased();
  void OnModeChanged(int mode);

  CVVideoCompressController& Controller() { return controller_; }

 protected:
  ui::CPMissionManager& Missions() override { return controller_.Missions(); }
  void SaveSettings() override { controller_.Settings().Save(); }
  std::wstring& OutputFolder() override { return controller_.Settings().outdir; }
  std::int32_t& OutputType() override { return controller_.Settings().outputType; }
  bool Accepts(const std::wstring& path) const override;
  void OnFileLoaded(const std::wstring& path) override;
  bool PickFilters(std::vector<tw::ui::FileFilter>& filters) const override;
  void OnFilesAdded(int added, int offered) override;
  std::wstring FirstOutput() override;
  void OnItemAnalysed(ui::CPInfoItem& item) override { ApplyPageSettings(item, false); }

 private:
  void UpdateSliderLabel();
  // The page's mode and percent, and with `withRates` the target rates.
  void ApplyPageSettings(ui::CPInfoItem& item, bool withRates);
  tw::ui::SSliderBar* Slider() const;

  CVVideoCompressController controller_;
};

}  // namespace tw::modules::audiovideo
