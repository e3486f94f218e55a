/*
 * Adds animation to the image-list skin: the list's states are the frames. The skin keeps the
 * current frame and the time spent on it. Advance moves both on, and Draw shows the current frame
 * whatever state is passed.
 */
#include "platform/ui/skins/SSkinAni.h"

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

AttrResult SSkinAni::OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) {
  // "frames" is stored as the list's "states" attribute.
  if (IEquals(name, L"frames")) return SSkinImgList::OnAttribute(L"states", value, ctx);
  if (IEquals(name, L"interval") || IEquals(name, L"delay")) {
    auto v = ParseInt(value);
    if (!v || *v < 1) return AttrResult::Refused;
    interval_ = *v;
    return AttrResult::Ok;
  }
  return SSkinImgList::OnAttribute(name, value, ctx);
}

int SSkinAni::FrameDelay(int) const { return interval_; }

void SSkinAni::SelectFrame(int frame) {
  // An out-of-range frame is ignored. A valid one restarts that frame's time.
  if (frame >= 0 && frame < FrameCount()) {
    frame_ = frame;
    elapsed_ = 0;
  }
}

bool SSkinAni::Advance(int ms) {
  if (FrameCount() < 2) return false;
  elapsed_ += ms;
  bool changed = false;
  // The loop handles a step that spans several frames. Example: interval 100, 3 frames, at frame
  // 0, Advance(250) ends on frame 2 with 50 ms elapsed. The interval set here is at least 1, so
  // each pass consumes time.
  while (elapsed_ >= FrameDelay(frame_)) {
    elapsed_ -= FrameDelay(frame_);
    frame_ = (frame_ + 1) % FrameCount();
    changed = true;
  }
  return changed;
}

void SSkinAni::Draw(Canvas& canvas, const Rect& rect, int, std::uint8_t alpha) const {
  SSkinImgList::Draw(canvas, rect, frame_, alpha);
}

std::unique_ptr<ISkin> SSkinAni::CloneAtScale(int scale) const {
  // The copy also keeps the current frame and the elapsed time.
  auto copy = std::make_unique<SSkinAni>(*this);
  copy->scale_ = scale;
  return copy;
}

}  // namespace tw::ui
