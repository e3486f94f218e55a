/*
 * Draws one state cut from a picture that holds all states in a row, or in a column with
 * vertical_, stretched to the target rectangle. SSkinImgFrame instead keeps the picture's edges as
 * a nine-grid. StateRect finds a state's cut and ImagePx converts picture pixels to the skin's
 * scale. Draw passes both to the virtual DrawState, which the frame overrides. The picture's scale
 * is noted when "src" is set, so the scale has to be applied first, as SkinPool::Load does. Clones
 * keep imageScale_ and change only scale_, so their sizes are converted from the scale the picture
 * was made for.
 */
#include "platform/ui/skins/SSkinImgList.h"

#include "platform/ui/paint/Scale.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

AttrResult SSkinImgList::OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) {
  if (IEquals(name, L"src")) {
    ImagePtr image = ctx.loadImage ? ctx.loadImage(value) : nullptr;
    if (!image) return AttrResult::Refused;
    image_ = std::move(image);
    // Later scale changes leave imageScale_ as it is; ImagePx works from the ratio of the two
    // scales.
    imageScale_ = scale_;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"states")) {
    auto v = ParseInt(value);
    // Zero or negative state counts are refused, so StateRect never divides by zero.
    if (!v || *v < 1) return AttrResult::Refused;
    states_ = *v;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"vertical")) {
    vertical_ = ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"tile") || IEquals(name, L"filterLevel") || IEquals(name, L"alpha")) {
    return AttrResult::Ok;  // drawing is always stretched and filtered
  }
  return AttrResult::Unknown;
}

int SSkinImgList::ImagePx(int imagePixels) const {
  // The value is widened to 64 bits before multiplying: a width of 20 in a picture made at 100
  // gives 30 at scale 150.
  return static_cast<int>(static_cast<long long>(imagePixels) * scale_ / imageScale_);
}

Rect SSkinImgList::StateRect(int state) const {
  if (!image_) return {};
  // A state out of range draws state 0.
  if (state < 0 || state >= states_) state = 0;
  int w = image_->Width(), h = image_->Height();
  if (vertical_) {
    // Integer division drops the remainder here and below: a width of 100 with 3 states gives the
    // cuts 0-33, 33-66 and 66-99.
    int sh = h / states_;
    return {0, sh * state, w, sh * (state + 1)};
  }
  int sw = w / states_;
  return {sw * state, 0, sw * (state + 1), h};
}

Size SSkinImgList::GetSkinSize() const {
  // State 0's cut stands for every state; without a picture the size is 0×0.
  Rect r = StateRect(0);
  return {ImagePx(r.Width()), ImagePx(r.Height())};
}

void SSkinImgList::DrawState(Canvas& canvas, const Rect& src, const Rect& dst, std::uint8_t alpha) const {
  canvas.DrawImage(*image_, src, dst, alpha);
}

void SSkinImgList::Draw(Canvas& canvas, const Rect& rect, int state, std::uint8_t alpha) const {
  if (!image_) return;
  DrawState(canvas, StateRect(state), rect, alpha);
}

std::unique_ptr<ISkin> SSkinImgList::CloneAtScale(int scale) const {
  auto copy = std::make_unique<SSkinImgList>(*this);
  copy->scale_ = scale;
  return copy;
}

AttrResult SSkinImgFrame::OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) {
  if (IEquals(name, L"margin")) {
    auto parts = SplitList(value);
    std::vector<int> v;
    for (const auto& p : parts) {
      auto n = ParseInt(p);
      if (!n || *n < 0) return AttrResult::Refused;
      v.push_back(*n);
    }
    // One value sets all four margins. Two values set left and right to the first and top and
    // bottom to the second. Four values go in Rect order. Any other count, including an empty
    // list, is refused.
    if (v.size() == 1) margin_ = {v[0], v[0], v[0], v[0]};
    else if (v.size() == 2) margin_ = {v[0], v[1], v[0], v[1]};
    else if (v.size() == 4) margin_ = {v[0], v[1], v[2], v[3]};
    else return AttrResult::Refused;
    return AttrResult::Ok;
  }
  // Other names, such as src and states, go to the list's handler.
  return SSkinImgList::OnAttribute(name, value, ctx);
}

void SSkinImgFrame::DrawState(Canvas& canvas, const Rect& src, const Rect& dst, std::uint8_t alpha) const {
  // The source margins keep their picture size; the destination ones scale.
  Rect m = margin_;
  Rect scaled{ImagePx(m.left), ImagePx(m.top), ImagePx(m.right), ImagePx(m.bottom)};
  // When the margins are equal, because the picture's scale matches or the margins are zero, the
  // canvas draws the frame in a single call.
  if (scaled == m) {
    canvas.DrawImageFrame(*image_, src, m, dst, alpha);
    return;
  }
  // Nine parts drawn one by one so corners scale with the window.
  int sx[4] = {src.left, src.left + m.left, src.right - m.right, src.right};
  int sy[4] = {src.top, src.top + m.top, src.bottom - m.bottom, src.bottom};
  // Example: a margin of 4 in a picture made at 100, drawn at scale 200, keeps 4-pixel source
  // strips and lands in 8-pixel destination strips; the centre takes the rest.
  int dx[4] = {dst.left, dst.left + scaled.left, dst.right - scaled.right, dst.right};
  int dy[4] = {dst.top, dst.top + scaled.top, dst.bottom - scaled.bottom, dst.bottom};
  // Each row and column pair picks neighbouring cut points, giving the four corners, the four
  // edges and the centre.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      canvas.DrawImage(*image_, {sx[col], sy[row], sx[col + 1], sy[row + 1]}, {dx[col], dy[row], dx[col + 1], dy[row + 1]},
                       alpha);
    }
  }
}

std::unique_ptr<ISkin> SSkinImgFrame::CloneAtScale(int scale) const {
  auto copy = std::make_unique<SSkinImgFrame>(*this);
  copy->scale_ = scale;
  return copy;
}

}  // namespace tw::ui
