// The failed-files dialog on the offscreen backend: its faces in English and
// Chinese at two scales, long and odd names, a list of thousands, its
// buttons and keys, and the call the program makes.
#include "app/shell/loading/SDlgFaildFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/ui/UiBridge.h"
#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/shell/loading/FailedFiles.h"
#include "app/ui/dialogs/SupportContact.h"
#include "app/ui/windows/SMgrTooltip.h"
#include "app/ui/windows/STooltipCmn.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/paint/Scale.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/win/Messages.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "app/shell/classes/ShellClasses.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::core;
using namespace tw::shell;
using namespace tw::ui;

namespace {

using tw::ui::SItemPanel;
using tw::ui::SMCListViewEx;
using tw::ui::Rect;
using tw::ui::SHostDialog;
using tw::ui::SWindow;

using tw::ui::test::kBlue;
using tw::ui::test::kWhite;
using HookGuard = tw::ui::test::ModalHookGuard;
// The result Run gives when the injected input left the dialog open. Tests that expect the dialog
// to stay compare against it.
constexpr int kNotEnded = -7;

// Records how it ended, so a hook knows whether its input ended the run.
class Dialog : public SDlgFaildFiles {
 public:
  using SDlgFaildFiles::SDlgFaildFiles;
  // Only the first code is kept, so a second EndDialog in the same run leaves the recorded code as
  // it was. The call still goes on to the base, so the modal run ends as it normally would.
  void EndDialog(int code) override {
    if (!endedWith) endedWith = code;
    SDlgFaildFiles::EndDialog(code);
  }
  std::optional<int> endedWith;
};

// Finds the file-name child inside the panel the list gives for a row. Gives nullptr when the list
// has no panel for that row or the panel lacks that child, so callers can test before use.
SWindow* Cell(SMCListViewEx& list, int row) {
  SItemPanel* panel = list.GetItemPanel(row);
  return panel ? panel->FindChildByName(L"itemFileName") : nullptr;
}

// A missing cell yields a marker text instead of a crash, so a failed comparison prints a readable
// value.
std::wstring CellText(SMCListViewEx& list, int row) {
  SWindow* name = Cell(list, row);
  return name ? name->GetWindowText() : L"<none>";
}

// One face to draw. scale is the percentage given to the app and to ScaleByDpi (100 or 150 here);
// english picks the translated texts over the Chinese source texts.
struct FaceCase {
  int scale;
  bool english;
};

class FailedFilesFaces : public ::testing::TestWithParam<FaceCase> {};

// Every check runs inside the modal hook while the dialog is on show, and the hook then ends the
// run with OK.
TEST_P(FailedFilesFaces, ShowTitleCountListAndButtonsAndCutLongNames) {
  const FaceCase& c = GetParam();
  auto app = shelltest::MakeProgramApp(c.english, c.scale, RegisterShellClasses);
  // Thirty wide CJK characters, a long folder and 120 'x' make a name wider than the list's cell
  // at either scale, which the width check below relies on.
  const std::wstring longName =
      L"/home/user/" + std::wstring(30, L'很') + L"/a very long folder name that goes on and on/" +
      std::wstring(120, L'x') + L".unknown";
  // These names hold printf specifiers, markup and an entity, an emoji with right-to-left text,
  // and a newline and a tab. Each must reach its cell and its tooltip exactly as given, neither
  // formatted, parsed nor stripped.
  const std::vector<std::wstring> names = {L"report.xyz", longName, L"100% done %s %d.bin", L"<b>&amp; \"q\"</b>.txt",
                                           L"emoji \U0001F600 ديوان.dat", L"line\nbreak\ttab.bad"};
  // The empty message lets the dialog write its own count of skipped files. Title and buttons pass
  // through Tr, so the English faces get translations and the Chinese faces keep the source texts.
  Dialog dlg(names, L"", app->Tr(L"提示"), app->Tr(L"确认"), app->Tr(L"联系客服"));
  bool checked = false;
  // The hook gets the dialog once DoModal shows it. A returned code ends the run with that code,
  // and DoModal returns it.
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    EXPECT_EQ(&d, &dlg);
    EXPECT_EQ(dlg.GetScale(), c.scale);
    auto* list = dlg.FindChildByName2<SMCListViewEx>(L"lvFiles");
    SWindow* title = dlg.FindChildByName(L"title_name");
    SWindow* msg = dlg.FindChildByName(L"txtMsg");
    SWindow* ok = dlg.FindChildByName(L"btn_ok");
    SWindow* no = dlg.FindChildByName(L"btn_no");
    SWindow* close = dlg.FindChildByName(L"btn_close");
    // Ending with close here keeps `checked` false, so the test still fails after the run even
    // though the hook returned early.
    if (!list || !title || !msg || !ok || !no || !close) {
      ADD_FAILURE() << "an element is missing";
      return kDlgEndClose;
    }
    EXPECT_EQ(title->GetWindowText(), c.english ? L"Tip" : L"提示");
    EXPECT_EQ(dlg.GetTitle(), title->GetWindowText());
    // The count in the message is the six names above.
    EXPECT_EQ(msg->GetWindowText(), c.english ? L"6 unrecognised or already listed files were skipped!"
                                              : L"已为您过滤6个无法识别或已经存在的文件！");
    EXPECT_EQ(ok->GetWindowText(), c.english ? L"Confirm" : L"确认");
    EXPECT_EQ(no->GetWindowText(), c.english ? L"Contact support" : L"联系客服");
    if (!list->GetHeader()) {
      ADD_FAILURE() << "no header";
      return kDlgEndClose;
    }
    EXPECT_EQ(list->GetHeader()->GetName(), L"lvFilesHeader");
    EXPECT_EQ(list->GetHeader()->GetItem(0).text, c.english ? L"File name" : L"失败文件名称");
    // One row per name, in order, each whole and unchanged in its tooltip.
    EXPECT_EQ(dlg.Adapter()->GetCount(), 6);
    for (int row = 0; row < 6; ++row) {
      EXPECT_EQ(CellText(*list, row), names[row]) << row;
      SWindow* cell = Cell(*list, row);
      EXPECT_EQ(cell ? cell->GetToolTipText() : L"", names[row]) << row;
      // Each row is 36 units tall, scaled by the face's scale.
      EXPECT_EQ(list->GetItemRect(row).Height(), tw::ui::ScaleByDpi(36, c.scale)) << row;
    }
    // The long name is wider than its cell, the cell stays inside the row.
    SWindow* longCell = Cell(*list, 1);
    if (!longCell) {
      ADD_FAILURE() << "no row panel";
      return kDlgEndClose;
    }
    // This proves the cut is needed: the name's measured width in the cell's font at this scale
    // exceeds the cell's width.
    EXPECT_GT(tw::ui::Canvas::MeasureText(longName, longCell->GetFont(), c.scale, false).cx,
              longCell->GetWindowRect().Width());
    // The cell ends at or before the right edge of the rows area, so the cut name is not drawn
    // past the rows.
    EXPECT_LE(longCell->GetWindowRect().right, list->GetRowsArea().right);
    // It is cut in its middle: the line's end, where a cause follows a name, shows.
    EXPECT_TRUE(longCell->GetTextFormat().ellipsis && longCell->GetTextFormat().ellipsisInMiddle);

    // The file name carries scale and language, e.g. failed_files_150_zh.png. A null result leaves
    // no pixels to count, so the run ends there.
    const auto* s = twtest::Snapshot(dlg, "failed_files_" + std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png"));
    if (!s) {
      ADD_FAILURE() << "no snapshot";
      return kDlgEndClose;
    }
    // These are minimum pixel counts inside each element's rectangle, so each part is actually
    // drawn in its colour and not merely laid out.
    EXPECT_GT(twtest::CountColor(*s, dlg.FindChildByName(L"caption_bar")->GetWindowRect(), kBlue), 1000);
    EXPECT_GT(twtest::CountInk(*s, title->GetWindowRect(), kBlue), 20);
    EXPECT_GT(twtest::CountColor(*s, ok->GetWindowRect(), kBlue), 100);
    EXPECT_GT(twtest::CountInk(*s, no->GetWindowRect(), kWhite), 50);
    EXPECT_GT(twtest::CountInk(*s, msg->GetWindowRect(), kWhite), 50);
    for (int row = 0; row < 6; ++row) EXPECT_GT(twtest::CountInk(*s, Cell(*list, row)->GetWindowRect(), kWhite), 10) << row;
    // The cut name leaves the row's right padding blank: it ends in an
    // ellipsis instead of running on.
    Rect pad = list->GetItemRect(1);
    // The strip runs from one pixel right of the cut cell to one pixel before the row's end,
    // clipped to the rows area. Any white ink there would be name text that ran past its cell.
    pad.left = longCell->GetWindowRect().right + 1;
    pad.right = std::min(pad.right, list->GetRowsArea().right) - 1;
    EXPECT_EQ(twtest::CountInk(*s, pad, kWhite), 0);
    // Everything lies inside the window.
    for (SWindow* e : {static_cast<SWindow*>(list), title, msg, ok, no, close}) {
      Rect r = e->GetWindowRect();
      EXPECT_GE(r.left, 0);
      EXPECT_LE(r.right, dlg.GetSize().cx) << tw::WideToUtf8Lossy(e->GetName());
      EXPECT_LE(r.bottom, dlg.GetSize().cy) << tw::WideToUtf8Lossy(e->GetName());
    }
    // The contact button lies wholly to the left of the confirm button.
    EXPECT_LT(no->GetWindowRect().right, ok->GetWindowRect().left);
    checked = true;
    return kDlgEndOk;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), kDlgEndOk);
  EXPECT_TRUE(checked);
  // Any error the app collected while building or drawing the dialog fails the face, and all of
  // them are printed.
  std::wstring errors;
  for (const auto& e : app->Errors()) errors += e.Text() + L"\n";
  EXPECT_TRUE(errors.empty()) << tw::WideToUtf8Lossy(errors);
}

// There are four faces. The name generator turns each into a test name such as 150_zh, which uses
// only characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(Faces, FailedFilesFaces,
                         ::testing::Values(FaceCase{100, true}, FaceCase{100, false}, FaceCase{150, true},
                                           FaceCase{150, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.scale) + (info.param.english ? "_en" : "_zh");
                         });

// Each test runs on an English app at 100 percent. After each one, the globals a test may set are
// reset so none reaches the next test: the modal hook, the support-contact action and the text
// translator.
class FailedFiles : public ::testing::Test {
 protected:
  void SetUp() override { app_ = shelltest::MakeProgramApp(true, 100, RegisterShellClasses); }
  void TearDown() override {
    SHostDialog::SetModalHook(nullptr);
    tw::ui::SetSupportContactAction(nullptr);
    SetTextTranslator(nullptr);
  }
  // Runs the dialog; `act` gives input once it is shown. The run ends by that
  // input or, when the input did not end it, with kNotEnded.
  int Run(Dialog& dlg, const std::function<void(Dialog&)>& act) {
    HookGuard hook([&](SHostDialog&) -> std::optional<int> {
      // The window is shown first so that act works on a visible window and its controls.
      dlg.ShowWindow(tw::SW_SHOWNORMAL);
      act(dlg);
      // If act ended the dialog, nullopt lets the run finish by itself and DoModal returns the
      // recorded code. Otherwise kNotEnded ends the run so the test does not wait in the loop.
      return dlg.endedWith ? std::nullopt : std::optional<int>(kNotEnded);
    });
    return dlg.DoModal(nullptr);
  }
  // The ASSERT returns only from this helper: a missing element fails the test and sends no click.
  static void Click(Dialog& dlg, const wchar_t* name) {
    ASSERT_NE(dlg.FindChildByName(name), nullptr);
    tw::ui::test::Click(dlg, tw::ui::test::CentreOf(dlg, name));
  }
  std::unique_ptr<tw::ui::UiApp> app_;
};

TEST_F(FailedFiles, ButtonsKeysAndCloseGiveTheirCodes) {
  struct Case {
    const char* what;
    std::function<void(Dialog&)> act;
    int code;
  };
  // Enter gives the same code as the OK button. Esc, the close button and WM_CLOSE all give
  // kDlgEndClose.
  const Case cases[] = {
      {"OK button", [](Dialog& d) { Click(d, L"btn_ok"); }, kDlgEndOk},
      {"close button", [](Dialog& d) { Click(d, L"btn_close"); }, kDlgEndClose},
      {"Enter", [](Dialog& d) { d.InjectKey(tw::ui::WM_KEYDOWN, tw::ui::VK_RETURN); }, kDlgEndOk},
      {"Esc", [](Dialog& d) { d.InjectKey(tw::ui::WM_KEYDOWN, tw::ui::VK_ESCAPE); }, kDlgEndClose},
      {"WM_CLOSE", [](Dialog& d) { d.SendMessage(tw::WM_CLOSE); }, kDlgEndClose},
  };
  // Each case builds its own dialog and runs it once.
  for (const Case& c : cases) {
    Dialog dlg({L"a.bad"}, L"", L"Tip", L"Confirm", L"Contact support");
    EXPECT_EQ(Run(dlg, c.act), c.code) << c.what;
  }
}

TEST_F(FailedFiles, ContactButtonRunsItsActionAndTheDialogStays) {
  Dialog dlg({L"a.bad", L"b.bad"}, L"", L"Tip", L"Confirm", L"Contact support");
  int contacted = 0;
  dlg.SetContactAction([&] { ++contacted; });
  // The contact button calls the action once and leaves the dialog open, so only the kNotEnded
  // fallback ends the run.
  EXPECT_EQ(Run(dlg, [](Dialog& d) { Click(d, L"btn_no"); }), kNotEnded);
  EXPECT_EQ(contacted, 1);
  // Without an action the button does nothing and still keeps the dialog.
  Dialog bare({L"a.bad"}, L"", L"Tip", L"Confirm", L"Contact support");
  EXPECT_EQ(Run(bare, [](Dialog& d) { Click(d, L"btn_no"); }), kNotEnded);
}

TEST_F(FailedFiles, CallersTextsReplaceTheCountAndTheButtons) {
  // A non-empty message replaces the count text, and the title and both buttons show the texts
  // given.
  Dialog dlg({L"a.bad"}, L"Paths too long", L"Notice", L"Fine", L"Help me");
  Run(dlg, [](Dialog& d) {
    EXPECT_EQ(d.FindChildByName(L"txtMsg")->GetWindowText(), L"Paths too long");
    EXPECT_EQ(d.FindChildByName(L"title_name")->GetWindowText(), L"Notice");
    EXPECT_EQ(d.FindChildByName(L"btn_ok")->GetWindowText(), L"Fine");
    EXPECT_EQ(d.FindChildByName(L"btn_no")->GetWindowText(), L"Help me");
    // The input ends the run itself; Run's result is not checked here.
    d.EndDialog(kDlgEndOk);
  });
}

TEST_F(FailedFiles, OneSkippedFileIsSaidInTheSingular) {
  // One name gives the singular wording instead of the plural.
  Dialog dlg({L"song.opus"}, L"", L"Tip", L"Confirm", L"Contact support");
  Run(dlg, [](Dialog& d) {
    EXPECT_EQ(d.FindChildByName(L"txtMsg")->GetWindowText(), L"1 unrecognised or already listed file was skipped!");
    d.EndDialog(kDlgEndOk);
  });
}

TEST_F(FailedFiles, ThousandsOfNamesScrollAndRowsCannotBeDragged) {
  std::vector<std::wstring> names;
  // Five thousand distinct names, from file 0.bad to file 4999.bad.
  for (int i = 0; i < 5000; ++i) names.push_back(L"file " + std::to_wstring(i) + L".bad");
  Dialog dlg(names, L"", L"Tip", L"Confirm", L"Contact support");
  Run(dlg, [&](Dialog& d) {
    auto* list = d.FindChildByName2<SMCListViewEx>(L"lvFiles");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(d.FindChildByName(L"txtMsg")->GetWindowText(), L"5000 unrecognised or already listed files were skipped!");
    EXPECT_TRUE(list->GetScrollBar(true).shown);
    // Panels exist only for rows on screen, so their count stays near one screen's worth however
    // long the list is.
    EXPECT_LE(list->GetPanelCount(), 12);  // a screen of rows, not five thousand
    // The wheel and the End key reach the last name.
    const Rect rows = list->GetRowsArea();
    // A point inside the rows, halfway across and 10 pixels below their top.
    const tw::ui::Point inside{(rows.left + rows.right) / 2, rows.top + 10};
    // Moving there first puts the pointer over the list before the wheel event.
    d.InjectMouse(tw::ui::WM_MOUSEMOVE, inside);
    // A delta of -120 is one wheel notch towards the end of the list, in the usual wheel-delta
    // convention.
    d.InjectMouse(tw::ui::WM_MOUSEWHEEL, inside, 0, -120);
    EXPECT_GT(list->GetScrollPos(true), 0);
    // The End key acts on the focused control, so the list takes focus first.
    list->SetFocus();
    d.InjectKey(tw::ui::WM_KEYDOWN, tw::ui::VK_END);
    EXPECT_EQ(list->GetLastVisibleRow(), 4999);
    EXPECT_EQ(CellText(*list, 4999), L"file 4999.bad");
    // Jumping to the end still creates only a bounded number of panels.
    EXPECT_LE(list->GetPanelCount(), 24);

    // Pressing a row, holding and dropping it lower moves nothing.
    list->SetScrollPos(true, 0);
    const Rect r0 = list->GetItemRect(0);
    const Rect r3 = list->GetItemRect(3);
    d.InjectMouse(tw::ui::WM_LBUTTONDOWN, {r0.left + 40, r0.top + 10}, tw::ui::MK_LBUTTON);
    // Two hundred ms of offscreen time pass between press and move, so a timed hold-to-drag would
    // have started before the pointer moves.
    tw::ui::test::Offscreen(*tw::ui::UiApp::Current()).Advance(200);
    d.InjectMouse(tw::ui::WM_MOUSEMOVE, {r3.left + 40, r3.bottom - 3}, tw::ui::MK_LBUTTON);
    d.InjectMouse(tw::ui::WM_LBUTTONUP, {r3.left + 40, r3.bottom - 3});
    // The adapter's names keep their order, so the drop reordered nothing.
    EXPECT_EQ(d.Adapter()->Names(), names);
    EXPECT_EQ(CellText(*list, 0), L"file 0.bad");
    d.EndDialog(kDlgEndOk);
  });
}

TEST_F(FailedFiles, HoveringACutNameShowsItWholeInTheTooltip) {
  const std::wstring longName = L"/srv/" + std::wstring(150, L'n') + L"/end of the name.bad";
  Dialog dlg({L"short.bad", longName}, L"", L"Tip", L"Confirm", L"Contact support");
  Run(dlg, [&](Dialog& d) {
    auto* list = d.FindChildByName2<SMCListViewEx>(L"lvFiles");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(d.GetTooltipManager(), nullptr);
    // The pointer goes to the centre of the cut name's cell.
    const Rect r = Cell(*list, 1)->GetWindowRect();
    const tw::ui::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    d.InjectMouse(tw::ui::WM_MOUSEMOVE, p);
    // Two moves at the same point, then 300 ms of offscreen time, give the tooltip manager a
    // resting hover over the cell.
    d.InjectMouse(tw::ui::WM_MOUSEMOVE, p);
    tw::ui::test::Offscreen(*tw::ui::UiApp::Current()).Advance(300);
    STooltipCmn& tip = d.GetTooltipManager()->Common();
    EXPECT_TRUE(tip.IsVisible());
    // The tooltip holds the whole name, not the cut text shown in the cell.
    EXPECT_EQ(tip.GetTipText(), longName);
    d.EndDialog(kDlgEndOk);
  });
}

TEST_F(FailedFiles, TheProgramsCallShowsTranslatedTextsOverItsContactPage) {
  // ShowFailedFiles is the call the program makes. The translator turns its source texts into the
  // app's English texts.
  SetTextTranslator([app = app_.get()](const std::wstring& text) { return app->Tr(text); });
  int contacted = 0;
  // The contact command is expected to reach this global action, which counts its calls.
  tw::ui::SetSupportContactAction([&] { ++contacted; });
  std::vector<SDlgFaildFiles*> shown;
  // This hook sees each modal dialog the call opens; any dialog that is not the failed-files
  // dialog ends with close.
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    auto* dlg = dynamic_cast<SDlgFaildFiles*>(&d);
    if (!dlg) return kDlgEndClose;
    shown.push_back(dlg);
    EXPECT_EQ(dlg->Names(), (std::vector<std::wstring>{L"/x/a.bad", L"/x/b.bad"}));
    EXPECT_EQ(dlg->GetTitle(), L"Tip");
    EXPECT_EQ(dlg->FindChildByName(L"txtMsg")->GetWindowText(), L"2 unrecognised or already listed files were skipped!");
    EXPECT_EQ(dlg->FindChildByName(L"btn_ok")->GetWindowText(), L"Confirm");
    // Sends the contact command as an event from btn_no, with no click geometry involved; the
    // dialog answers by running the global support-contact action.
    tw::ui::EventArgs e(tw::ui::kEvtCmd, L"btn_no");
    e.senderName = L"btn_no";
    dlg->OnEvent(e);
    return kDlgEndOk;
  });
  ShowFailedFiles({L"/x/a.bad", L"/x/b.bad"});
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(contacted, 1);
  // An empty list opens no dialog, so the hook is not reached a second time.
  ShowFailedFiles({});
  EXPECT_EQ(shown.size(), 1u) << "an empty list shows nothing";
}

}  // namespace
