/*
 * Loads GIF bytes from a file, from memory or from the app's resources into a shared CGifFrames,
 * and draws the selected frame stretched into the target rectangle. Every load goes through Adopt,
 * which resets the frame position and logs a failure under the skin's name.
 */
#include "app/ui/gif/SSkinGif.h"

#include <fstream>
#include <sstream>

#include "platform/base/DebugOutput.h"
#include "platform/ui/layout/ResourceStore.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/text/UiText.h"

namespace tw::ui {

int SSkinGif::Adopt(std::string_view bytes, std::wstring_view what) {
  std::string error;
  // On failure frames_ ends up null, so StateCount answers 0 and Draw draws nothing.
  frames_ = CGifFrames::Decode(bytes, &error);
  frame_ = 0;
  elapsed_ = 0;
  if (!frames_) {
    tw::OutputDebugText(L"gif skin \"" + name_ + L"\": " + std::wstring(what) + L": " + tw::ui::Widen(error));
    return 0;
  }
  return frames_->FrameCount();
}

int SSkinGif::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    frames_.reset();
    tw::OutputDebugText(L"gif skin \"" + name_ + L"\": cannot read " + tw::ui::Widen(path));
    return 0;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return Adopt(bytes.str(), tw::ui::Widen(path));
}

int SSkinGif::LoadFromMemory(std::string_view bytes) { return Adopt(bytes, L"memory"); }

tw::ui::AttrResult SSkinGif::OnAttribute(std::wstring_view name, std::wstring_view value,
                                         const tw::ui::SkinLoadContext& ctx) {
  if (tw::ui::IEquals(name, L"src")) {
    auto* app = tw::ui::UiApp::Current();
    if (!app) return tw::ui::AttrResult::Refused;
    // A value without a type prefix is looked up as type GIF.
    auto [type, resName] = tw::ui::ResourceStore::SplitTypedName(value, L"GIF");
    auto bytes = app->Resources().Read(type, resName);
    if (!bytes) return tw::ui::AttrResult::Refused;
    // Only a missing app or a missing resource refuses the attribute; bytes that fail to decode
    // still answer Ok.
    Adopt(*bytes, value);
    return tw::ui::AttrResult::Ok;
  }
  return SSkinAni::OnAttribute(name, value, ctx);
}

int SSkinGif::FrameDelay(int frame) const {
  int delay = GetFrameDelay(frame);
  // A delay of 5 hundredths gives 50 ms; a delay of 0 gives 90 ms.
  return delay > 0 ? delay * 10 : 90;
}

tw::ui::Size SSkinGif::GetSkinSize() const {
  if (!frames_) return {};
  return {Px(frames_->Width()), Px(frames_->Height())};
}

void SSkinGif::Draw(tw::ui::Canvas& canvas, const tw::ui::Rect& rect, int, std::uint8_t alpha) const {
  if (!frames_) return;
  if (auto image = frames_->Frame(frame_)) {
    canvas.DrawImage(*image, {0, 0, image->Width(), image->Height()}, rect, alpha);
  }
}

std::unique_ptr<tw::ui::ISkin> SSkinGif::CloneAtScale(int scale) const {
  // The copy shares frames_, so clones at other scales composite on one CGifFrames under its
  // mutex.
  auto copy = std::make_unique<SSkinGif>(*this);
  copy->scale_ = scale;
  return copy;
}

}  // namespace tw::ui
