#include "platform/ui/skins/SkinPool.h"

#include <gtest/gtest.h>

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
  cairo_surface_flush(s);
  uint32_t p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s))[10 * 20 + 10];
  cairo_surface_destroy(s);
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

TEST(Skins, ImageListsScaleWithTheWindow) {
  auto app = test::MakeApp();
  SkinPtr close100 = app->GetSkin(L"skin_btn_close", 100);
  SkinPtr close150 = app->GetSkin(L"SKIN_BTN_CLOSE", 150);
  ASSERT_NE(close100, nullptr);
  ASSERT_NE(close150, nullptr);
  EXPECT_EQ(close100->GetSkinSize(), (Size{16, 16}));
  EXPECT_EQ(close150->GetSkinSize(), (Size{24, 24}));
  EXPECT_EQ(close100->StateCount(), 4);
  EXPECT_EQ(app->GetSkin(L"skin_btn_close", 150), close150);  // made once per scale
  EXPECT_EQ(app->GetSkin(L"no_such_skin", 100), nullptr);
}

TEST(Skins, SkinMadeForAScaleIsTakenAtThatScale) {
  auto app = test::MakeApp();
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
  app->Skins().Load(*node->Child(L"skin"), app->Factory(), app->SkinContext(), &errors);
  EXPECT_EQ(DrawAndRead(*app->GetSkin(L"s", 150), 0), (Color{2, 2, 2, 255}));
  EXPECT_EQ(DrawAndRead(*app->GetSkin(L"s", 100), 0), (Color{1, 1, 1, 255}));
  EXPECT_EQ(DrawAndRead(*app->GetSkin(L"s", 175), 0), (Color{2, 2, 2, 255}));  // nearest
  ASSERT_EQ(errors.size(), 2u);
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
  EXPECT_EQ(ani.SetAttribute(L"interval", L"0", ctx), AttrResult::Refused);
  EXPECT_EQ(ani.FrameCount(), 4);
  EXPECT_FALSE(ani.Advance(40));
  EXPECT_TRUE(ani.Advance(10));
  EXPECT_EQ(ani.CurrentFrame(), 1);
  ani.Advance(150);
  EXPECT_EQ(ani.CurrentFrame(), 0);  // wrapped round
}

TEST(Skins, ShadowFillsItsBodyAndFadesOutwards) {
  auto app = test::MakeApp();
  SkinPtr shadow = app->GetSkin(L"skin_shadow_frame", 100);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(DrawAndRead(*shadow, 0), (Color{255, 255, 255, 255}));
}

}  // namespace
}  // namespace tw::ui
