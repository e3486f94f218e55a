#pragma once
// The PDF page (module 4): the list of PDF files, the mode, level or ratio
// and output-folder settings, and runs on the controller's single mission
// slot. The list, the runs and the close are the list page's; this page
// adds its mode, level and ratio lists, all on the UI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "app/modules/documents/lists/CPDocAdapter.h"
#include "app/modules/documents/pdf/CPDFCompressController.h"
#include "app/ui/listpage/TListPage.h"
#include "app/ui/missions/COfficeMissionManager.h"

namespace tw::modules::documents {

inline constexpr int kPdfModule = 4;

class CPDFCompressPart : public ui::TListPage<CPDocAdapter, ui::COfficeMissionManager> {
 public:
  // `main` posts and owns the pickers and timers; `part` is the page's part
  // element, which gets the page's layout. `settingsPath` empty: the data
  // folder's file.
  CPDFCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath = {});
  ~CPDFCompressPart() override;

  void OnInit() override;

  void OnModeChanged(int selection);
  void OnLevelChanged(int selection);
  void OnRatioChanged(int selection);

  CPDFCompressController& Controller() { return controller_; }

 protected:
  ui::COfficeMissionManager& Missions() override { return controller_.Missions(); }
  void SaveSettings() override { controller_.Settings().Save(); }
  int Module() const override { return kPdfModule; }
  std::wstring& OutputFolder() override { return controller_.Settings().outputdir; }
  std::int32_t& OutputType() override { return controller_.Settings().outputType; }
  bool Accepts(const std::wstring& path) const override;
  bool PickFilters(std::vector<tw::ui::FileFilter>& filters) const override;
  void OnFilesAdded(int added, int offered) override;

 private:
  void ShowMode(int model);

  CPDFCompressController controller_;
};

}  // namespace tw::modules::documents
