/*
 * Drives the toolkit's controls through a recording host window. Clicks, keys, wheel turns and
 * pointer moves are injected into the host. The tests then check control state, the events that
 * subscribed handlers receive, and pixels of the offscreen snapshot. The Controls fixture opens
 * the dlg_sample_controls layout and fails setup if the app recorded any error. Header and the
 * scroll view tests load small layouts from memory instead. Points are taken from element
 * rectangles after layout, so many expected numbers follow from layout sizes and the host's scale:
 * 150 % in Header turns a 100 px item into 150.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/controls/SCheckBox.h"
#include "platform/ui/controls/SComboBase.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/controls/SIconWnd.h"
#include "platform/ui/controls/SListBox.h"
#include "platform/ui/controls/SScrollView.h"
#include "platform/ui/controls/SSliderBar.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = test::MakeApp();
    host_ = std::make_unique<test::RecordingHost>(L"LAYOUT:dlg_sample_controls");
    ASSERT_NE(host_->Create(), nullptr);
    host_->ShowWindow(SW_SHOWNORMAL);
    // Errors()[0] is evaluated only when the assertion fails, that is, when the list is not empty.
    ASSERT_TRUE(app_->Errors().empty()) << Narrow(app_->Errors()[0].Text());
  }
  template <class T>
  T* Get(const wchar_t* name) {
    // EXPECT rather than ASSERT: a missing element is reported by name and null is returned to the
    // caller.
    T* t = host_->FindChildByName2<T>(name);
    EXPECT_NE(t, nullptr) << Narrow(name);
    return t;
  }
  // Each character goes in as its own WM_CHAR, so the edit's per-character rules and change
  // notices apply as for typing.
  void Type(const std::wstring& text) {
    for (wchar_t c : text) host_->InjectKey(WM_CHAR, c);
  }
  std::unique_ptr<UiApp> app_;
  std::unique_ptr<test::RecordingHost> host_;
};

// An icon is drawn from the picture made for its size on screen, never
// stretched up from a smaller one (a 16 px icon at 150 % takes the 24 px one).
TEST(IconElement, TakesThePictureForItsScaledSize) {
  auto app = test::MakeApp();
  const struct {
    int scale, window, picture;
  } cases[] = {{100, 16, 16}, {150, 24, 24}, {200, 32, 32}, {300, 48, 48}};
  // Each case has a scale, the icon's laid-out size (16 px times the scale), and the picture width
  // expected at that size.
  for (const auto& c : cases) {
    SHostWnd host(L"icon");
    ASSERT_TRUE(host.CreateFromLayoutText("<SOUI size=\"100,100\"><root><icon name=\"i\" src=\"ICON_LOGO:16\"/></root></SOUI>",
                                          c.scale));
    auto* icon = host.FindChildByName2<SIconWnd>(L"i");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetWindowRect().Width(), c.window) << c.scale;
    ASSERT_TRUE(icon->GetIcon());
    EXPECT_EQ(icon->GetIcon()->Width(), c.picture) << c.scale;
    // A later scale change picks again.
    host.SetScale(100);
    EXPECT_EQ(icon->GetIcon()->Width(), 16) << c.scale;
  }
}

TEST_F(Controls, CheckFlipsAndRadiosSetOneOfAGroup) {
  auto sample = std::make_unique<test::RecordingHost>(L"LAYOUT:dlg_sample");
  ASSERT_NE(sample->Create(), nullptr);
  auto* check = sample->FindChildByName2<SCheckBox>(L"chk_sample");
  ASSERT_TRUE(check->IsChecked());
  int commands = 0;
  // The comma expression counts the command and still returns true.
  check->SubscribeEvent(kEvtCmd, [&](EventArgs&) { return ++commands, true; });
  test::Click(*sample, test::CentreOf(*sample, L"chk_sample"));
  EXPECT_FALSE(check->IsChecked());
  EXPECT_EQ(commands, 1);
  SWindow* page = sample->FindChildByName(L"page_sub");
  // r2 is added at run time to page_sub. It joins the same group as rdo_sample, as the checks
  // below show.
  page->CreateChildren(L"<radio name=\"r2\" pos=\"200,10\" text=\"x\"/>");
  // Without a new layout r2 would have no rectangle, and CentreOf could not find it.
  sample->UpdateLayout();
  auto* r1 = sample->FindChildByName2<SRadioBox>(L"rdo_sample");
  auto* r2 = sample->FindChildByName2<SRadioBox>(L"r2");
  test::Click(*sample, test::CentreOf(*sample, L"rdo_sample"));
  EXPECT_TRUE(r1->IsChecked());
  test::Click(*sample, test::CentreOf(*sample, L"r2"));
  EXPECT_TRUE(r2->IsChecked());
  EXPECT_FALSE(r1->IsChecked());
  test::Click(*sample, test::CentreOf(*sample, L"r2"));
  EXPECT_TRUE(r2->IsChecked());  // a radio does not unset itself
}

TEST_F(Controls, ListBoxClickAndKeysRaiseSelectionChanged) {
  auto* list = Get<SListBox>(L"lst_files");
  ASSERT_EQ(list->GetCount(), 3);
  std::vector<std::pair<int, int>> changes;
  list->SubscribeEvent(kEvtLBSelChanged, [&](EventArgs& e) {
    auto& s = static_cast<EventLBSelChanged&>(e);
    changes.emplace_back(s.oldSel, s.newSel);
    return true;
  });
  Rect r = list->GetWindowRect();
  int row = list->GetItemHeight();
  // Middle of the second row: with a 20 px row this is top + 31, inside [top + 21, top + 41).
  test::Click(*host_, {r.left + 20, r.top + 1 + row + row / 2});
  EXPECT_EQ(list->GetCurSel(), 1);
  host_->InjectKey(WM_KEYDOWN, VK_DOWN);
  host_->InjectKey(WM_KEYDOWN, VK_DOWN);  // already the last: no change
  host_->InjectKey(WM_KEYDOWN, VK_HOME);
  // Each pair is (oldSel, newSel). The first click comes from no selection (-1), and the blocked
  // Down adds no pair.
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{-1, 1}, {1, 2}, {2, 0}}));
  EXPECT_TRUE(list->SetCurSel(2));  // quiet
  // Index 3 is past the last of the 3 items.
  EXPECT_FALSE(list->SetCurSel(3));
  EXPECT_EQ(changes.size(), 3u);
  EXPECT_EQ(list->GetText(2), L"c.tar");
}

class RefusingCombo : public SComboBase {
 protected:
  // The combo vetoes any move to index 2 and allows every other one.
  bool OnSelChanging(int, int newSel) override { return newSel != 2; }
};

TEST_F(Controls, ComboSelectionRaisesItsEvent) {
  auto* combo = Get<SComboBase>(L"cbx_level");
  ASSERT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetLBText(1), L"Standard");  // the layout's "标准" through the English pack
  // Row 2 carries 9 as its item data.
  EXPECT_EQ(combo->GetListBox()->GetItemData(2), 9);
  std::vector<int> sels;
  combo->SubscribeEvent(kEvtCBSelChange, [&](EventArgs& e) {
    EXPECT_STREQ(e.name, L"on_combobox_sel_change");
    sels.push_back(static_cast<EventCBSelChange&>(e).curSel);
    return true;
  });
  EXPECT_TRUE(combo->SetCurSel(1));
  EXPECT_TRUE(combo->SetCurSel(1));  // no change, no event
  // Index 5 is out of range and raises nothing.
  EXPECT_FALSE(combo->SetCurSel(5));
  EXPECT_EQ(sels, std::vector<int>{1});
  // Drop down, then pick the third row in the drop-down window.
  test::Click(*host_, test::CentreOf(*host_, L"cbx_level"));
  ASSERT_TRUE(combo->IsDropped());
  SHostWnd* drop = combo->GetDropDownWnd();
  EXPECT_TRUE(drop->IsVisible());
  Rect cb = combo->GetWindowRect();
  // The drop-down opens right under the combo: the host's top plus the combo's bottom in host
  // coordinates.
  EXPECT_EQ(drop->GetWindowRect().top, host_->GetWindowRect().top + cb.bottom);
  int row = combo->GetListBox()->GetItemHeight();
  // The point is in the drop-down window's own coordinates: the middle of row 2.
  test::Click(*drop, {20, 1 + 2 * row + row / 2});
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(sels, (std::vector<int>{1, 2}));
  // Esc closes without a change; a click on the owner window closes too.
  test::Click(*host_, test::CentreOf(*host_, L"cbx_level"));
  ASSERT_TRUE(combo->IsDropped());
  combo->GetDropDownWnd()->InjectKey(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(combo->IsDropped());
  test::Click(*host_, test::CentreOf(*host_, L"cbx_level"));
  // The first click opened the list again, and this click on the owner window closes it.
  test::Click(*host_, test::CentreOf(*host_, L"lst_files"));
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(Get<SListBox>(L"lst_files")->GetCurSel(), -1);  // the closing click went nowhere
}

TEST_F(Controls, ComboMayRefuseAChange) {
  SWindow* root = host_->GetRoot();
  // InsertChild takes ownership and returns the raw pointer of the inserted element.
  auto* combo = static_cast<RefusingCombo*>(root->InsertChild(std::make_unique<RefusingCombo>()));
  for (auto t : {L"a", L"b", L"c"}) combo->AddString(t);
  EXPECT_TRUE(combo->SetCurSel(1));
  // SetCurSel reports false for the vetoed index, and the selection stays at 1.
  EXPECT_FALSE(combo->SetCurSel(2));
  EXPECT_EQ(combo->GetCurSel(), 1);
}

TEST_F(Controls, EditTakesTypedTextWithItsRules) {
  auto* name = Get<SEdit>(L"edit_name");
  EXPECT_EQ(name->GetCueText(), L"Enter a name");  // the layout's cue text, translated
  int changes = 0, focused = 0;
  name->SubscribeEvent(kEvtRENotify, [&](EventArgs& e) {
    const int code = static_cast<EventRENotify&>(e).code;
    EXPECT_TRUE(code == EventRENotify::kEnChange || code == EventRENotify::kEnSetFocus ||
                code == EventRENotify::kEnKillFocus);
    // Changes and focus gains are counted apart, and focus losses only pass the code check.
    if (code != EventRENotify::kEnKillFocus) (code == EventRENotify::kEnChange ? changes : focused) += 1;
    return true;
  });
  test::Click(*host_, test::CentreOf(*host_, L"edit_name"));
  EXPECT_TRUE(name->IsFocused());
  EXPECT_EQ(focused, 1);
  Type(L"hello world, too long");
  EXPECT_EQ(name->GetWindowText(), L"hello worl");  // maxBuf 10
  // One change per accepted character. The ten characters past maxBuf are dropped without a
  // notice.
  EXPECT_EQ(changes, 10);
  host_->InjectKey(WM_KEYDOWN, VK_BACK);
  host_->InjectKey(WM_KEYDOWN, VK_HOME);
  host_->InjectKey(WM_KEYDOWN, VK_DELETE);
  // Backspace drops the final "l" ("hello wor"), then Home and Delete drop the "h".
  EXPECT_EQ(name->GetWindowText(), L"ello wor");
  // Select all, copy, and paste at the end of the number field: digits only.
  host_->InjectKey(WM_KEYDOWN, 'A', MK_CONTROL);
  host_->InjectKey(WM_KEYDOWN, 'C', MK_CONTROL);
  EXPECT_EQ(app_->WindowSystem().GetClipboardText(), L"ello wor");
  app_->WindowSystem().SetClipboardText(L"12a34");
  auto* number = Get<SEdit>(L"edit_number");
  test::Click(*host_, test::CentreOf(*host_, L"edit_number"));
  // Clicking another edit takes the focus away from the name field.
  EXPECT_FALSE(name->IsFocused());
  host_->InjectKey(WM_KEYDOWN, 'V', MK_CONTROL);
  Type(L"5x6");
  // The pasted "12a34" keeps 1, 2, 3, 4, and typing "5x6" adds 5 and 6.
  EXPECT_EQ(number->GetWindowText(), L"123456");
  // A password shows dots and never goes to the clipboard.
  auto* password = Get<SEdit>(L"edit_password");
  test::Click(*host_, test::CentreOf(*host_, L"edit_password"));
  Type(L"secret");
  // Six characters show as six U+25CF dots.
  EXPECT_EQ(password->GetShownText(), std::wstring(6, L'\u25CF'));
  host_->InjectKey(WM_KEYDOWN, 'A', MK_CONTROL);
  host_->InjectKey(WM_KEYDOWN, 'C', MK_CONTROL);
  // The clipboard still holds the text set before, so copying from the password changed nothing.
  EXPECT_EQ(app_->WindowSystem().GetClipboardText(), L"12a34");
  // Selection by keys, replaced by typing.
  host_->InjectKey(WM_KEYDOWN, VK_END);
  host_->InjectKey(WM_KEYDOWN, VK_LEFT, MK_SHIFT);
  host_->InjectKey(WM_KEYDOWN, VK_LEFT, MK_SHIFT);
  Type(L"!");
  // End, then two Shift+Left select "et", and the typed "!" replaces them.
  EXPECT_EQ(password->GetWindowText(), L"secr!");
}

// Each way the focus leaves an edit tells it once, as the edit's notice.
TEST_F(Controls, AnEditTellsWhenItLosesTheFocus) {
  auto* name = Get<SEdit>(L"edit_name");
  auto* number = Get<SEdit>(L"edit_number");
  std::vector<int> codes;
  name->SubscribeEvent(kEvtRENotify, [&](EventArgs& e) {
    codes.push_back(static_cast<EventRENotify&>(e).code);
    return true;
  });
  const struct {
    const char* way;
    std::function<void()> leave;
    // The element expected to hold the focus afterwards. Null means none.
    SEdit* focusAfter;
  } cases[] = {
      {"a click on another edit", [&] { test::Click(*host_, test::CentreOf(*host_, L"edit_number")); }, number},
      {"a click on an element that takes no focus", [&] { test::Click(*host_, test::CentreOf(*host_, L"slider_quality")); },
       nullptr},
      {"Tab", [&] { host_->InjectKey(WM_KEYDOWN, VK_TAB); }, number},
      {"the window made inactive", [&] { host_->OnNativeFocusChanged(false); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    // Each case starts with the focus put back on the name field.
    test::Click(*host_, test::CentreOf(*host_, L"edit_name"));
    ASSERT_TRUE(name->IsFocused());
    codes.clear();
    c.leave();
    // Exactly one notice, and it is a kill-focus: no duplicate, no set-focus.
    EXPECT_EQ(codes, std::vector<int>{EventRENotify::kEnKillFocus});
    EXPECT_FALSE(name->IsFocused());
    EXPECT_EQ(host_->GetFocusElement(), c.focusAfter);
  }
  // Active again: the edit that had the focus has it back.
  codes.clear();
  // The window turns active again after the last case made it inactive.
  host_->OnNativeFocusChanged(true);
  EXPECT_TRUE(name->IsFocused());
  EXPECT_EQ(codes, std::vector<int>{EventRENotify::kEnSetFocus});
  // Shift+Tab goes back; from the last stop Tab goes round to the first.
  host_->InjectKey(WM_KEYDOWN, VK_TAB, MK_SHIFT);
  EXPECT_NE(host_->GetFocusElement(), name);
  host_->InjectKey(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(host_->GetFocusElement(), name);
}

TEST_F(Controls, SliderFollowsThePointer) {
  auto* slider = Get<SSliderBar>(L"slider_quality");
  std::vector<int> positions;
  slider->SubscribeEvent(kEvtSliderPos, [&](EventArgs& e) {
    positions.push_back(static_cast<EventSliderPos&>(e).pos);
    return true;
  });
  Rect r = slider->GetWindowRect();
  int mid = (r.top + r.bottom) / 2;
  // The thumb's centre travels half a thumb (7 px) inside either end.
  const int travel = r.Width() - 14;
  // A press at the left edge puts the value at the range's start, 0.
  host_->InjectMouse(WM_LBUTTONDOWN, {r.left, mid}, MK_LBUTTON);
  // A quarter of the travel from the centre's first position gives 25 of the 0..100 range.
  host_->InjectMouse(WM_MOUSEMOVE, {r.left + 7 + travel / 4, mid}, MK_LBUTTON);
  // Past the right edge the value is held at the maximum.
  host_->InjectMouse(WM_MOUSEMOVE, {r.right + 50, mid}, MK_LBUTTON);  // held at the end
  host_->InjectMouse(WM_LBUTTONUP, {r.right + 50, mid});
  // Each move raises one event, and the button release adds none.
  EXPECT_EQ(positions, (std::vector<int>{0, 25, 100}));
  EXPECT_EQ(slider->GetValue(), 100);
}

// At either end of its range the thumb is drawn whole inside the slider.
TEST_F(Controls, SliderThumbStaysWholeAtBothEnds) {
  auto* slider = Get<SSliderBar>(L"slider_quality");
  auto* native = dynamic_cast<OffscreenWindow*>(host_->NativeWindow());
  const Rect r = slider->GetWindowRect();
  const int mid = (r.top + r.bottom) / 2;
  for (int value : {slider->GetMin(), slider->GetMax()}) {
    slider->SetValue(value);
    const OffscreenSurface* s = native->Snapshot();
    ASSERT_NE(s, nullptr);
    // The thumb's blue ring, found along the middle row of the slider.
    int first = -1, last = -1;
    for (int x = r.left; x < r.right; ++x) {
      const Color c = s->Pixel(x, mid);
      // A pixel counts as the thumb's blue ring when blue is above 200 and red below 60.
      if (c.b > 200 && c.r < 60) {
        if (first < 0) first = x;
        last = x;
      }
    }
    ASSERT_GE(first, 0) << value;
    if (value == slider->GetMin()) {
      EXPECT_GE(first, r.left) << value;
      EXPECT_GE(last - first + 1, 12) << value;  // the whole 14 px ring, less antialiasing
    } else {
      EXPECT_LE(last, r.right - 1) << value;
      // The ring's first blue pixel lies at least 12 px left of the right edge, so the ring is not
      // cut off there.
      EXPECT_GE(r.right - first, 12) << value;
    }
  }
}

TEST_F(Controls, ControlsPaint) {
  Get<SComboBase>(L"cbx_level")->SetCurSel(1);
  Get<SEdit>(L"edit_number")->SetWindowText(L"42");
  auto* native = dynamic_cast<OffscreenWindow*>(host_->NativeWindow());
  const OffscreenSurface* s = native->Snapshot();
  ASSERT_NE(s, nullptr);
  // A PNG of the snapshot is written only when the environment names a folder.
  if (const char* dir = std::getenv("TW_UI_SNAPSHOT_DIR")) s->WritePng(std::string(dir) + "/controls.png");
  // The slider's thumb is blue-ringed at the middle; the border of an edit is grey.
  Rect edit = host_->FindChildByName(L"edit_name")->GetWindowRect();
  Color border = s->Pixel(edit.left, edit.top + 5);
  // 0xD0 is the red channel of the edit's grey border, 5 px below its top-left corner.
  EXPECT_EQ(border.r, 0xD0);
}

}  // namespace
}  // namespace tw::ui

namespace tw::ui {
namespace {

class Header : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = test::MakeApp();
    // Three items 100, 80 and 60 wide, the second with a sort flag. Items may be dragged to swap.
    app_->Resources().AddMemory(L"LAYOUT", L"header",
                                "<SOUI size=\"400,100\"><root>"
                                "<header name=\"hdr\" pos=\"0,0,-0,30\" itemSwapEnable=\"1\"><items>"
                                "<item width=\"100\">名称</item><item width=\"80\" sortFlag=\"1\">大小</item>"
                                "<item width=\"60\">状态</item></items></header></root></SOUI>");
    host_ = std::make_unique<test::RecordingHost>(L"header");
    // The host is created at scale 150, so every layout size below is 1.5 times its value in the
    // layout.
    ASSERT_NE(host_->Create(nullptr, 150), nullptr);
    header_ = host_->FindChildByName2<SHeaderCtrl>(L"hdr");
    ASSERT_NE(header_, nullptr);
  }
  std::unique_ptr<UiApp> app_;
  std::unique_ptr<test::RecordingHost> host_;
  SHeaderCtrl* header_ = nullptr;
};

TEST_F(Header, ItemsScaleAndClicksRaiseTheirEvent) {
  ASSERT_EQ(header_->GetItemCount(), 3);
  EXPECT_EQ(header_->GetItemWidth(0), 150);
  // 150 + 120 + 90 = 360. Item 1 runs from 150 to 270 and is 30 × 1.5 = 45 high.
  EXPECT_EQ(header_->GetTotalWidth(), 360);
  EXPECT_EQ(header_->GetItemRect(1), (Rect{150, 0, 270, 45}));
  std::vector<int> clicks;
  header_->SubscribeEvent(kEvtHeaderClick, [&](EventArgs& e) {
    clicks.push_back(static_cast<EventHeaderClick&>(e).item);
    return true;
  });
  // x = 200 lies inside item 1's range [150, 270).
  test::Click(*host_, {200, 20});
  EXPECT_EQ(clicks, std::vector<int>{1});
}

// A text too long for its column is the header's tooltip once the pointer
// comes; a text that fits is not.
TEST_F(Header, ATextCutByItsColumnIsTheTooltip) {
  // The leading spaces are not part of the tooltip's text.
  header_->SetItemText(2, L"  A status column title longer than its column");
  host_->InjectMouse(WM_MOUSEMOVE, {200, 20});
  EXPECT_EQ(header_->GetToolTipText(), L"A status column title longer than its column");
  // y = 80 is below the 45 px header, so the pointer leaves it and the next move comes in anew.
  host_->InjectMouse(WM_MOUSEMOVE, {200, 80});
  header_->SetItemText(2, L"OK");
  host_->InjectMouse(WM_MOUSEMOVE, {200, 20});
  EXPECT_EQ(header_->GetToolTipText(), L"");
}

TEST_F(Header, DraggingAnEdgeResizesAndDraggingAnItemSwaps) {
  std::vector<int> widths;
  header_->SubscribeEvent(kEvtHeaderItemChanging, [&](EventArgs& e) {
    widths.push_back(static_cast<EventHeaderItemChanging&>(e).width);
    return true;
  });
  // x = 150 is where the first item ends at 150 %.
  host_->InjectMouse(WM_LBUTTONDOWN, {150, 20}, MK_LBUTTON);  // the first item's right edge
  host_->InjectMouse(WM_MOUSEMOVE, {170, 20}, MK_LBUTTON);
  host_->InjectMouse(WM_MOUSEMOVE, {180, 20}, MK_LBUTTON);
  host_->InjectMouse(WM_LBUTTONUP, {180, 20});
  // Item 0 starts at 0, so each width it reports equals the pointer's x.
  EXPECT_EQ(widths, (std::vector<int>{170, 180}));
  EXPECT_EQ(header_->GetItemWidth(0), 180);
  std::vector<std::pair<int, int>> swaps;
  header_->SubscribeEvent(kEvtHeaderItemSwap, [&](EventArgs& e) {
    auto& s = static_cast<EventHeaderItemSwap&>(e);
    swaps.emplace_back(s.oldIndex, s.newIndex);
    return true;
  });
  // The first item's text as the language pack shows it.
  const std::wstring first = header_->GetItem(0).text;
  host_->InjectMouse(WM_LBUTTONDOWN, {60, 20}, MK_LBUTTON);
  // After the resize the items end at 180, 300 and 390, so x = 330 lies inside item 2.
  host_->InjectMouse(WM_MOUSEMOVE, {330, 20}, MK_LBUTTON);
  host_->InjectMouse(WM_LBUTTONUP, {330, 20});
  EXPECT_EQ(swaps, (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_EQ(header_->GetItem(2).text, first);
  EXPECT_FALSE(first.empty());
  // originalIndex keeps the layout position, so item 0 now holds what was item 1.
  EXPECT_EQ(header_->GetItem(2).originalIndex, 0);
  EXPECT_EQ(header_->GetItem(0).originalIndex, 1);
}

}  // namespace
}  // namespace tw::ui

namespace tw::ui {
namespace {

TEST(ScrollView, WheelMovesTheViewWithinItsBounds) {
  auto app = test::MakeApp();
  app->Resources().AddMemory(L"LAYOUT", L"scroll",
                             "<SOUI size=\"200,100\"><root>"
                             "<scrollview name=\"sv\" pos=\"0,0,-0,-0\" viewSize=\"-1,300\">"
                             "<window name=\"top\" pos=\"0,0,-0,@20\"/><window name=\"low\" pos=\"0,280,-0,@20\"/>"
                             "</scrollview></root></SOUI>");
  test::RecordingHost host(L"scroll");
  ASSERT_NE(host.Create(), nullptr);
  auto* sv = host.FindChildByName2<SScrollView>(L"sv");
  ASSERT_NE(sv, nullptr);
  EXPECT_EQ(host.FindChildByName(L"low")->GetWindowRect().top, 280);
  // One notch (-120) scrolls the view 40 px down.
  host.InjectMouse(WM_MOUSEWHEEL, {50, 50}, 0, -120);
  EXPECT_EQ(sv->GetScrollPos(), 40);
  EXPECT_EQ(host.FindChildByName(L"top")->GetWindowRect().top, -40);
  for (int i = 0; i < 10; ++i) host.InjectMouse(WM_MOUSEWHEEL, {50, 50}, 0, -120);
  EXPECT_EQ(sv->GetScrollPos(), 200);  // view 300 less client 100
  // The view is scrolled to 200, so the child laid out at 280 now starts at 280 - 200 = 80.
  EXPECT_EQ(host.FindChildByName(L"low")->GetWindowRect().top, 80);
  // A negative position is clamped to 0.
  sv->SetScrollPos(-5);
  EXPECT_EQ(sv->GetScrollPos(), 0);
}

// The wheel over anything inside the view scrolls it: it passes up from the
// element under the pointer (a label, a slider, a disabled button) to the
// first one that takes it.
TEST(ScrollView, TheWheelOverAChildScrollsTheView) {
  auto app = test::MakeApp();
  app->Resources().AddMemory(L"LAYOUT", L"nested",
                             "<SOUI size=\"200,100\"><root>"
                             "<scrollview name=\"sv\" pos=\"0,0,-0,-0\" viewSize=\"-1,300\">"
                             "<window pos=\"0,0,-0,@60\" layout=\"vbox\">"
                             "<text name=\"label\" size=\"-2,20\" text=\"Mode\"/>"
                             "<sliderbar name=\"slider\" size=\"-2,20\" min=\"0\" max=\"90\" value=\"10\"/>"
                             "<window size=\"-2,20\" enable=\"0\"><button name=\"off\" pos=\"0,0,-0,-0\" text=\"Off\"/></window>"
                             "</window></scrollview></root></SOUI>");
  test::RecordingHost host(L"nested");
  ASSERT_NE(host.Create(), nullptr);
  auto* sv = host.FindChildByName2<SScrollView>(L"sv");
  ASSERT_NE(sv, nullptr);
  for (const wchar_t* name : {L"label", L"slider", L"off"}) {
    // The trace shows the element's first letter.
    SCOPED_TRACE(static_cast<char>(name[0]));
    // Each element starts from the top, so each turn must give 40 again.
    sv->SetScrollPos(0);
    const Rect r = host.FindChildByName(name)->GetWindowRect();
    host.InjectMouse(WM_MOUSEWHEEL, {r.left + 5, r.top + 5}, 0, -120);
    EXPECT_EQ(sv->GetScrollPos(), 40);
  }
}

// A view that fits its children: as tall as the client while they fit
// (a weighted child takes the rest), as tall as they need once they do not,
// so that the wheel brings the last one whole into view.
TEST(ScrollView, AViewThatFitsItsChildrenScrollsOnlyWhenTheyNeedMore) {
  auto app = test::MakeApp();
  app->Resources().AddMemory(L"LAYOUT", L"fit",
                             "<SOUI size=\"200,100\"><root>"
                             "<scrollview name=\"sv\" pos=\"0,0,-0,-0\" fitChildren=\"1\" layout=\"vbox\" "
                             "interval=\"10\" padding=\"0,5,0,5\">"
                             "<window name=\"a\" size=\"-2,30\"/><window name=\"gap\" size=\"-2,0\" weight=\"1\"/>"
                             "<window name=\"b\" size=\"-2,30\"/></scrollview></root></SOUI>");
  test::RecordingHost host(L"fit");
  ASSERT_NE(host.Create(), nullptr);
  auto* sv = host.FindChildByName2<SScrollView>(L"sv");
  ASSERT_NE(sv, nullptr);
  // The children fit: 30 + 10 + 10 + 10 + 30. The weighted gap takes 10, which fills the 100 px
  // client less 5 px of padding at each end.
  EXPECT_EQ(sv->GetViewSize().cy, 90);
  EXPECT_EQ(host.FindChildByName(L"b")->GetWindowRect().bottom, 95);
  host.InjectMouse(WM_MOUSEWHEEL, {50, 50}, 0, -120);
  // A view no taller than the client does not scroll.
  EXPECT_EQ(sv->GetScrollPos(), 0);

  SWindow* a = host.FindChildByName(L"a");
  a->SetAttribute(L"size", L"-2,80");
  // The new size takes effect only after the layout runs again.
  host.UpdateLayout();
  EXPECT_EQ(sv->GetViewSize().cy, 130);  // 80 + 10 + 0 + 10 + 30
  for (int i = 0; i < 3; ++i) host.InjectMouse(WM_MOUSEWHEEL, {50, 50}, 0, -120);
  EXPECT_EQ(sv->GetScrollPos(), 40);  // view 130 less the 90 in view
  // Scrolled 40 px, b's bottom is back at 95, the same 5 px above the client's bottom as before,
  // so b is whole in view.
  EXPECT_EQ(host.FindChildByName(L"b")->GetWindowRect().bottom, 95);
}

}  // namespace
}  // namespace tw::ui
