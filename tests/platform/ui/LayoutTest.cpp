/*
 * Checks how SHostWnd places windows from layout XML: the sample dialog at two scales, later
 * rescaling, hidden children inside boxes, wrap-content sizes, anchored positions, weighted shares
 * and a new layout after a text change. Each test makes an app with test::MakeApp and creates a
 * host from a layout name. It then compares the rectangles that RectOf reads by window name.
 * Layouts written inline are added to the app's resources before the host that names them is
 * created.
 */
#include "platform/ui/host/SHostWnd.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

// A name that is not found fails the expectation but returns an empty rectangle, so the test goes
// on without dereferencing null.
Rect RectOf(SHostWnd& host, const wchar_t* name) {
  SWindow* w = host.FindChildByName(name);
  EXPECT_NE(w, nullptr) << name;
  return w ? w->GetWindowRect() : Rect{};
}

// Expected rectangles of the sample window at two scales.
struct Expect {
  // Percent, with 100 meaning unscaled; the host's size and all rectangles are in pixels.
  int scale;
  Size size;
  // For check only left and top are compared; its right and bottom are left at zero in the tables.
  Rect caption, body, bottom, ok, no, line, progress, tab, check;
};

class SampleLayout : public ::testing::TestWithParam<Expect> {};

TEST_P(SampleLayout, PlacesEveryElement) {
  auto app = test::MakeApp();
  const Expect& e = GetParam();
  SHostWnd host(L"LAYOUT:dlg_sample");
  ASSERT_TRUE(host.CreateFromLayout(e.scale));
  EXPECT_EQ(host.GetScale(), e.scale);
  EXPECT_EQ(host.GetSize(), e.size);
  EXPECT_EQ(RectOf(host, L"caption_bar"), e.caption);
  EXPECT_EQ(RectOf(host, L"body"), e.body);
  EXPECT_EQ(RectOf(host, L"bottom_bar"), e.bottom);
  EXPECT_EQ(RectOf(host, L"btn_ok"), e.ok);
  EXPECT_EQ(RectOf(host, L"btn_no"), e.no);
  EXPECT_EQ(RectOf(host, L"txt_line"), e.line);
  EXPECT_EQ(RectOf(host, L"pg_sample"), e.progress);
  EXPECT_EQ(RectOf(host, L"tab_page"), e.tab);
  // The sub page fills the tab exactly, so both are compared with one rectangle.
  EXPECT_EQ(RectOf(host, L"page_sub"), e.tab);
  EXPECT_EQ(RectOf(host, L"chk_sample").left, e.check.left);
  EXPECT_EQ(RectOf(host, L"chk_sample").top, e.check.top);
  // The radio stands below the check box ("[8").
  EXPECT_EQ(RectOf(host, L"rdo_sample").top, RectOf(host, L"chk_sample").bottom + ScaleByDpi(8, e.scale));
  // The caption: logo, title, a spring taking the rest, the close button at the right.
  Rect close = RectOf(host, L"btn_close");
  // At 150 the 8 dp margin is 12 px, so the close button ends at 589 - 12 = 577.
  EXPECT_EQ(close.right, e.caption.right - ScaleByDpi(8, e.scale));
  EXPECT_EQ(close.Width(), ScaleByDpi(16, e.scale));
  EXPECT_EQ(RectOf(host, L"caption_spring").right, close.left);
  EXPECT_EQ(RectOf(host, L"img_logo").Width(), ScaleByDpi(16, e.scale));
  EXPECT_EQ(RectOf(host, L"title_name").left, RectOf(host, L"img_logo").right + ScaleByDpi(6, e.scale));
  // Centred across the caption.
  Rect title = RectOf(host, L"title_name");
  // Centres are compared within one pixel because an odd height difference leaves a half pixel.
  EXPECT_NEAR((title.top + title.bottom) / 2.0, (e.caption.top + e.caption.bottom) / 2.0, 1.0);
}

// Sizes grow by 1.5: the 400 x 300 window becomes 600 x 450 and the 80 x 30 OK button becomes 120
// x 45. Positions are built from scaled margins, so they need not be 1.5 times the old ones (301
// becomes 451).
INSTANTIATE_TEST_SUITE_P(
    Scales, SampleLayout,
    ::testing::Values(Expect{100, {400, 300}, {7, 7, 393, 47}, {7, 47, 393, 249}, {7, 249, 393, 293},
                             {301, 256, 381, 286}, {211, 256, 291, 286}, {27, 61, 373, 101}, {27, 109, 373, 117},
                             {27, 129, 373, 237}, {37, 139, 0, 0}},
                      Expect{150, {600, 450}, {11, 11, 589, 71}, {11, 71, 589, 373}, {11, 373, 589, 439},
                             {451, 383, 571, 428}, {316, 383, 436, 428}, {41, 92, 559, 152}, {41, 164, 559, 176},
                             {41, 194, 559, 355}, {56, 209, 0, 0}}));

TEST(Layout, ScaleMessageRescalesTheTreeAndTheWindow) {
  auto app = test::MakeApp();
  SHostWnd host(L"LAYOUT:dlg_sample");
  ASSERT_TRUE(host.CreateFromLayout(100));
  host.SetScale(160);  // not a step: rounded down to 150
  EXPECT_EQ(host.GetScale(), 150);
  EXPECT_EQ(host.FindChildByName(L"chk_sample")->GetScale(), 150);
  // After SetScale the size and rectangles equal those made directly at 150, so rescaling gives
  // the same layout as creating the host at that scale.
  EXPECT_EQ(host.GetSize(), (Size{600, 450}));
  EXPECT_EQ(RectOf(host, L"btn_ok"), (Rect{451, 383, 571, 428}));
  host.SetScale(100);
  // Returning to 100 restores the rectangle from the 100 case.
  EXPECT_EQ(RectOf(host, L"btn_ok"), (Rect{301, 256, 381, 286}));
}

TEST(Layout, HiddenChildrenGiveTheirRoomInBoxes) {
  auto app = test::MakeApp();
  SHostWnd host(L"LAYOUT:dlg_sample");
  ASSERT_TRUE(host.CreateFromLayout());
  host.FindChildByName(L"btn_ok")->SetVisible(false);
  // With OK hidden, Cancel moves into OK's old place, because a hidden child takes no room in its
  // box.
  EXPECT_EQ(RectOf(host, L"btn_no"), (Rect{301, 256, 381, 286}));
  host.FindChildByName(L"btn_ok")->SetAttribute(L"show", L"1");
  // Setting "show" through the attribute shows OK again, and Cancel goes back to 211..291.
  EXPECT_EQ(RectOf(host, L"btn_no"), (Rect{211, 256, 291, 286}));
}

TEST(Layout, WrapContentWindowsMeasureTheirChildren) {
  auto app = test::MakeApp();
  // -1 sizes a window to its content and -2 fills its parent. Numbers are dp and scale with the
  // window, except values marked px.
  app->Resources().AddMemory(L"LAYOUT", L"wrap",
                             "<SOUI size=\"-1,-1\"><root padding=\"7\" layout=\"vbox\">"
                             "<window name=\"a\" size=\"100,20\" extend=\"0,0,0,5\"/>"
                             "<window name=\"b\" size=\"60px,30px\"/>"
                             "<window name=\"c\" size=\"-2,10\" extend_left=\"10\"/>"
                             "<window name=\"d\" size=\"20,20\" layout_gravity=\"right\"/>"
                             "</root></SOUI>");
  SHostWnd host(L"wrap");
  ASSERT_TRUE(host.CreateFromLayout(200));
  // 100dp wide at 200 percent plus 7dp padding on each side.
  EXPECT_EQ(host.GetSize(), (Size{228, 28 + 40 + 10 + 30 + 20 + 40}));
  EXPECT_EQ(RectOf(host, L"a"), (Rect{14, 14, 214, 54}));
  EXPECT_EQ(RectOf(host, L"b"), (Rect{14, 64, 74, 94}));  // px do not scale
  // The -2 width fills the 14..214 content width, and extend_left 10 dp (20 px) moves the left
  // edge from 14 to 34.
  EXPECT_EQ(RectOf(host, L"c"), (Rect{34, 94, 214, 114}));
  // Right gravity puts d's 40 px width against the content's right edge at 214.
  EXPECT_EQ(RectOf(host, L"d"), (Rect{174, 114, 214, 154}));
}

TEST(Layout, AnchorsFromEdgesCentreAndShares) {
  auto app = test::MakeApp();
  app->Resources().AddMemory(L"LAYOUT", L"anchors",
                             "<SOUI size=\"200,100\"><root>"
                             "<window name=\"fill\" pos=\"0,0,-0,-0\"/>"
                             "<window name=\"centre\" pos=\"|-10,|-5,|10,|5\"/>"
                             "<window name=\"share\" pos=\"25%,50%,75%,100%\"/>"
                             "<window name=\"corner\" pos=\"-10,-10\" size=\"20,20\" offset=\"-1,-1\"/>"
                             "<window name=\"after\" pos=\"]0,[2,@5,@5\"/>"
                             "</root></SOUI>");
  SHostWnd host(L"anchors");
  ASSERT_TRUE(host.CreateFromLayout());
  // A negative coordinate counts from the far edge, so -0 is the right and bottom edges, 200 and
  // 100.
  EXPECT_EQ(RectOf(host, L"fill"), (Rect{0, 0, 200, 100}));
  // "|" counts from the centre: 100 - 10 = 90 and 50 - 5 = 45.
  EXPECT_EQ(RectOf(host, L"centre"), (Rect{90, 45, 110, 55}));
  EXPECT_EQ(RectOf(host, L"share"), (Rect{50, 50, 150, 100}));
  // The point (190, 90) with an offset of -1,-1 shifts the 20 x 20 box left and up by its whole
  // size, giving 170..190 and 70..90.
  EXPECT_EQ(RectOf(host, L"corner"), (Rect{170, 70, 190, 90}));
  // "[2" puts the top 2 px below the previous sibling's bottom (90 becomes 92), and "@5" gives a
  // width and height of 5.
  EXPECT_EQ(RectOf(host, L"after"), (Rect{170, 92, 175, 97}));
}

TEST(Layout, WeightsShareTheFreeRoom) {
  auto app = test::MakeApp();
  app->Resources().AddMemory(L"LAYOUT", L"weights",
                             "<SOUI size=\"110,10\"><root layout=\"hbox\" interval=\"5\">"
                             "<window name=\"a\" size=\"0,-2\" weight=\"1\"/>"
                             "<window name=\"b\" size=\"0,-2\" weight=\"2\"/>"
                             "<window name=\"c\" size=\"20,-2\"/>"
                             "</root></SOUI>");
  SHostWnd host(L"weights");
  ASSERT_TRUE(host.CreateFromLayout());
  // 110 minus two 5 px intervals minus c's 20 leaves 80, split 1:2. After rounding a gets 26 and b
  // gets 54 (31..85).
  EXPECT_EQ(RectOf(host, L"a"), (Rect{0, 0, 26, 10}));
  EXPECT_EQ(RectOf(host, L"b"), (Rect{31, 0, 85, 10}));
  EXPECT_EQ(RectOf(host, L"c"), (Rect{90, 0, 110, 10}));
}

// A text that wraps its content takes the room of its new text at once: the
// line that was empty gets its height, a wider text pushes its neighbour and
// the box around it grows.
TEST(Layout, AChangedTextIsLaidOutAgain) {
  auto app = test::MakeApp();
  app->Resources().AddMemory(L"LAYOUT", L"texts",
                             "<SOUI size=\"300,200\"><root layout=\"vbox\">"
                             "<window name=\"body\" size=\"-2,0\" weight=\"1\" layout=\"vbox\">"
                             "<window name=\"row\" size=\"-2,-1\" layout=\"hbox\">"
                             "<window size=\"0,-1\" weight=\"1\" layout=\"vbox\">"
                             "<text name=\"line\" size=\"-2,-1\"/>"
                             "</window>"
                             "<text name=\"percent\" text=\"0%\"/>"
                             "</window>"
                             "<window name=\"below\" size=\"-2,10\"/>"
                             "</window>"
                             "</root></SOUI>");
  SHostWnd host(L"texts");
  ASSERT_TRUE(host.CreateFromLayout());
  // The empty text that wraps its content starts with no height.
  EXPECT_EQ(RectOf(host, L"line").Height(), 0);
  const Rect percentBefore = RectOf(host, L"percent");

  host.FindChildByName(L"line")->SetWindowText(L"Extracting: \"a.txt\"");
  const FontSpec font = host.FindChildByName(L"line")->GetFont();
  // The text is measured with the line's own font at scale 100, without wrapping, to check the
  // height the layout gave it.
  const Size line = Canvas::MeasureText(L"Extracting: \"a.txt\"", font, 100, false, -1);
  EXPECT_EQ(RectOf(host, L"line").Height(), line.cy);
  // The row grew to hold the line, so the window below it starts exactly at the row's bottom.
  EXPECT_EQ(RectOf(host, L"below").top, RectOf(host, L"row").bottom);
  EXPECT_GE(RectOf(host, L"row").Height(), line.cy);

  host.FindChildByName(L"percent")->SetWindowText(L"100%");
  const Size percent = Canvas::MeasureText(L"100%", font, 100, false, -1);
  const Rect after = RectOf(host, L"percent");
  EXPECT_EQ(after.Width(), percent.cx);
  EXPECT_GT(after.Width(), percentBefore.Width());
  // percent stays on the right edge at 300 and takes its room from the weighted column, whose line
  // now ends where percent begins.
  EXPECT_EQ(after.right, 300);
  EXPECT_EQ(RectOf(host, L"line").right, after.left);
}

}  // namespace
}  // namespace tw::ui
