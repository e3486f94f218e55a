// The settings dialog and the start-up repair, writing associations through
// the real filebind into a private HOME.
#include "app/shell/settings/SDlgFileComSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/core/settings/GlobalSetting.h"
#include "app/shell/settings/FileAssociations.h"
#include "platform/base/TextCodec.h"
#include "platform/registry/Registry.h"
#include "app/shell/classes/ShellClasses.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/app/ui/RecordingPrompt.h"
#include "tests/platform/ui/TextFitCheck.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

using namespace tw::core;
using namespace tw::shell;

namespace {

using tw::ui::SHostDialog;

// Builds on TempHome, so the registry and the desktop files filebind writes stay under the
// fixture's private root. SetUp makes a program app at scale 100 with the shell classes and points
// association runs at filebind in the build's bin folder. TearDown clears the modal hook and the
// tool folder before it drops the app, so no test passes either of them on to the next.
class SettingsDialog : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    app_ = shelltest::MakeProgramApp(true, 100, RegisterShellClasses);
    SetAssociationToolFolder(tw::Utf8ToWideLossy(twtest::BinaryDir() + "/bin"));
  }
  void TearDown() override {
    SHostDialog::SetModalHook(nullptr);
    SetAssociationToolFolder(L"");
    app_.reset();
    TempHome::TearDown();
  }
  // Runs the dialog; `act` ticks boxes and clicks; the dialog ends itself.
  std::vector<std::wstring> RunDialog(const std::function<void(SDlgFileComSet&)>& act) {
    SDlgFileComSet dialog(nullptr);
    bool acted = false;
    // The hook is called for every modal dialog on each turn of its loop. `acted` makes `act` run
    // once, and only for this dialog, never for one nested inside it.
    SHostDialog::SetModalHook([&](SHostDialog& d) -> std::optional<int> {
      if (!acted && &d == &dialog) {
        acted = true;
        act(dialog);
      }
      return std::nullopt;  // the real loop runs until filebind is done
    });
    dialog.DoModal(nullptr);
    SHostDialog::SetModalHook(nullptr);
    // If `acted` is false, the dialog ended before its hook ran. IsBusy being false shows that any
    // association run had finished by the time DoModal returned.
    EXPECT_TRUE(acted);
    EXPECT_FALSE(dialog.IsBusy());
    // Gives the argument list of the association run that OK started; the tests expect it to be
    // empty when nothing was started.
    return dialog.LastCommand();
  }
  // Sends the command event a real click would send, with the sender given by pointer, name and
  // ID. When `check` is given, the box is set first, so the handler reads the new state. A failed
  // ASSERT here returns only from Click, not from the test.
  static void Click(SDlgFileComSet& d, const wchar_t* name, std::optional<bool> check = {}) {
    tw::ui::SWindow* w = d.FindChildByName(name);
    ASSERT_NE(w, nullptr) << tw::WideToUtf8Lossy(name);
    if (check) w->SetCheck(*check);
    tw::ui::EventArgs e(tw::ui::kEvtCmd, name);
    e.sender = w;
    e.senderName = name;
    e.senderId = w->GetID();
    d.OnEvent(e);
  }
  std::unique_ptr<tw::ui::UiApp> app_;
};

// Opens a new registry handle on each call, so it reads what filebind has just written. It counts
// how many of the AssociationExtensions list are associated, which is 0 to 41 in these tests.
int AssociatedCount() {
  auto registry = OpenUserRegistry();
  CAssociationState state(*registry);
  int n = 0;
  for (const auto& e : AssociationExtensions()) n += state.IsAssociated(e) ? 1 : 0;
  return n;
}

TEST_F(SettingsDialog, AFreshHomeShowsNothingTickedAndSavingNoneStartsNothing) {
  int boxes = 0;
  const auto command = RunDialog([&](SDlgFileComSet& d) {
    for (const auto& e : AssociationExtensions()) {
      // A type's box is "chk_type" followed by the extension without its dot; for example ".zip"
      // gives "chk_typezip".
      auto* box = d.FindChildByName(L"chk_type" + e.substr(1));
      ASSERT_NE(box, nullptr);
      boxes += 1;
      EXPECT_FALSE(box->IsChecked());
    }
    // Choosing direct uncompress over preview is what leaves doubleclickfile at 0 once OK saves.
    Click(d, L"rd_direct_uncompress", true);
    Click(d, L"rd_preview_file", false);
    Click(d, L"btn_set_ok");
  });
  EXPECT_EQ(41, boxes);
  // With no box ticked and nothing associated, OK has nothing to change, so no run is started.
  EXPECT_TRUE(command.empty());
  EXPECT_EQ(0, GlobalSetting::Instance().doubleclickfile);
}

TEST_F(SettingsDialog, AllThenAllButOneThroughFilebind) {
  auto command = RunDialog([&](SDlgFileComSet& d) {
    Click(d, L"file_association_allselect", true);
    Click(d, L"btn_set_ok");
  });
  // When every type is chosen, the whole-set form is used: the verb and "*", instead of a list of
  // extensions.
  EXPECT_EQ((std::vector<std::wstring>{L"onFileRelation", L"*"}), command);
  EXPECT_EQ(41, AssociatedCount());
  // A full run also writes the program's desktop entry under the private data folder.
  EXPECT_TRUE(std::filesystem::exists(root / "data/applications/TWZip.desktop"));

  // Everything associated already: ticking all again starts nothing.
  command = RunDialog([&](SDlgFileComSet& d) {
    EXPECT_TRUE(d.FindChildByName(L"file_association_allselect")->IsChecked());
    Click(d, L"btn_set_ok");
  });
  EXPECT_TRUE(command.empty());

  command = RunDialog([&](SDlgFileComSet& d) {
    // Unticking a single type also clears the select-all box, as the next line checks.
    Click(d, L"chk_typezip", false);
    EXPECT_FALSE(d.FindChildByName(L"file_association_allselect")->IsChecked());
    Click(d, L"btn_set_ok");
  });
  // The partial form has four arguments. The third lists the chosen types as "###" followed by
  // each extension and a comma; only one type changed here, so it holds just ".zip".
  ASSERT_EQ(4u, command.size());
  EXPECT_EQ(L"onPartFileRelation", command[0]);
  EXPECT_EQ(L"###.zip,", command[2]);
  EXPECT_EQ(L"strong", command[3]);
  // One of the 41 types has been given up, which leaves 40.
  EXPECT_EQ(40, AssociatedCount());
  auto registry = OpenUserRegistry();
  EXPECT_FALSE(CAssociationState(*registry).IsAssociated(L".zip"));
  EXPECT_TRUE(CAssociationState(*registry).IsAssociated(L".7z"));
}

// Associates .7z, .rar and .zip through filebind; then another program
// takes .7z and .zip.
void LoseTwoAssociations() {
  // Runs filebind directly in its partial form, with three types chosen. A return of 0 is its exit
  // status for success.
  ASSERT_EQ(0, RunAssociationTool({L"onPartFileRelation", L"###.7z,.rar,.zip,", L"", L"strong"}));
  auto registry = OpenUserRegistry();
  for (const wchar_t* e : {L".7z", L".zip"}) {
    tw::RegistryKey key;
    // Setting the default value of .7z and .zip under ClassesRoot to another class makes them look
    // taken by another program, while .rar stays associated.
    ASSERT_EQ(tw::kRegSuccess, registry->CreateKey(tw::Registry::Root(tw::RegRoot::ClassesRoot), e, tw::kKeyWrite, &key));
    ASSERT_EQ(tw::kRegSuccess, registry->SetStringValue(key, L"", L"Other.Archive"));
  }
  // Only the two types that were taken are listed, in the form "###.ext,ext,"; .rar is still
  // associated and does not appear.
  EXPECT_EQ(L"###.7z,.zip,", CAssociationState(*registry).ListLostAssociations());
}

TEST_F(SettingsDialog, TheRepairTakesBackLostTypesButNotUnchosenOnes) {
  LoseTwoAssociations();
  // `true` makes the call wait for the repair to end, so its effects can be checked on the next
  // line.
  ReclaimLostAssociations(true);
  auto registry = OpenUserRegistry();
  CAssociationState state(*registry);
  EXPECT_TRUE(state.IsAssociated(L".7z"));
  EXPECT_TRUE(state.IsAssociated(L".zip"));
  EXPECT_TRUE(state.IsAssociated(L".rar"));
  EXPECT_FALSE(state.IsAssociated(L".tar"));  // never chosen, never taken
  // "###" with nothing after it means that no chosen type is lost any more.
  EXPECT_EQ(L"###", state.ListLostAssociations());
}

TEST_F(SettingsDialog, AMissingToolIsReported) {
  // When the folder holds no tool, RunAssociationTool returns no value at all, instead of an exit
  // status.
  SetAssociationToolFolder(tw::Utf8ToWideLossy((root / "nowhere").string()));
  EXPECT_FALSE(RunAssociationTool({L"onFileRelation", L"*"}).has_value());
}

// A stand-in filebind in its own folder: a script with the given body.
void InstallStandInTool(const std::filesystem::path& folder, const std::string& body) {
  std::filesystem::create_directories(folder);
  twtest::WriteFile((folder / "filebind").string(), "#!/bin/sh\n" + body + "\n");
  // owner_all gives the owner read, write and execute rights, so the script can be started through
  // its "#!" line.
  std::filesystem::permissions(folder / "filebind", std::filesystem::perms::owner_all);
}

TEST_F(SettingsDialog, AFailingToolLeavesTheDialogBusyMeanwhileAndIsReported) {
  // The 0.3 s sleep keeps the run going while the hook looks at the dialog just after OK; exit 3
  // makes it fail.
  InstallStandInTool(root / "standin", "sleep 0.3; exit 3");
  SetAssociationToolFolder(tw::Utf8ToWideLossy((root / "standin").string()));
  auto prompt = std::make_shared<RecordingPrompt>();
  SetUserPrompt(prompt);
  bool busyWhileRunning = false, disabledWhileRunning = false;
  const auto command = RunDialog([&](SDlgFileComSet& d) {
    Click(d, L"file_association_allselect", true);
    Click(d, L"btn_set_ok");
    // Read right after the click, while the script is still sleeping: the dialog is busy and its
    // OK button is disabled.
    busyWhileRunning = d.IsBusy();
    disabledWhileRunning = d.FindChildByName(L"btn_set_ok")->IsDisabled();
  });
  SetUserPrompt(nullptr);
  EXPECT_EQ((std::vector<std::wstring>{L"onFileRelation", L"*"}), command);
  EXPECT_TRUE(busyWhileRunning);
  EXPECT_TRUE(disabledWhileRunning);
  ASSERT_EQ(1u, prompt->tips.size()) << "a failed run is reported instead of the success toast";
  EXPECT_EQ(std::vector<std::wstring>{L"文件关联设置失败"}, prompt->tips[0].lines);
  // The failing script wrote nothing, so no type is associated.
  EXPECT_EQ(0, AssociatedCount());
}

TEST_F(SettingsDialog, TheToolIsStoppedAtItsLimitAndItsStatusIsReturned) {
  InstallStandInTool(root / "slow", "sleep 60");
  SetAssociationToolFolder(tw::Utf8ToWideLossy((root / "slow").string()));
  // A 200 ms limit on a script that sleeps for 60 s ends it early; the result then has no value.
  EXPECT_FALSE(RunAssociationTool({L"onFileRelation", L"*"}, std::chrono::milliseconds(200)).has_value());
  InstallStandInTool(root / "three", "exit 3");
  SetAssociationToolFolder(tw::Utf8ToWideLossy((root / "three").string()));
  // A run that finishes in time returns the script's own exit status unchanged.
  EXPECT_EQ(3, RunAssociationTool({L"onFileRelation", L"*"}));
}

TEST_F(SettingsDialog, ARepairAskedWhileOneRunsNeverWaitsForIt) {
  LoseTwoAssociations();
  // A stand-in that logs its runs and ends once released (or after 20 s).
  const std::filesystem::path log = root / "runs.log", release = root / "release";
  // Each run writes "start", then waits until the release file exists or 200 × 0.1 s = 20 s have
  // passed, then writes "end". Every run therefore shows as a "start"/"end" pair in the log.
  InstallStandInTool(root / "held", "echo start >> '" + log.string() + "'\n"
                     "i=0; while [ ! -e '" + release.string() + "' ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done\n"
                     "echo end >> '" + log.string() + "'");
  SetAssociationToolFolder(tw::Utf8ToWideLossy((root / "held").string()));
  auto logText = [&] { return std::filesystem::exists(log) ? twtest::ReadFile(log.string()) : std::string(); };
  // Called without `true`, so it returns without waiting, and the loop below polls until the first
  // run has logged.
  ReclaimLostAssociations();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (logText().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // Exactly one run has started and none has ended; it is held waiting for the release file.
  ASSERT_EQ(logText(), "start\n");
  // A hand-over asks again while the first repair runs: the UI thread goes on.
  ReclaimLostAssociations();
  // The log has not changed, which shows the second call returned while the first run was still
  // held.
  EXPECT_EQ(logText(), "start\n") << "the second request waited for the first repair to end";
  // Once the release file exists, the held run and every later run end at once.
  twtest::WriteFile(release.string(), "");
  // Waiting asks once more (the stand-in repairs nothing): that request runs
  // after the others, or joins the one still waiting.
  ReclaimLostAssociations(true);
  // Either two or three runs are accepted: the second request may have been merged with the one
  // made while waiting. In both cases the runs never overlap.
  const std::string runs = logText();
  EXPECT_TRUE(runs == "start\nend\nstart\nend\n" || runs == "start\nend\nstart\nend\nstart\nend\n")
      << "the later requests run one at a time after the first: " << runs;
}

// The dialog at each scale: the whole of it, the type rows the code adds
// included, lies inside the window and the window on the screen; Enter saves
// like OK; no text of it is left in the source language.
class SettingsDialogAtScale : public SettingsDialog, public ::testing::WithParamInterface<int> {
 protected:
  // Drops the 100% app made by the base SetUp before making one at the parameter's scale, so only
  // one app exists at a time; the tool folder set by the base stays.
  void SetUp() override {
    SettingsDialog::SetUp();
    app_.reset();
    app_ = shelltest::MakeProgramApp(true, GetParam(), RegisterShellClasses);
  }
};

// True if any character falls in 0x3000–0x9FFF or 0xFF00–0xFFEF; for example L"OK" gives false.
bool HasSourceText(const std::wstring& text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) {
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
  });
}

// Walks the whole window tree through Children, checking each window's text and tooltip.
void ExpectTranslated(const tw::ui::SWindow& w) {
  EXPECT_FALSE(HasSourceText(w.GetWindowText())) << tw::WideToUtf8Lossy(w.GetWindowText());
  EXPECT_FALSE(HasSourceText(w.GetToolTipText())) << tw::WideToUtf8Lossy(w.GetToolTipText());
  for (const auto& child : w.Children()) ExpectTranslated(*child);
}

TEST_P(SettingsDialogAtScale, FitsOnTheScreenEnterSavesAndEveryTextIsEnglish) {
  // The work area is taken for the screen that holds the point (0, 0), and the dialog's window
  // must lie inside it.
  const tw::ui::Rect work = tw::ui::UiApp::Current()->WindowSystem().WorkArea({0, 0});
  RunDialog([&](SDlgFileComSet& d) {
    EXPECT_EQ(GetParam(), d.GetScale());
    const tw::ui::Rect window = d.GetWindowRect();
    EXPECT_GE(window.left, work.left);
    EXPECT_GE(window.top, work.top);
    EXPECT_LE(window.right, work.right);
    EXPECT_LE(window.bottom, work.bottom);
    const tw::ui::Size client = d.GetSize();
    // The last type row is built from the last extension in the list, which makes it one of the
    // rows the code adds.
    const std::wstring lastType = L"chk_type" + AssociationExtensions().back().substr(1);
    for (const std::wstring& name : {std::wstring(L"btn_set_ok"), lastType, std::wstring(L"file_association_allselect")}) {
      tw::ui::SWindow* w = d.FindChildByName(name);
      ASSERT_NE(w, nullptr) << tw::WideToUtf8Lossy(name);
      const tw::ui::Rect r = w->GetWindowRect();
      EXPECT_GT(r.Height(), 0) << tw::WideToUtf8Lossy(name);
      // Each checked child's rectangle is compared with the dialog's client size, so a row pushed
      // past the bottom fails here.
      EXPECT_LE(r.bottom, client.cy) << tw::WideToUtf8Lossy(name) << " lies below the window's end";
      EXPECT_LE(r.right, client.cx) << tw::WideToUtf8Lossy(name);
    }
    EXPECT_FALSE(HasSourceText(d.GetTitle()));
    ExpectTranslated(*d.GetRoot());
    // ClippedUnder returns an empty string when no text under the "settings" node is cut off.
    EXPECT_EQ(tw::ui::test::ClippedUnder(*d.GetRoot(), L"settings"), "");
    Click(d, L"check_done_openfile", true);
    Click(d, L"rd_preview_file", true);
    Click(d, L"rd_direct_uncompress", false);
    d.InjectKey(tw::ui::WM_KEYDOWN, tw::ui::VK_RETURN);
    // If Enter did not save, nothing would end the dialog and DoModal would never return. Ending
    // it with code 2 lets the test fail on the checks below instead of hanging.
    if (!GlobalSetting::Instance().doneOpenFile) d.EndDialog(2);  // Enter did not save: no loop to wait in
  });
  EXPECT_TRUE(GlobalSetting::Instance().doneOpenFile);
  // Choosing preview over direct uncompress saves doubleclickfile as 1.
  EXPECT_EQ(1, GlobalSetting::Instance().doubleclickfile);
}

// Runs the scale test once at each of 100, 150 and 200.
INSTANTIATE_TEST_SUITE_P(Scales, SettingsDialogAtScale, ::testing::Values(100, 150, 200));

}  // namespace
