#pragma once
// "gif": an animated skin whose frames come from a GIF (resource "src",
// "TYPE:name" or a name of type GIF; or a file, or bytes). Each frame keeps
// the delay the file gives it. A GIF that cannot be decoded gives no frames,
// draws nothing and leaves one debug line.
#include <memory>
#include <string>
#include <string_view>

#include "app/ui/gif/CGifFrames.h"
#include "platform/ui/skins/SSkinAni.h"

namespace tw::ui {

class SSkinGif : public tw::ui::SSkinAni {
 public:
  const wchar_t* Kind() const override { return L"gif"; }

  // Each answers the number of frames (0 on failure).
  int LoadFromFile(const std::string& path);
  int LoadFromMemory(std::string_view bytes);

  int StateCount() const override { return frames_ ? frames_->FrameCount() : 0; }
  // The file's delay of a frame in hundredths of a second.
  int GetFrameDelay(int frame) const { return frames_ ? frames_->Delay(frame) : 0; }
  // In milliseconds: the file's delay, or 90 when it gives none.
  int FrameDelay(int frame) const override;
  tw::ui::Size GetSkinSize() const override;
  void Draw(tw::ui::Canvas& canvas, const tw::ui::Rect& rect, int state, std::uint8_t alpha) const override;
  std::unique_ptr<tw::ui::ISkin> CloneAtScale(int scale) const override;

 protected:
  tw::ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value,
                                 const tw::ui::SkinLoadContext& ctx) override;

 private:
  int Adopt(std::string_view bytes, std::wstring_view what);

  std::shared_ptr<CGifFrames> frames_;
};

}  // namespace tw::ui
