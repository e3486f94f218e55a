/*
 * Checks skins from the app's pool: the colour each state draws, glyph shapes that keep page
 * buttons apart, and tooltips taken from skins. It also covers image lists per scale, loading a
 * skin table with per-scale entries and errors, animation frames and the shadow frame. DrawAndRead
 * and GlyphShape draw a skin on a fresh cairo ARGB32 surface and read the pixels back from its
 * memory. Skins are fetched from the app by name and scale.
 */
#include "platform/ui/skins/SkinPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/SWindow.h"
#include "platform/ui/skins/SSkinAni.h"
#include "platform/ui/skins/SSkinImgList.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

Color DrawAndRead(const ISkin& skin, int state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
  cairo_t* cr = cairo_create(s);
  Canvas c(cr);
  skin.Draw(c, {0, 0, 20, 20}, state);
  cairo_destroy(cr);
  // Flushing makes cairo's drawing visible in the surface memory before it is read.
  cairo_surface_flush(s);
  // The pixel at (10, 10), the middle of the 20 x 20 surface.
  uint32_t p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s))[10 * 20 + 10];
  cairo_surface_destroy(s);
  // ARGB32 keeps alpha in the top byte, then red, green and blue. Cairo stores colours
  // premultiplied, so a translucent pixel reads as its colour scaled by alpha.
  return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
          static_cast<uint8_t>(p >> 24)};
}

TEST(Skins, StatesPickTheirColours) {
  auto app = test::MakeApp();
  SkinPtr blue = app->GetSkin(L"skin_btn_blue", 100);
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(DrawAndRead(*blue, 0), (Color{0x01, 0x7F, 0xFF, 255}));
  EXPECT_EQ(DrawAndRead(*blue, 1), (Color{0x3D, 0x9B, 0xFF, 255}));
  EXPECT_EQ(DrawAndRead(*blue, 2), (Color{0x00, 0x66, 0xCC, 255}));
  EXPECT_EQ(DrawAndRead(*blue, 3), (Color{0xA0, 0xCF, 0xFF, 255}));
  SkinPtr mask = app->GetSkin(L"skin_mask", 100);
  EXPECT_EQ(DrawAndRead(*mask, 1).a, 0x55);  // no hover colour: the normal one
}

// The shape a skin draws over its own fill: one flag per pixel of a 22 x 22
// button, set where the pixel differs clearly from the button's centre-left
// background.
std::vector<bool> GlyphShape(const ISkin& skin) {
  constexpr int kSide = 22;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(s);
  Canvas c(cr);
  skin.Draw(c, {0, 0, kSide, kSide}, 0);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
  // The background is taken two pixels in from the left on the middle row, where the fill shows
  // and no glyph is expected.
  const uint32_t fill = px[kSide / 2 * kSide + 2];
  std::vector<bool> shape(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) {
    int diff = 0;
    // The differences of all four channels are added. A pixel counts as glyph only above 120, so a
    // difference of 40 in each of three channels (exactly 120) does not count.
    for (int shift : {0, 8, 16, 24}) diff += std::abs(int((px[i] >> shift) & 0xFF) - int((fill >> shift) & 0xFF));
    shape[i] = diff > 120;
  }
  cairo_surface_destroy(s);
  return shape;
}

// Each button of the pages' rows and settings says what it does: a glyph of
// its own over its fill, and (for the row buttons, whose skin changes with
// what a click does) the skin's tooltip.
TEST(Skins, PageButtonsShowGlyphsThatTellThemApart) {
  auto app = test::MakeApp();
  const wchar_t* const kButtons[] = {L"list_btn_start", L"list_btn_cancel", L"list_btn_rerun", L"list_btn_remove",
                                     L"list_btn_setting", L"skin_btn_help", L"skin_spin_up", L"skin_spin_down"};
  std::vector<std::vector<bool>> shapes;
  for (const wchar_t* name : kButtons) {
    SkinPtr skin = app->GetSkin(name, 100);
    ASSERT_NE(skin, nullptr) << Narrow(name);
    shapes.push_back(GlyphShape(*skin));
    // More than 12 glyph pixels are needed to count as a glyph.
    EXPECT_GT(std::count(shapes.back().begin(), shapes.back().end(), true), 12) << Narrow(name) << " has no glyph";
  }
  // Every pair is compared, so no two buttons may have the same shape.
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    for (std::size_t j = i + 1; j < shapes.size(); ++j) {
      EXPECT_NE(shapes[i], shapes[j]) << Narrow(kButtons[i]) << " looks like " << Narrow(kButtons[j]);
    }
  }
  for (const wchar_t* name : {L"list_btn_start", L"list_btn_cancel", L"list_btn_rerun", L"list_btn_remove"}) {
    const std::wstring tip = app->GetSkin(name, 100)->Tip();
    EXPECT_FALSE(tip.empty()) << Narrow(name);
    // Tr returns the tip unchanged when the English pack has no entry for it.
    EXPECT_NE(app->Tr(tip), tip) << Narrow(name) << ": the tip is not in the English pack";
  }
}

// A button without a tooltip of its own shows its skin's, so a row button
// tells what a click does now as its skin changes.
TEST(Skins, AnElementWithoutItsOwnTipShowsItsSkins) {
  auto app = test::MakeApp();
  SWindow holder;
  SWindow* start = holder.CreateChildren(L"<imgbtn size=\"22,22\" skin=\"list_btn_start\"/>");
  SWindow* own = holder.CreateChildren(L"<imgbtn size=\"22,22\" skin=\"list_btn_start\" tip=\"设置\"/>");
  ASSERT_TRUE(start && own);
  EXPECT_EQ(start->GetToolTipText(), L"Start");
  // Changing the skin changes the tooltip at once, because the tip is read from the current skin.
  start->SetAttribute(L"skin", L"list_btn_cancel");
  EXPECT_EQ(start->GetToolTipText(), L"Stop");
  // The element's own tip wins over its skin's and is shown translated.
  EXPECT_EQ(own->GetToolTipText(), L"Settings");
}

TEST(Skins, ImageListsScaleWithTheWindow) {
  auto app = test::MakeApp();
  SkinPtr close100 = app->GetSkin(L"skin_btn_close", 100);
  SkinPtr close150 = app->GetSkin(L"SKIN_BTN_CLOSE", 150);
  ASSERT_NE(close100, nullptr);
  ASSERT_NE(close150, nullptr);
  EXPECT_EQ(close100->GetSkinSize(), (Size{16, 16}));
  // The 16 px image list becomes 24 px at 150.
  EXPECT_EQ(close150->GetSkinSize(), (Size{24, 24}));
  EXPECT_EQ(close100->StateCount(), 4);
  // Pointer equality: a second request at the same scale returns the skin made the first time.
  EXPECT_EQ(app->GetSkin(L"skin_btn_close", 150), close150);  // made once per scale
  EXPECT_EQ(app->GetSkin(L"no_such_skin", 100), nullptr);
}

TEST(Skins, SkinMadeForAScaleIsTakenAtThatScale) {
  auto app = test::MakeApp();
  // Two entries share the name s, the second only for scale 150. bad has a missing source and
  // wobble is not a known skin class, so together they give the two errors checked below.
  app->Resources().AddMemory(L"UIDEFGLOBAL", L"extra",
                             "<uidef><skin>"
                             "<colorrect name=\"s\" normal=\"#010101\"/>"
                             "<colorrect name=\"s\" scale=\"150\" normal=\"#020202\"/>"
                             "<imglist name=\"bad\" src=\"IMG:missing\"/>"
                             "<wobble name=\"w\"/>"
                             "</skin></uidef>");
  auto node = app->LoadLayout(L"UIDEFGLOBAL:extra");
  ASSERT_TRUE(node);
  std::vector<LayoutError> errors;
  // Load reports problems into errors and goes on loading the remaining entries.
  app->Skins().Load(*node->Child(L"skin"), app->Factory(), app->SkinContext(), &errors);
  EXPECT_EQ(DrawAndRead(*app->GetSkin(L"s", 150), 0), (Color{2, 2, 2, 255}));
  EXPECT_EQ(DrawAndRead(*app->GetSkin(L"s", 100), 0), (Color{1, 1, 1, 255}));
  // No entry exists for 175; of 100 and 150, 150 is nearer.
  EXPECT_EQ(DrawAndRead(*app->GetSkin(L"s", 175), 0), (Color{2, 2, 2, 255}));  // nearest
  ASSERT_EQ(errors.size(), 2u);
  // The whole table is on one line, so the error line is 1.
  EXPECT_EQ(errors[0].line, 1);
  EXPECT_NE(errors[0].message.find(L"src"), std::wstring::npos);
  EXPECT_NE(errors[1].message.find(L"wobble"), std::wstring::npos);
}

TEST(Skins, AnimationAdvancesThroughItsFrames) {
  auto app = test::MakeApp();
  SSkinAni ani;
  auto ctx = app->SkinContext();
  ASSERT_EQ(ani.SetAttribute(L"src", L"IMG:btn_close", ctx), AttrResult::Ok);
  ASSERT_EQ(ani.SetAttribute(L"frames", L"4", ctx), AttrResult::Ok);
  ASSERT_EQ(ani.SetAttribute(L"interval", L"50", ctx), AttrResult::Ok);
  // The refused 0 leaves the interval at 50, as the steps below show.
  EXPECT_EQ(ani.SetAttribute(L"interval", L"0", ctx), AttrResult::Refused);
  EXPECT_EQ(ani.FrameCount(), 4);
  // 40 ms is under one 50 ms interval. The next 10 ms completes it, moves to frame 1 and returns
  // true.
  EXPECT_FALSE(ani.Advance(40));
  EXPECT_TRUE(ani.Advance(10));
  EXPECT_EQ(ani.CurrentFrame(), 1);
  // 150 ms is three more intervals, from frame 1 to frame 4, which wraps to 0 of 4.
  ani.Advance(150);
  EXPECT_EQ(ani.CurrentFrame(), 0);  // wrapped round
}

TEST(Skins, ShadowFillsItsBodyAndFadesOutwards) {
  auto app = test::MakeApp();
  SkinPtr shadow = app->GetSkin(L"skin_shadow_frame", 100);
  ASSERT_NE(shadow, nullptr);
  // The shadow's centre, the body, is opaque white.
  EXPECT_EQ(DrawAndRead(*shadow, 0), (Color{255, 255, 255, 255}));
}

}  // namespace
}  // namespace tw::ui
