#pragma once
// A picture holding its states side by side (or stacked with "vertical"):
// tag "imglist". SSkinImgFrame adds nine-grid margins.
#include "platform/ui/skins/ISkin.h"

namespace tw::ui {

class SSkinImgList : public ISkin {
 public:
  const wchar_t* Kind() const override { return L"imglist"; }
  void Draw(Canvas& canvas, const Rect& rect, int state, std::uint8_t alpha) const override;
  Size GetSkinSize() const override;
  int StateCount() const override { return states_; }
  std::unique_ptr<ISkin> CloneAtScale(int scale) const override;
  const ImagePtr& GetImage() const { return image_; }

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) override;
  // Rectangle of one state in the picture.
  Rect StateRect(int state) const;
  virtual void DrawState(Canvas& canvas, const Rect& src, const Rect& dst, std::uint8_t alpha) const;
  // Pictures are drawn for the scale they were made at.
  int ImagePx(int imagePixels) const;

  ImagePtr image_;
  int states_ = 1;
  bool vertical_ = false;
  int imageScale_ = 100;
};

class SSkinImgFrame : public SSkinImgList {
 public:
  const wchar_t* Kind() const override { return L"imgframe"; }
  std::unique_ptr<ISkin> CloneAtScale(int scale) const override;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) override;
  void DrawState(Canvas& canvas, const Rect& src, const Rect& dst, std::uint8_t alpha) const override;

 private:
  Rect margin_;  // in picture pixels
};

}  // namespace tw::ui
