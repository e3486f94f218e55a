#pragma once
// An Office page (module 6 PowerPoint, 7 Word, 8 Excel): the list of
// documents of its kind, the mode, level or ratio and output-folder
// settings, and runs on the controller's single mission slot. The list, the
// runs and the close are the list page's; this page adds its kind and its
// mode, level and ratio controls, all on the UI thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/modules/documents/lists/CPDocAdapter.h"
#include "app/modules/documents/office/COfficeCompressController.h"
#include "app/ui/listpage/TListPage.h"
#include "app/ui/missions/COfficeMissionManager.h"

namespace tw::modules::documents {

class COfficeCompressPart : public ui::TListPage<CPDocAdapter, ui::COfficeMissionManager> {
 public:
  // `main` posts and owns the pickers and timers; `part` is the page's part
  // element, which gets the page's layout. `settingsPath` empty: the data
  // folder's file.
  COfficeCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath = {});
  ~COfficeCompressPart() override;

  // 1 Word, 2 Excel, 3 PowerPoint: loads that kind's settings.
  void SetOfficeType(int type);
  int PageKey() const { return pageKey_; }

  void OnInit() override;
  tw::LRESULT OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

  void OnModeChanged(int selection);
  void OnLevelChanged(int selection);
  void OnRatioEdited();
  bool OnRatioStep(int step);

  COfficeCompressController& Controller() { return controller_; }

 protected:
  ui::COfficeMissionManager& Missions() override { return controller_.Missions(); }
  void SaveSettings() override { controller_.Settings().Save(officeType_); }
  int Module() const override { return pageKey_; }
  std::wstring& OutputFolder() override { return controller_.Settings().outputdir; }
  std::int32_t& OutputType() override { return controller_.Settings().outputType; }
  bool Accepts(const std::wstring& path) const override;
  bool PickFilters(std::vector<tw::ui::FileFilter>& filters) const override;

 private:
  void ShowModeRows();

  int pageKey_ = 9;
  std::atomic<int> officeType_{0};  // read by Accepts on the loading thread
  COfficeCompressController controller_;
};

}  // namespace tw::modules::documents
