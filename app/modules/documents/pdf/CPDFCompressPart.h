#pragma once
// The PDF page (module 4): the list of PDF files, the mode, level or ratio
// and output-folder settings, and runs on the controller's single mission
// slot. The list, the runs and the close are the document page's; this page
// adds its mode, level and ratio lists, all on the UI thread.
#include <string>

#include "app/modules/documents/CDocCompressPage.h"
#include "app/modules/documents/pdf/CPDFCompressController.h"

namespace tw::shell {

inline constexpr int kPdfModule = 4;

class CPDFCompressPart : public CDocCompressPage {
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
  COfficeMissionManager& Missions() override { return controller_.Missions(); }
  const CDocOutParam& DocSettings() const override { return controller_.Settings(); }
  CDocOutParam& DocSettings() override { return controller_.Settings(); }
  void SaveSettings() override { controller_.Settings().Save(); }
  int Module() const override { return kPdfModule; }
  bool Accepts(const std::wstring& path) const override;
  bool PickFilter(tw::ui::FileFilter& filter) const override;
  void OnFilesAdded(int added, int offered) override;
  void OnSummaryShown() override;

 private:
  void ShowMode(int model);

  CPDFCompressController controller_;
};

}  // namespace tw::shell
