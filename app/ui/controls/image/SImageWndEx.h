#pragma once
// "imgex": an image control that shows, over its skin, a picture loaded in
// the background from "url" (http, https or "file:///"), optionally cut to
// a circle ("shape"). Loads run one after the other on the control's own
// worker; destroying the control cancels them and joins the worker. A
// finished load posts UM_REMOTE_IMAGE_LOADED to the host window with the
// control's element handle; the host hands it to HandleLoadedMessage.
#include <cstdint>
#include <memory>

#include "app/core/tasks/CTaskManager.h"
#include "app/ui/controls/image/CASyncBitmap.h"
#include "app/ui/controls/image/CLoadFile.h"
#include "platform/ui/controls/SImageWnd.h"

namespace tw::ui {

class SImageWndEx : public ui::SImageWnd {
 public:
  SImageWndEx();
  ~SImageWndEx() override;

  // For the host's message map: a UM_REMOTE_IMAGE_LOADED of a control that
  // still exists redraws it. True when the message was one.
  static bool HandleLoadedMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  const std::wstring& GetUrl() const { return url_; }
  const std::shared_ptr<CASyncBitmap>& GetHolder() const { return holder_; }
  int GetLoadsStarted() const { return loadsStarted_; }
  // True while a load is queued or running.
  bool IsLoading() const { return pool_->IsBusy(); }

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void OnPaint(ui::Canvas& canvas) override;
  void OnScaleChanged(int scale) override;

 private:
  void StartLoad(const std::wstring& url);
  void DrawSkin(ui::Canvas& canvas);

  std::uint8_t filter_ = 0;
  bool keepSkinRatio_ = false;
  bool wndShapeChange_ = false;
  std::shared_ptr<CASyncBitmap> holder_ = std::make_shared<CASyncBitmap>();
  std::unique_ptr<core::CTaskManager> pool_;
  std::wstring url_;
  bool circle_ = false;
  bool changeLoad_ = false;
  LoadFileSettings settings_{30000, 30000, 30000, 3};
  int tile_ = 0;
  int loadsStarted_ = 0;
};

}  // namespace tw::ui
