/*
 * Tests the edit controls registered as "edit2" and "chatedit", and the accelerator parsing. The
 * Edit2 fixture places the edit beside a focusable button and a label that takes no focus. It
 * records in states_ the editing flag carried by each state event. A test can then check that
 * entering and leaving editing each raised one event, driven by Click and injected keys.
 */
#include <gtest/gtest.h>

#include "app/ui/controls/edit/Accelerator.h"
#include "app/ui/controls/edit/SChatEdit.h"
#include "app/ui/controls/edit/SCtrlEditEx.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"

using namespace tw::ui;

namespace tw::ui {
namespace {

class Edit2 : public test::ControlsFixture {
 protected:
  // attrs go into the edit2 tag only. The button and the label stay the same in every test.
  SCtrlEditEx& Make(const std::string& attrs = "") {
    Host("<edit2 name=\"ed\" pos=\"10,10\" size=\"200px,30px\" " + attrs +
         "/><button name=\"btn\" pos=\"10,100\" size=\"80px,30px\" focusable=\"1\" text=\"go\"/>"
         "<text name=\"label\" pos=\"10,200\" size=\"80px,30px\" text=\"x\"/>");
    auto* ed = host_->FindChildByName2<SCtrlEditEx>(L"ed");
    // The capture is of the fixture, so states_ collects events for the life of the test.
    ed->SubscribeEvent(ui::kEvtRichEditEditEnd, [this](ui::EventArgs& e) {
      states_.push_back(static_cast<SEvtEditStateChanged&>(e).editing);
      return true;
    });
    return *ed;
  }
  std::vector<bool> states_;
};

TEST_F(Edit2, ClickingAButtonEndsEditingAndStillClicks) {
  auto& ed = Make();
  int commands = 0;
  // Counting command events shows that the click which ends editing still reaches the button.
  host_->FindChildByName(L"btn")->SubscribeEvent(ui::kEvtCmd, [&](ui::EventArgs&) { return ++commands, true; });
  Click(ui::test::CentreOf(*host_, L"ed"));
  EXPECT_TRUE(ed.IsEditing());
  // The checked state follows editing in this control: set while editing, cleared when it ends.
  EXPECT_TRUE(ed.IsChecked());
  Click(ui::test::CentreOf(*host_, L"btn"));
  EXPECT_FALSE(ed.IsEditing());
  EXPECT_FALSE(ed.IsChecked());
  EXPECT_EQ(states_, (std::vector<bool>{true, false}));
  EXPECT_EQ(commands, 1);
}

TEST_F(Edit2, ClickOnAnythingOutsideEndsEditing) {
  auto& ed = Make();
  Click(ui::test::CentreOf(*host_, L"ed"));
  Click(ui::test::CentreOf(*host_, L"label"));  // not focusable
  EXPECT_FALSE(ed.IsEditing());
  // The label takes no focus, so clicking it leaves no element focused at all.
  EXPECT_EQ(host_->GetFocusElement(), nullptr);
}

TEST_F(Edit2, AcceleratorEndsEditing) {
  auto& ed = Make("accel=\"ctrl+shift+s\"");
  // Parsing ignores case: the lower-case attribute and the mixed-case text give the same value.
  EXPECT_EQ(ed.GetAccelerator(), (ParseAccelerator(L"Ctrl+Shift+S")));
  Click(ui::test::CentreOf(*host_, L"ed"));
  host_->InjectKey(ui::WM_KEYDOWN, 'S', ui::MK_CONTROL);  // shift missing
  EXPECT_TRUE(ed.IsEditing());
  host_->InjectKey(ui::WM_KEYDOWN, 'S', ui::MK_CONTROL | ui::MK_SHIFT);
  EXPECT_FALSE(ed.IsEditing());
}

TEST_F(Edit2, FiltersOfTheEditStillApply) {
  // number drops non-digits, and maxBuf caps the text at four characters.
  auto& ed = Make("number=\"1\" maxBuf=\"4\"");
  Click(ui::test::CentreOf(*host_, L"ed"));
  for (wchar_t c : std::wstring(L"1a2b345")) host_->InjectKey(ui::WM_CHAR, c);
  // From "1a2b345" the letters are dropped and the fifth digit is refused, leaving 1, 2, 3 and 4.
  EXPECT_EQ(ed.GetWindowText(), L"1234");
}

TEST(Accelerator, ParsesModifiersAndKeys) {
  // An accelerator keeps the modifier flags in the upper 16 bits and the virtual key code in the
  // lower bits. F2 is 0x71 and Enter is 0x0D.
  EXPECT_EQ(ParseAccelerator(L"ctrl+f2"), (kAccelCtrl << 16) | 0x71u);
  EXPECT_EQ(ParseAccelerator(L"alt+enter"), (kAccelAlt << 16) | 0x0Du);
  // A modifier with no key, two keys and an overlong text each give 0.
  EXPECT_EQ(ParseAccelerator(L"ctrl+"), 0u);
  EXPECT_EQ(ParseAccelerator(L"ctrl+a+b"), 0u);
  EXPECT_EQ(ParseAccelerator(L"ctrl+" + std::wstring(96, L' ') + L"a"), 0u);  // 101 characters
  // AcceleratorOf builds the same value from a key and modifier flags, so a key event can be
  // compared with a parsed text.
  EXPECT_EQ(AcceleratorOf('A', ui::MK_CONTROL), ParseAccelerator(L"ctrl+a"));
}

using ChatEdit = test::ControlsFixture;

TEST_F(ChatEdit, KeysStayInsideAndReturnIsAnnounced) {
  // A password edit beside a button whose text decodes to "&OK". The typed keys, Return included,
  // go to the edit.
  Host("<chatedit name=\"pw\" pos=\"10,10\" size=\"200px,30px\" password=\"1\"/>"
       "<button name=\"ok\" pos=\"10,100\" size=\"80px,30px\" text=\"&amp;OK\"/>");
  auto* pw = host_->FindChildByName2<SChatEdit>(L"pw");
  int returns = 0;
  pw->SubscribeEvent(ui::kEvtChatEditKeyReturn, [&](ui::EventArgs&) { return ++returns, true; });
  Click(ui::test::CentreOf(*host_, L"pw"));
  for (wchar_t c : std::wstring(L"se")) host_->InjectKey(ui::WM_CHAR, c);
  host_->InjectKey(ui::WM_KEYDOWN, ui::VK_RETURN);
  EXPECT_EQ(pw->GetWindowText(), L"se");
  // The shown text draws each character as U+25CF, while the window text keeps the real
  // characters.
  EXPECT_EQ(pw->GetShownText(), L"\u25CF\u25CF");
  EXPECT_EQ(returns, 1);
}

}  // namespace
}  // namespace tw::ui
