#pragma once
// The image page (module 1): the picture list on the left, the settings
// panel and the start button on the right. The page keeps no business
// state: list, settings, task pool and run counters belong to the business
// object, which the page forwards its buttons, row buttons, task messages
// and lifecycle calls to. Everything runs on the UI thread except LoadFiles
// (the loading dialog's thread; it touches only the locked list, the
// synchronous information read and the loading fields).
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/modules/imagegif/image/IImagePageView.h"
#include "app/modules/imagegif/image/SPartMoudleImageUi.h"

namespace tw::modules::imagegif {

inline constexpr tw::UINT_PTR kImageRowTimer = 99;
inline constexpr tw::UINT kImageRowTimerMs = 800;

class SPartMoudleImageController : public SPartMoudleImageUi,
                                   public IImagePageView,
                                   public IImgListItemClickListener {
 public:
  // `bll` null: the process's business object.
  SPartMoudleImageController(tw::ui::SHostWnd& main, tw::ui::SWindow* part, CiBllMain* bll = nullptr);
  // Lets the running tasks finish before the page goes.
  ~SPartMoudleImageController() override;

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

  // A drop: null when it carried no file list.
  void OnDropFiles(const std::vector<std::wstring>* paths);

  bool OnRemoveItem(int row) override;
  int OnConvertItem(int row, const std::wstring& path, int actionState) override;

  // IImagePageView
  tw::HWND MainWindow() const override;
  void NotifyListChanged() override;
  void RefreshList(int row) override;
  void SetStartButtonText(const std::wstring& text) override;
  void ShowListState(bool hasRows) override;
  void SetOutputFolderText(const std::wstring& text) override;
  std::wstring GetOutputFolderText() override;
  void SetCloseReady() override { closeReady = true; }

  void UpdateHeaderText();
  CiBllMain& Bll() { return bll_; }
  bool IsInitialised() const { return initialised_; }

 private:
  void SubscribeTopBar();

  tw::HWND mainHwnd_ = nullptr;
  std::atomic<bool> initialised_{false};  // read by LoadFiles on the loading thread
  bool shownPending_ = false;             // OnShow ran; the next tick finds the page on screen
};

}  // namespace tw::modules::imagegif
