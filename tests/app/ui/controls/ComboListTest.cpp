/*
 * Tests the extended combo box and list box on an offscreen host. Each test builds a layout, finds
 * the control by name and drives it through its own calls or through injected mouse and key
 * messages. It then checks sizes, positions, selection and events. The Combo fixture builds a
 * combo 160 by 28 pixels at a chosen top, with a list style of 28-pixel rows, a one-pixel margin
 * and generated items. Each Make or Host call replaces the previous host, so a reference from an
 * earlier call is used only before the next call.
 */
#include <gtest/gtest.h>

#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/combo/SListBoxEx.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"

using namespace tw::ui;

namespace tw::ui {
namespace {

// Builds an items block of n entries, where entry i has text "item i", icon -1 and data i*10.
// Items(5) therefore gives data 0, 10, 20, 30 and 40, and row 3 carries 30.
std::string Items(int n) {
  std::string xml = "<items>";
  for (int i = 0; i < n; ++i) xml += "<item text=\"item " + std::to_string(i) + "\" icon=\"-1\" data=\"" + std::to_string(i * 10) + "\"/>";
  return xml + "</items>";
}

class Combo : public test::ControlsFixture {
 protected:
  // attrs is spliced inside the opening tag, so it must be complete attribute text with its
  // quotes; top moves the combo vertically.
  SComboBoxEx& Make(int items, const std::string& attrs = "", int top = 20) {
    Host("<comboboxEx name=\"cb\" pos=\"20," + std::to_string(top) + "\" size=\"160px,28px\" " + attrs +
         "><listStyle itemHeight=\"28\" margin=\"1px\"/>" + Items(items) + "</comboboxEx>");
    // The reference points into host_ and stays valid only until the next Host call replaces the
    // host.
    return *host_->FindChildByName2<SComboBoxEx>(L"cb");
  }
};

TEST_F(Combo, DropDownHeightIsTheContentUpToDropHeight) {
  // Twelve rows of 28 pixels need 336 pixels plus margins, which is above the 216 cap, so the
  // drop-down is clipped to exactly 216.
  auto& many = Make(12, "dropHeight=\"216px\"");
  many.DropDown();
  ASSERT_TRUE(many.IsDropped());
  EXPECT_EQ(many.GetDropDownWnd()->GetSize().cy, 216);
  auto& few = Make(3, "dropHeight=\"216px\"");
  few.DropDown();
  EXPECT_EQ(few.GetDropDownWnd()->GetSize().cy, 3 * 28 + 2);  // the list's margins
  // The width is the combo's 160 plus the same two margin pixels counted in the height.
  EXPECT_EQ(few.GetDropDownWnd()->GetSize().cx, 160 + 2);
}

TEST_F(Combo, OffsetsPlaceTheDropDownBelowOrAbove) {
  auto& below = Make(3, "dropDwonOffsetY=\"2px\" dropDwonOffsetX=\"5px\"");
  below.DropDown();
  // The combo's rectangle is relative to the host, so it is shifted by the host's screen origin
  // before it is compared with the drop-down window's screen rectangle.
  ui::Rect host = host_->GetWindowRect();
  ui::Rect combo = below.GetWindowRect().Offset(host.left, host.top);
  ui::Rect drop = below.GetDropDownWnd()->GetWindowRect();
  EXPECT_EQ(drop.top, combo.bottom + 2);
  // The expected left is the combo's left less one pixel, plus the 5-pixel X offset.
  EXPECT_EQ(drop.left, combo.left - 1 + 5);
  below.CloseUp();
  // Near the bottom of the screen there is no room below: it opens above.
  host_->MoveWindow(100, 1080 - 40 - 120, 400, 120);
  below.DropDown();
  // The host now starts at (100, 920), so the combo is shifted by the same origin that MoveWindow
  // was given.
  combo = below.GetWindowRect().Offset(100, 1080 - 40 - 120);
  drop = below.GetDropDownWnd()->GetWindowRect();
  // When the list opens above, the Y offset works upward: the drop-down's bottom ends 2 pixels
  // above the combo's top.
  EXPECT_EQ(drop.bottom, combo.top - 2);
}

TEST_F(Combo, WrapContentAndMinimumWidth) {
  // Both combos are 60 pixels wide. "cb" sizes its drop-down to the content, and "cm" has only a
  // minimum drop-down width.
  Host("<comboboxEx name=\"cb\" pos=\"20,20\" size=\"60px,28px\" dropDwonWrapContent=\"1\">"
       "<listStyle itemHeight=\"28\"/><items><item text=\"a rather long entry text\"/><item text=\"x\"/></items>"
       "</comboboxEx><comboboxEx name=\"cm\" pos=\"20,80\" size=\"60px,28px\" dropDwonMinWidth=\"150px\">"
       "<listStyle itemHeight=\"28\"/><items><item text=\"x\"/></items></comboboxEx>");
  auto* wrap = host_->FindChildByName2<SComboBoxEx>(L"cb");
  wrap->DropDown();
  // The list's desired size with no limits is the width the wrapped drop-down takes. The long
  // first entry makes it wider than the combo's 60.
  int want = wrap->GetListBox()->GetDesiredSize(-1, -1).cx;
  EXPECT_GT(want, 60);
  EXPECT_EQ(wrap->GetDropDownWnd()->GetSize().cx, want);
  wrap->CloseUp();
  auto* min = host_->FindChildByName2<SComboBoxEx>(L"cm");
  min->DropDown();
  // The single short entry needs less than 150 pixels, so the minimum width decides.
  EXPECT_EQ(min->GetDropDownWnd()->GetSize().cx, 150);
}

TEST_F(Combo, PickingInTheOpenListRaisesBothEventsInOrder) {
  // curSel comes in the tag before the items. The check shows it still took effect.
  auto& combo = Make(5, "curSel=\"1\"");
  EXPECT_EQ(combo.GetCurSel(), 1);  // applied once the items were there
  std::vector<std::string> order;
  int changingNew = -1, changingOld = -1;
  // Each comma expression records the event name and then returns true from the handler.
  combo.SubscribeEvent(ui::kEvtCBSelChange, [&](ui::EventArgs&) { return order.push_back("change"), true; });
  combo.SubscribeEvent(ui::kEvtCBSelChanging, [&](ui::EventArgs& e) {
    auto& c = static_cast<EventCBSelChanging&>(e);
    changingNew = c.newSel;
    changingOld = c.oldSel;
    return order.push_back("changing"), true;
  });
  combo.DropDown();
  ui::SHostWnd* drop = combo.GetDropDownWnd();
  ui::Rect list = combo.GetListBox()->GetWindowRect();
  // The point is 20 pixels in and half a row down in the fourth row. Rows are 28 high, so row 3
  // spans 84 to 112 below the list's top, and 98 is its middle.
  ui::Point third{list.left + 20, list.top + 28 * 3 + 14};
  // This is the same move, press and release sequence as the fixture's Click. It is sent to the
  // drop-down window rather than the host because the open list lives there.
  drop->InjectMouse(ui::WM_MOUSEMOVE, third);
  drop->InjectMouse(ui::WM_LBUTTONDOWN, third, ui::MK_LBUTTON);
  drop->InjectMouse(ui::WM_LBUTTONUP, third);
  EXPECT_EQ(combo.GetCurSel(), 3);
  EXPECT_FALSE(combo.IsDropped());
  // The assertion pins this order: the change event arrives before the changing event.
  EXPECT_EQ(order, (std::vector<std::string>{"change", "changing"}));
  EXPECT_EQ(changingNew, 3);
  EXPECT_EQ(changingOld, 1);
  // Row 3's data is 3 * 10, as generated by Items.
  EXPECT_EQ(combo.GetListBox()->GetItemData(3), 30);
}

TEST_F(Combo, WheelOnlyWithCanWheel) {
  auto& off = Make(4, "curSel=\"0\"");
  ui::Rect r = off.GetWindowRect();
  // A wheel delta of -120 is one notch downward. Without canWheel the selection stays at 0.
  host_->InjectMouse(ui::WM_MOUSEWHEEL, {r.left + 5, r.top + 5}, 0, -120);
  EXPECT_EQ(off.GetCurSel(), 0);
  auto& on = Make(4, "curSel=\"0\" canWheel=\"1\"");
  r = on.GetWindowRect();
  host_->InjectMouse(ui::WM_MOUSEWHEEL, {r.left + 5, r.top + 5}, 0, -120);
  // With canWheel, the same notch moves the selection down one row.
  EXPECT_EQ(on.GetCurSel(), 1);
}

TEST_F(Combo, ListStyleOfAnotherClassLeavesTheDefaultList) {
  // A listStyle naming another window class is refused. Host is therefore told not to expect a
  // clean load, and exactly one error is checked for.
  Host("<comboboxEx name=\"cb\" pos=\"0,0\" size=\"100px,28px\"><listStyle wndclass=\"listbox\" itemHeight=\"40\"/>"
       "<items><item text=\"a\"/></items></comboboxEx>",
       400, 300, false);
  ASSERT_EQ(app_->Errors().size(), 1u);
  auto* combo = host_->FindChildByName2<SComboBoxEx>(L"cb");
  // The combo still has its own list, and the one item is loaded into it.
  ASSERT_NE(combo->GetListEx(), nullptr);
  EXPECT_EQ(combo->GetListBox()->GetItemHeight(), 24);  // the style went with the refused class
  EXPECT_EQ(combo->GetCount(), 1);
}

using ListBoxEx = test::ControlsFixture;

TEST_F(ListBoxEx, AttributeRulesAndDesiredSize) {
  // Three rows of height 20 with 4-pixel intervals. The texts differ both in character count and
  // in drawn width.
  Host("<listboxEx name=\"lb\" pos=\"0,0\" itemHeight=\"20\" interval=\"4px\">"
       "<items><item text=\"WWWW\"/><item text=\"iiiiiiiii\"/><item text=\"ab\"/></items></listboxEx>");
  auto* lb = host_->FindChildByName2<SListBoxEx>(L"lb");
  EXPECT_EQ(lb->SetAttribute(L"imageType", L"Check"), ui::AttrResult::Refused);  // the case counts
  EXPECT_EQ(lb->SetAttribute(L"imageType", L"radio"), ui::AttrResult::Ok);
  EXPECT_EQ(lb->GetImageType(), SListBoxEx::kRadio);
  // The padding needs four values, so three are refused.
  EXPECT_EQ(lb->SetAttribute(L"itemPadding", L"1,2,3"), ui::AttrResult::Refused);
  EXPECT_EQ(lb->SetAttribute(L"itemPadding", L"1,2,3,4"), ui::AttrResult::Ok);
  ui::Size size = lb->GetDesiredSize(-1, -1);
  // Three rows and the two gaps between them give 60 + 8 = 68. There is no interval after the last
  // row.
  EXPECT_EQ(size.cy, 20 * 3 + 4 * 2);
  // The item with the most characters decides the width, not the widest one.
  int nine = ui::Canvas::MeasureText(L"iiiiiiiii", lb->GetFont(), 100, false).cx;
  // The nine-character text is measured with the list's own font and the same limits, so only the
  // text choice decides the width.
  EXPECT_EQ(size.cx, nine);
}

TEST_F(ListBoxEx, ClickSelectsAndGapsHitNothing) {
  // Rows of 20 with 10-pixel intervals lie as follows: row 0 spans 0 to 20, the gap 20 to 30, row
  // 1 30 to 50, the gap 50 to 60, and row 2 60 to 80.
  Host("<listboxEx name=\"lb\" pos=\"0,0\" size=\"200px,200px\" itemHeight=\"20\" interval=\"10px\">"
       "<items><item text=\"a\"/><item text=\"b\"/><item text=\"c\"/></items></listboxEx>");
  auto* lb = host_->FindChildByName2<SListBoxEx>(L"lb");
  std::vector<int> changes;
  lb->SubscribeEvent(ui::kEvtLBSelChanged, [&](ui::EventArgs& e) {
    changes.push_back(static_cast<ui::EventLBSelChanged&>(e).newSel);
    return true;
  });
  Click({20, 30 + 5});  // second row starts at 30
  EXPECT_EQ(lb->GetCurSel(), 1);
  Click({20, 25});  // the gap after the first row
  EXPECT_EQ(lb->GetCurSel(), 1);
  Click({20, 60 + 5});
  // The click in the gap raises no event, so only the two real changes, to rows 1 and 2, are
  // recorded.
  EXPECT_EQ(changes, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tw::ui
