/*
 * Steps an animated skin frame by frame on its host window's timeline. Start registers with the
 * host only when the player is shown and the skin has at least two frames, and Stop unregisters.
 * Each OnNextFrame tick takes 10 ms off the wait of the current frame and moves to the next frame
 * when the wait runs out. SetSkin, scale changes and painting keep the skin's selected frame equal
 * to currentFrame_.
 */
#include "app/ui/gif/SGifPlayer.h"

#include "platform/ui/layout/ObjectFactory.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/text/UiText.h"

namespace tw::ui {

SGifPlayer::~SGifPlayer() { Stop(); }

tw::ui::AttrResult SGifPlayer::SetSkin(std::wstring_view name) {
  tw::ui::SkinPtr skin = GetSkinByName(name);
  if (!skin) return tw::ui::AttrResult::Refused;
  auto* app = App();
  // A skin outside the "skinani" family still answers Ok, but the skin already set stays.
  if (!app || !app->Factory().IsClassOf(skin->Kind(), L"skinani")) return tw::ui::AttrResult::Ok;
  auto ani = std::dynamic_pointer_cast<tw::ui::SSkinAni>(skin);
  if (!ani) return tw::ui::AttrResult::Ok;
  skin_ = std::move(ani);
  skinName_ = std::wstring(name);
  // Once the player is initialised, a new skin restarts at frame 0. Stop followed by Start
  // re-checks the new skin's frame count against the registration.
  if (initialised_) {
    currentFrame_ = 0;
    skin_->SelectFrame(0);
    timeToNext_ = NextWait();
    Stop();
    if (ShownNow()) Start();
    Invalidate();
  }
  return tw::ui::AttrResult::Ok;
}

tw::ui::AttrResult SGifPlayer::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (tw::ui::IEquals(name, L"skin")) return SetSkin(value);
  return SWindow::OnAttribute(name, value);
}

void SGifPlayer::OnInitFinished() {
  initialised_ = true;
  if (skin_) timeToNext_ = NextWait();
  if (ShownNow()) Start();
}

int SGifPlayer::NextWait() const { return skin_ ? skin_->FrameDelay(currentFrame_) : 0; }

bool SGifPlayer::ShownNow() {
  tw::ui::SHostWnd* host = GetHost();
  return host && host->GetHwnd() && host->IsVisible() && IsVisible(true);
}

void SGifPlayer::Start() {
  if (registered_ || !skin_ || skin_->FrameCount() < 2) return;
  // The host is kept so that Stop unregisters from the same host it registered with.
  timelineHost_ = GetHost();
  if (!timelineHost_) return;
  timeToNext_ = NextWait();
  timelineHost_->RegisterTimelineHandler(this);
  registered_ = true;
}

void SGifPlayer::Stop() {
  if (!registered_) return;
  timelineHost_->UnregisterTimelineHandler(this);
  registered_ = false;
  timelineHost_ = nullptr;
}

tw::LRESULT SGifPlayer::ProcessSwndMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == tw::WM_SHOWWINDOW) {
    // Hiding keeps currentFrame_, so the animation goes on from that frame when the player is
    // shown again.
    if (wParam && ShownNow()) Start();
    else if (!ShownNow()) Stop();
    return 0;
  }
  return SWindow::ProcessSwndMessage(msg, wParam, lParam);
}

void SGifPlayer::OnNextFrame() {
  if (!skin_) return;
  // A frame with a delay of 90 ms is left on the 9th tick. After the last frame the modulo wraps
  // to frame 0.
  timeToNext_ -= 10;
  if (timeToNext_ > 0 || skin_->FrameCount() < 2) return;
  currentFrame_ = (currentFrame_ + 1) % skin_->FrameCount();
  skin_->SelectFrame(currentFrame_);
  Invalidate();
  // Each frame stays up for its own delay.
  timeToNext_ = NextWait();
}

tw::ui::Size SGifPlayer::MeasureContent(int widthHint) {
  if (!skin_) return SWindow::MeasureContent(widthHint);
  return skin_->GetSkinSize();
}

void SGifPlayer::OnPaint(tw::ui::Canvas& canvas) {
  SWindow::OnPaint(canvas);
  if (!skin_) return;
  // SSkinGif::Draw ignores the state argument and draws the skin's own selected frame, so the
  // frame is selected first.
  skin_->SelectFrame(currentFrame_);
  skin_->Draw(canvas, GetClientRect(), currentFrame_, GetAlpha());
}

void SGifPlayer::OnScaleChanged(int scale) {
  SWindow::OnScaleChanged(scale);
  if (skinName_.empty()) return;
  // The skin is looked up again by name for the new scale and keeps the current frame; if the
  // lookup finds nothing, the old skin stays.
  if (auto ani = std::dynamic_pointer_cast<tw::ui::SSkinAni>(GetSkinByName(skinName_))) {
    ani->SelectFrame(currentFrame_);
    skin_ = std::move(ani);
  }
}

void RegisterGifClasses(tw::ui::ObjectFactory& factory) {
  factory.RegisterWindow<SGifPlayer>(L"gifplayer", L"window");
  factory.RegisterSkin<SSkinGif>(L"gif", L"skinani");
}

}  // namespace tw::ui
