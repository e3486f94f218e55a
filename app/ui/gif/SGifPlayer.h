#pragma once
// "gifplayer": animates a frame-animated skin ("gif", or any skin of the
// "skinani" family) on the window's 10-ms animation timeline while it is
// shown; hidden, it leaves the timeline, and shown again it goes on from the
// frame it was at. Each frame stays up for its own delay (90 ms when the
// file gives none).
#include "app/ui/gif/SSkinGif.h"
#include "platform/ui/layout/ObjectFactory.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SGifPlayer : public tw::ui::SWindow, public tw::ui::ITimelineHandler {
 public:
  ~SGifPlayer() override;

  // The skin by name from the skin pool at the element's scale. Refused when
  // there is none; a skin that is not animated is ignored.
  tw::ui::AttrResult SetSkin(std::wstring_view name);
  tw::ui::SSkinAni* GetAniSkin() const { return skin_.get(); }
  int GetCurrentFrame() const { return currentFrame_; }
  int GetTimeToNextFrame() const { return timeToNext_; }
  bool IsAnimating() const { return registered_; }

  void OnNextFrame() override;

 protected:
  tw::ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  tw::ui::Size MeasureContent(int widthHint) override;
  void OnPaint(tw::ui::Canvas& canvas) override;
  void OnScaleChanged(int scale) override;
  void OnInitFinished() override;
  tw::LRESULT ProcessSwndMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  // How long the current frame stays up.
  int NextWait() const;
  void Start();
  void Stop();
  bool ShownNow();

  std::shared_ptr<tw::ui::SSkinAni> skin_;
  std::wstring skinName_;
  int currentFrame_ = 0;
  int timeToNext_ = 0;
  bool registered_ = false;
  tw::ui::SHostWnd* timelineHost_ = nullptr;
  bool initialised_ = false;
};

// The object factories of "gifplayer" and the skin "gif".
void RegisterGifClasses(tw::ui::ObjectFactory& factory);

}  // namespace tw::ui
