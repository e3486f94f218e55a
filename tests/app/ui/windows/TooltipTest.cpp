/*
 * Checks tooltip behaviour in two layers: the pure text wrapper WrapTooltipText, and the live
 * tooltips of a dialog driven through an offscreen app. The Tooltips fixture builds a shown dialog
 * placed at screen position 300,200. Each test then injects mouse moves and clicks and advances
 * the app clock by whole milliseconds, reading either the shared common tip or a per-element
 * STooltip registered with the dialog's tooltip manager. Positions are checked in screen
 * coordinates, so client points from the layout are shifted by the window origin. Two tests also
 * snapshot a tip and count pixels near a colour to check that text was drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "app/ui/windows/SDlgBaseWnd.h"
#include "app/ui/windows/SMgrTooltip.h"
#include "app/ui/windows/STooltip.h"
#include "app/ui/windows/TooltipText.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/win/WindowState.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::ui;

namespace {

using tw::ui::Point;
using tw::ui::Rect;

// Splits on '\n' and records each line's length in wchar_t units. A trailing newline adds no empty
// entry, and empty text gives an empty vector.
std::vector<size_t> LineLengths(const std::wstring& text) {
  std::vector<size_t> out;
  std::wstringstream in(text);
  std::wstring line;
  while (std::getline(in, line)) out.push_back(line.size());
  return out;
}

// Each case gives the expected line lengths after wrapping. For example, 90 letters become 40 + 39
// + 11 and 81 become 40 + 39 + 2, so in these cases every line after the first holds 39 units.
// Text that already contains a line break is left unwrapped, which is why its 67-unit second line
// stays whole.
TEST(TooltipText, BreaksEveryFortyCodePointsWithoutSplittingASequence) {
  struct Case {
    std::wstring text;
    std::vector<size_t> lines;
  } cases[] = {
      {std::wstring(90, L'x'), {40, 39, 11}},
      {std::wstring(40, L'x'), {40}},
      {std::wstring(41, L'x'), {40, 1}},
      {std::wstring(81, L'x'), {40, 39, 2}},
      {L"already\nbroken " + std::wstring(60, L'x'), {7, 67}},
      // An accent after the 40th letter stays with it.
      {std::wstring(40, L'e') + L"\u0301" + std::wstring(9, L'e'), {41, 9}},
      // A family of joined emoji is never cut apart.
      {std::wstring(39, L'x') + L"\U0001F468\u200D\U0001F469\u200D\U0001F467" + L"yy", {44, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(LineLengths(WrapTooltipText(c.text)), c.lines);
}

class Tooltips : public ::testing::Test {
 protected:
  // Any ASSERT here aborts the test before its body runs, so each test may rely on a created,
  // placed and visible dialog that owns a tooltip manager.
  void SetUp() override {
    app_ = tw::ui::test::MakeApp();
    host_ = std::make_unique<SDlgBaseWnd>(L"LAYOUT:dlg_sample");
    ASSERT_NE(host_->Create(), nullptr);
    host_->MoveWindow(300, 200, 400, 300);
    host_->ShowWindow(tw::SW_SHOWNORMAL);
    ASSERT_NE(host_->GetTooltipManager(), nullptr);
  }
  // Moves the offscreen clock forward. Tooltip delays and timeouts fire only through this call, so
  // a test controls timing to the millisecond.
  void Advance(int ms) { tw::ui::test::Offscreen(*app_).Advance(ms); }
  // Moves the pointer onto the element (twice: the first move makes it the
  // hovered element, the next one arms the tooltip).
  Point HoverOver(const wchar_t* name, int dx = 0) {
    // CentreOf gives a point in the dialog's own coordinates; dx shifts it horizontally.
    Point p = tw::ui::test::CentreOf(*host_, name);
    p.x += dx;
    host_->InjectMouse(tw::ui::WM_MOUSEMOVE, p);
    host_->InjectMouse(tw::ui::WM_MOUSEMOVE, p);
    return p;
  }
  // The single tooltip shared by every element that has no tip of its own.
  STooltipCmn& Common() { return host_->GetTooltipManager()->Common(); }

  std::unique_ptr<tw::ui::UiApp> app_;
  std::unique_ptr<SDlgBaseWnd> host_;
};

TEST_F(Tooltips, CommonTipShowsUnderThePointerAfterItsDelayAndHidesAfterFiveSeconds) {
  Point p = HoverOver(L"btn_close");
  STooltipCmn& tip = Common();
  // The delay is exactly 300 ms: at 299 ms the tip is still hidden, and one more millisecond shows
  // it.
  Advance(299);
  EXPECT_FALSE(tip.IsVisible());
  Advance(1);
  ASSERT_TRUE(tip.IsVisible());
  EXPECT_EQ(tip.FindChildByName(L"txt_tip")->GetWindowText(), L"Close");
  Rect r = tip.GetWindowRect();
  // The tip's top-left is the pointer in screen coordinates (the window origin 300,200 plus the
  // client point), pushed 24 px down so it sits under the cursor.
  EXPECT_EQ(r.left, 300 + p.x);
  EXPECT_EQ(r.top, 200 + p.y + 24);
  EXPECT_TRUE(tip.IsTopmost());
  const tw::ui::OffscreenSurface* s = twtest::Snapshot(tip, "tooltip_common.png");
  ASSERT_NE(s, nullptr);
  // Counts pixels within tolerance 90 of opaque black; more than 20 means some text was drawn.
  EXPECT_GT(twtest::CountColor(*s, {0, 0, r.Width(), r.Height()}, {0, 0, 0, 255}, 90), 20);  // black text
  // The 5 s lifetime counts from the moment the tip appeared, so the tip is still up at 4999 ms
  // and gone at 5000 ms.
  Advance(4999);
  EXPECT_TRUE(tip.IsVisible());
  Advance(1);
  EXPECT_FALSE(tip.IsVisible());
}

TEST_F(Tooltips, AnyMouseButtonHidesAVisibleTipAtOnce) {
  for (tw::UINT button : {tw::ui::WM_LBUTTONDOWN, tw::ui::WM_RBUTTONDOWN, tw::ui::WM_MBUTTONDOWN}) {
    // Starting each round at 1,1 ends the previous hover, so HoverOver arms a fresh tip for this
    // button.
    host_->InjectMouse(tw::ui::WM_MOUSEMOVE, {1, 1});
    Point p = HoverOver(L"btn_close");
    Advance(300);
    ASSERT_TRUE(Common().IsVisible());
    host_->InjectMouse(button, p);
    EXPECT_FALSE(Common().IsVisible()) << button;
    host_->InjectMouse(button + 1, p);  // the button comes up again
    // Waiting past the 300 ms delay with the pointer unmoved shows that the click does not re-arm
    // the tip.
    Advance(600);
    EXPECT_FALSE(Common().IsVisible()) << button;
  }
}

TEST_F(Tooltips, LeavingTheElementHidesTheTip) {
  HoverOver(L"btn_close");
  Advance(300);
  ASSERT_TRUE(Common().IsVisible());
  // The point 5,150 lies off the close button, and the tip hides on this move without any clock
  // advance.
  host_->InjectMouse(tw::ui::WM_MOUSEMOVE, {5, 150});
  EXPECT_FALSE(Common().IsVisible());
}

TEST_F(Tooltips, NearTheScreenEdgeTheTipStaysInsideTheWorkArea) {
  host_->MoveWindow(1700, 950, 400, 300);  // partly off the screen
  HoverOver(L"btn_close");
  Advance(300);
  ASSERT_TRUE(Common().IsVisible());
  Rect r = Common().GetWindowRect();
  // The work area is taken for the monitor at the window's origin. The tip must be clamped inside
  // its right and bottom edges while keeping a real width.
  Rect work = app_->WindowSystem().WorkArea({1700, 950});
  EXPECT_LE(r.right, work.right);
  EXPECT_LE(r.bottom, work.bottom);
  EXPECT_GT(r.Width(), 20);
}

TEST_F(Tooltips, LayoutLineBreaksShowButTextsFromPathsStayAsTheyAre) {
  tw::ui::SWindow* root = host_->GetRoot();
  // In the C++ literal, "\\n" puts a backslash and an n into the layout attribute, and the layout
  // turns that pair into a real line break.
  root->CreateChildren(L"<text name=\"txt_two\" pos=\"20,200,@120,@30\" text=\"two\" tip=\"first\\nsecond\"/>");
  tw::ui::SWindow* path = root->CreateChildren(L"<text name=\"txt_path\" pos=\"200,200,@120,@30\" text=\"path\"/>");
  // Text set through SetToolTipText keeps the same two characters verbatim, so a path such as this
  // one is not split.
  path->SetToolTipText(L"/home/user/new\\nfolder/a.zip");
  host_->UpdateLayout();

  HoverOver(L"txt_two");
  Advance(300);
  ASSERT_TRUE(Common().IsVisible());
  EXPECT_EQ(Common().FindChildByName(L"txt_tip")->GetWindowText(), L"first\nsecond");
  int twoLines = Common().GetWindowRect().Height();

  HoverOver(L"txt_path");
  Advance(300);
  ASSERT_TRUE(Common().IsVisible());
  EXPECT_EQ(Common().FindChildByName(L"txt_tip")->GetWindowText(), L"/home/user/new\\nfolder/a.zip");
  // The unsplit path renders on one line, so its tip is shorter than the two-line one.
  EXPECT_LT(Common().GetWindowRect().Height(), twoLines);
}

TEST_F(Tooltips, AnElementTipShowsAboveItsElementAtTheNextTick) {
  tw::ui::SWindow* target = host_->GetRoot()->CreateChildren(
      L"<text name=\"txt_target\" pos=\"100,180,@200,@30\" text=\"target\"/>");
  std::wstring ninety;
  // Ninety letters cycle through the alphabet with no spaces, so only the 40-unit rule can break
  // them.
  for (int i = 0; i < 90; ++i) ninety += static_cast<wchar_t>(L'a' + i % 26);
  target->SetToolTipText(ninety);
  host_->UpdateLayout();
  STooltip tip;
  // Registers tip for target only. The manager keeps the pointer, and this local STooltip lives
  // until the end of the test.
  host_->GetTooltipManager()->SetWindowTip(target, &tip);

  HoverOver(L"txt_target");
  EXPECT_FALSE(tip.IsVisible());
  // An element tip skips the common 300 ms delay and appears on the next 1 ms tick, while the
  // common tip stays hidden.
  Advance(1);
  ASSERT_TRUE(tip.IsVisible());
  EXPECT_FALSE(Common().IsVisible());
  EXPECT_EQ(LineLengths(tip.FindChildByName(L"txt_tip")->GetWindowText()), (std::vector<size_t>{40, 39, 11}));
  Rect r = tip.GetWindowRect();
  Rect e = target->GetWindowRect();
  // Element rectangles are in dialog coordinates, so adding 300 and 200 moves them to screen. The
  // tip is centred over the element within 1 px, and its bottom sits 2 px above the element's top.
  EXPECT_NEAR((r.left + r.right) / 2, 300 + (e.left + e.right) / 2, 1);
  EXPECT_EQ(r.bottom, 200 + e.top - 2);
  const tw::ui::OffscreenSurface* s = twtest::Snapshot(tip, "tooltip_element.png");
  ASSERT_NE(s, nullptr);
  // The dark frame and its white text.
  Rect frame = tip.FindChildByName(L"txt_tip")->GetWindowRect();
  // At least a third of the text area must be near the frame colour (tolerance 12), and more than
  // 30 pixels must be near white (tolerance 60).
  EXPECT_GT(twtest::CountColor(*s, frame, {0x1C, 0x1C, 0x22, 255}, 12), frame.Width() * frame.Height() / 3);
  EXPECT_GT(twtest::CountColor(*s, frame, {255, 255, 255, 255}, 60), 30);
  Advance(5000);
  EXPECT_FALSE(tip.IsVisible());
}

TEST_F(Tooltips, AFreedElementTipIsNoLongerCalled) {
  tw::ui::SWindow* target = host_->FindChildByName(L"btn_close");
  {
    // The tip is destroyed at the end of this block while still registered for the close button.
    STooltip tip;
    host_->GetTooltipManager()->SetWindowTip(target, &tip);
  }
  HoverOver(L"btn_close");  // must not reach the freed tooltip
  Advance(300);
  // The close button then falls back to the common tip after the usual 300 ms.
  EXPECT_TRUE(Common().IsVisible());
}

}  // namespace
