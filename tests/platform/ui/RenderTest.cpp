#include "platform/ui/offscreen/OffscreenSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/controls/SProgress.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

bool Near(Color a, Color b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

::testing::AssertionResult PixelIs(const OffscreenSurface& s, int x, int y, Color want, int tolerance = 8) {
  Color c = s.Pixel(x, y);
  if (Near(c, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << int(c.r) << "," << int(c.g) << ","
                                       << int(c.b) << "," << int(c.a);
}

// Pixels of a region that differ clearly from a background colour.
int CountInk(const OffscreenSurface& s, const Rect& r, Color background) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (!Near(s.Pixel(x, y), background, 60)) ++n;
    }
  }
  return n;
}

// Keeps a copy of a snapshot where TW_UI_SNAPSHOT_DIR asks for one.
void KeepSnapshot(const OffscreenSurface& s, const std::string& name) {
  if (const char* dir = std::getenv("TW_UI_SNAPSHOT_DIR")) s.WritePng(std::string(dir) + "/" + name);
}

using test::kBlue;
using test::kWhite;

class RenderSample : public ::testing::TestWithParam<int> {};

TEST_P(RenderSample, RegionsShowTheirSkinsAndTexts) {
  auto app = test::MakeApp();
  int scale = GetParam();
  auto px = [scale](int v) { return ScaleByDpi(v, scale); };
  SHostWnd host(L"LAYOUT:dlg_sample");
  ASSERT_TRUE(host.CreateFromLayout(scale));
  OffscreenSurface surface;
  ASSERT_TRUE(surface.Render(host));
  test::TempDir dir;
  std::string png = dir.Path() + "/sample.png";
  ASSERT_TRUE(surface.WritePng(png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  KeepSnapshot(surface, "sample_" + std::to_string(scale) + ".png");

  // Translucent corner, shadow fading towards the edge.
  EXPECT_LT(surface.Pixel(0, 0).a, 40);
  EXPECT_GT(surface.Pixel(px(5), px(150)).a, surface.Pixel(0, px(150)).a);
  // Caption strip in the main blue, its title written in white.
  EXPECT_TRUE(PixelIs(surface, px(200), px(9), kBlue));
  Rect title = host.FindChildByName(L"title_name")->GetWindowRect();
  EXPECT_GT(CountInk(surface, title, kBlue), 20);
  // The close button's X is white on blue.
  Rect close = host.FindChildByName(L"btn_close")->GetWindowRect();
  EXPECT_TRUE(PixelIs(surface, (close.left + close.right) / 2, (close.top + close.bottom) / 2, kWhite, 30));
  // OK button: blue round rectangle with white text; Cancel: white with a grey frame.
  Rect ok = host.FindChildByName(L"btn_ok")->GetWindowRect();
  EXPECT_TRUE(PixelIs(surface, ok.left + px(4), ok.top + px(4), kBlue));
  EXPECT_GT(CountInk(surface, ok, kBlue), 15);
  Rect no = host.FindChildByName(L"btn_no")->GetWindowRect();
  EXPECT_TRUE(PixelIs(surface, no.left + px(6), no.top + px(6), kWhite));
  EXPECT_TRUE(PixelIs(surface, no.left, (no.top + no.bottom) / 2, Color{0xD0, 0xD0, 0xD0, 255}, 40));
  // Progress at 50: blue on the left half, grey on the right.
  Rect bar = host.FindChildByName(L"pg_sample")->GetWindowRect();
  int mid = (bar.top + bar.bottom) / 2;
  EXPECT_TRUE(PixelIs(surface, bar.left + bar.Width() / 4, mid, kBlue));
  EXPECT_TRUE(PixelIs(surface, bar.left + bar.Width() * 3 / 4, mid, Color{0xE5, 0xE5, 0xE5, 255}));
  // Only the selected page shows.
  Rect tab = host.FindChildByName(L"tab_page")->GetWindowRect();
  EXPECT_TRUE(PixelIs(surface, tab.right - px(5), tab.bottom - px(5), Color{0xEE, 0xF5, 0xFF, 255}));
  // The text line (own theme style: blue) is written.
  Rect line = host.FindChildByName(L"txt_line")->GetWindowRect();
  int ink = CountInk(surface, line, kWhite);
  EXPECT_GT(ink, 100 * scale / 100);
  // The checked box is filled blue.
  Rect check = host.FindChildByName(L"chk_sample")->GetWindowRect();
  EXPECT_TRUE(PixelIs(surface, check.left + px(2), (check.top + check.bottom) / 2 - px(4), kBlue, 40));
}

INSTANTIATE_TEST_SUITE_P(Scales, RenderSample, ::testing::Values(100, 150));

TEST(Render, AlphaBlendsTheElementWithWhatIsBelow) {
  auto app = test::MakeApp();
  app->Resources().AddMemory(L"LAYOUT", L"alpha",
                             "<SOUI size=\"40,20\"><root colorBkgnd=\"#FFFFFF\">"
                             "<window name=\"half\" pos=\"0,0,20,20\" colorBkgnd=\"#FF0000\" alpha=\"128\"/>"
                             "<window name=\"gone\" pos=\"20,0,40,20\" colorBkgnd=\"#FF0000\" show=\"0\"/>"
                             "</root></SOUI>");
  SHostWnd host(L"alpha");
  ASSERT_TRUE(host.CreateFromLayout());
  OffscreenSurface s;
  ASSERT_TRUE(s.Render(host));
  EXPECT_TRUE(PixelIs(s, 10, 10, Color{255, 127, 127, 255}, 3));
  EXPECT_TRUE(PixelIs(s, 30, 10, kWhite, 0));
  host.FindChildByName(L"gone")->SetVisible(true);
  ASSERT_TRUE(s.Render(host));
  EXPECT_TRUE(PixelIs(s, 30, 10, Color{255, 0, 0, 255}, 0));
}

TEST(Render, ClipsToRoundRectanglesAndEllipses) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
  cairo_t* cr = cairo_create(surface);
  Canvas c(cr);
  c.Save();
  c.ClipEllipse({0, 0, 20, 20});
  c.FillRect({0, 0, 20, 20}, kBlue);
  c.Restore();
  c.Save();
  c.ClipRoundRect({20, 0, 40, 20}, 8);
  c.FillRect({20, 0, 40, 20}, kBlue);
  c.Restore();
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
  int stride = cairo_image_surface_get_stride(surface) / 4;
  auto alpha = [&](int x, int y) { return data[y * stride + x] >> 24; };
  EXPECT_EQ(alpha(0, 0), 0u);    // outside the ellipse
  EXPECT_EQ(alpha(10, 10), 255u);
  EXPECT_EQ(alpha(2, 10), 255u);  // on the ellipse's left side
  EXPECT_EQ(alpha(20, 0), 0u);    // rounded corner
  EXPECT_EQ(alpha(30, 0), 255u);  // straight edge
  cairo_surface_destroy(surface);
}

TEST(Render, MeasuresTextWithWrapping) {
  auto app = test::MakeApp();
  FontSpec font;
  EXPECT_EQ(Canvas::MeasureText(L"", font, 100, false), (Size{0, 0}));
  Size one = Canvas::MeasureText(L"检测到程序不完整，请重新下载安装！", font, 100, false);
  EXPECT_GT(one.cx, 100);
  EXPECT_GT(one.cy, 8);
  Size wrapped = Canvas::MeasureText(L"检测到程序不完整，请重新下载安装！", font, 100, true, one.cx / 2);
  EXPECT_LE(wrapped.cx, one.cx / 2);
  EXPECT_GE(wrapped.cy, one.cy * 2);
  Size big = Canvas::MeasureText(L"检测到程序不完整，请重新下载安装！", font, 200, false);
  EXPECT_NEAR(big.cx, one.cx * 2, one.cx / 10);
  Size lines = Canvas::MeasureText(L"a\nb", font, 100, true);
  EXPECT_GE(lines.cy, one.cy * 2 - 2);
}

// Emoji in names (archive listings, conflict prompts) are drawn in colour
// from the emoji font among the program's packages, not as missing glyphs.
TEST(Render, EmojiDrawInColour) {
  auto app = test::MakeApp();
  app->Resources().AddMemory(L"LAYOUT", L"emoji",
                             "<SOUI size=\"80,30\"><root colorBkgnd=\"#FFFFFF\">"
                             "<text name=\"t\" pos=\"0,0,80,30\" font=\"size:20\" colorText=\"#000000\" "
                             "text=\"\xF0\x9F\x8E\x89\xF0\x9F\x98\x80\"/>"
                             "</root></SOUI>");
  SHostWnd host(L"emoji");
  ASSERT_TRUE(host.CreateFromLayout());
  OffscreenSurface s;
  ASSERT_TRUE(s.Render(host));
  KeepSnapshot(s, "emoji.png");
  int coloured = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 80; ++x) {
      const Color c = s.Pixel(x, y);
      if (std::abs(c.r - c.g) > 40 || std::abs(c.g - c.b) > 40 || std::abs(c.r - c.b) > 40) ++coloured;
    }
  }
  // Black text or a missing-glyph box has no colour at all.
  EXPECT_GT(coloured, 100);
}

TEST(Render, EllipsisKeepsTextInsideItsBox) {
  auto app = test::MakeApp();
  app->Resources().AddMemory(L"LAYOUT", L"dots",
                             "<SOUI size=\"120,20\"><root colorBkgnd=\"#FFFFFF\">"
                             "<text name=\"t\" pos=\"0,0,60,20\" dotted=\"1\" colorText=\"#000000\" "
                             "text=\"a very long line of text that does not fit\"/>"
                             "</root></SOUI>");
  SHostWnd host(L"dots");
  ASSERT_TRUE(host.CreateFromLayout());
  OffscreenSurface s;
  ASSERT_TRUE(s.Render(host));
  EXPECT_GT(CountInk(s, {0, 0, 60, 20}, kWhite), 20);
  EXPECT_EQ(CountInk(s, {60, 0, 120, 20}, kWhite), 0);
}

// "middle" cuts a text that does not fit in its middle: its end shows. Dots,
// then wide letters: the end's letters ink the box's right part far
// more than the dots an end cut leaves there.
TEST(Render, MiddleEllipsisShowsTheEndOfTheText) {
  auto app = test::MakeApp();
  const std::string text = std::string(80, '.') + std::string(12, 'M');
  const auto line = [&](const char* pos, const char* dotted) {
    return std::string("<text pos=\"") + pos + "\" dotted=\"" + dotted + "\" colorText=\"#000000\" text=\"" + text +
           "\"/>";
  };
  app->Resources().AddMemory(L"LAYOUT", L"middle",
                             "<SOUI size=\"100,40\"><root colorBkgnd=\"#FFFFFF\">" + line("0,0,100,20", "1") +
                                 line("0,20,100,40", "middle") + "</root></SOUI>");
  SHostWnd host(L"middle");
  ASSERT_TRUE(host.CreateFromLayout());
  OffscreenSurface s;
  ASSERT_TRUE(s.Render(host));
  const int endCut = CountInk(s, {70, 0, 100, 20}, kWhite);
  const int middleCut = CountInk(s, {70, 20, 100, 40}, kWhite);
  EXPECT_GT(middleCut, 2 * endCut + 20);
  // Both show their start.
  EXPECT_GT(CountInk(s, {0, 0, 20, 20}, kWhite), 10);
  EXPECT_GT(CountInk(s, {0, 20, 20, 40}, kWhite), 10);
}

}  // namespace
}  // namespace tw::ui

namespace tw::ui {
namespace {

TEST(Render, UntranslatedTextsShowInChinese) {
  auto app = test::MakeApp(false);
  SHostWnd host(L"LAYOUT:dlg_sample");
  ASSERT_TRUE(host.CreateFromLayout());
  EXPECT_EQ(host.FindChildByName(L"btn_ok")->GetWindowText(), L"确定");
  OffscreenSurface s;
  ASSERT_TRUE(s.Render(host));
  KeepSnapshot(s, "sample_zh.png");
  Rect line = host.FindChildByName(L"txt_line")->GetWindowRect();
  EXPECT_GT(CountInk(s, line, kWhite), 150);
}

}  // namespace
}  // namespace tw::ui
