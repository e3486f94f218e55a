#pragma once
// Animated frames: a picture strip of `frames` frames shown `interval`
// milliseconds each. The frame shown is chosen by whoever animates it.
// Tag "skinani"; further animation skins build on it.
#include "platform/ui/skins/SSkinImgList.h"

namespace tw::ui {

class SSkinAni : public SSkinImgList {
 public:
  const wchar_t* Kind() const override { return L"skinani"; }
  int FrameCount() const { return StateCount(); }
  // Delay of one frame in milliseconds.
  virtual int FrameDelay(int frame) const;
  int CurrentFrame() const { return frame_; }
  void SelectFrame(int frame);
  // Moves the animation on by `ms`; true when the frame changed.
  bool Advance(int ms);
  // Draws the current frame; `state` is not used.
  void Draw(Canvas& canvas, const Rect& rect, int state, std::uint8_t alpha) const override;
  std::unique_ptr<ISkin> CloneAtScale(int scale) const override;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) override;

  int interval_ = 100;
  int frame_ = 0;
  int elapsed_ = 0;
};

}  // namespace tw::ui
