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
#include "app/ui/pages/MediaTypes.h"

namespace tw::modules::imagegif {

inline constexpr int kGifModule = 5;

class CGGifCompressPart : public ui::CPMediaPage {
 public:
  // `main` posts and owns the pickers and timers; `part` is the page's part
  // element, which gets the page's layout. `settingsPath` empty: the data
  // folder's file.
  CGGifCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath = {});
  ~CGGifCompressPart() override;

  void OnInit() override;

  CGGifCompressControler& Controler() { return controller_; }

 protected:
  ui::CPMissionManager& Missions() override { return controller_.Missions(); }
  void SaveSettings() override { controller_.Settings().Save(); }
  std::wstring& OutputFolder() override { return controller_.Settings().outdir; }
  std::int32_t& OutputType() override { return controller_.Settings().outputType; }
  bool Accepts(const std::wstring& path) const override { return ui::IsGifFile(path); }
  bool AcceptsLoaded(const std::wstring& path) const override;
  bool PickFilters(std::vector<tw::ui::FileFilter>& filters) const override;
  // The list may be emptied while missions still run: only a run refuses.
  bool MayClear() override { return CheckIdle(true); }
  const wchar_t* SummaryText() const override { return L"成功%d个文件,失败%d个文件"; }

 private:
  void OnSizeRatioChanged();
  void StepSizeRatio(int delta);

  CGGifCompressControler controller_;
};

}  // namespace tw::modules::imagegif
