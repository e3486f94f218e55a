#pragma once
// What the media pages (video, GIF) add to the list page: the analysis
// queue behind their list, which closing waits for, and the analyses'
// reports. A derived page supplies the rest of the list page's hooks.
#include <string>

#include "app/ui/listpage/TListPage.h"
#include "app/ui/lists/CPCompressAdapter.h"
#include "app/ui/missions/CPMediaAnalyManager.h"
#include "app/ui/missions/CPMissionManager.h"

namespace tw::ui {

class CPMediaPage : public TListPage<CPCompressAdapter, CPMissionManager> {
 public:
  // `module` is the page's module number.
  CPMediaPage(tw::ui::SHostWnd& main, tw::ui::SWindow* part, int module, const ListPageNames& names);
  ~CPMediaPage() override { JoinClearThread(); }

  tw::LRESULT OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 protected:
  int Module() const override { return module_; }
  bool BackgroundBusy() override { return analysis_.Busy(); }
  void DropBackgroundWork() override { analysis_.Clear(); }
  // A file its analysis refuses is named with the cause.
  bool ListLoaded(const std::wstring& path, std::wstring& reason) override { return adapter_->AddFile(path, &reason); }
  // An item listed through AddFiles was analysed successfully.
  virtual void OnItemAnalysed(CPInfoItem&) {}

  // Derived constructors call it once they can give the adapter its controller.
  void MakeMediaAdapter(CPIControler* controller);

  CPMediaAnalyManager analysis_;

 private:
  const int module_;
};

}  // namespace tw::ui
