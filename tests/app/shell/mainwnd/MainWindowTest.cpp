// The main window on the offscreen backend: what it shows, its command-line
// queue, the copy-data record, the registry of jobs, and snapshots in
// English and Chinese at two scales.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "app/core/ui/CTaskbarHelper.h"
#include "app/core/ui/UiBridge.h"
#include "app/archive/ArchiveParams.h"
#include "app/core/ui/WindowMessages.h"
#include "app/archive/progress/SDlgJobProgress.h"
#include "app/shell/handover/CommandLineHandOver.h"
#include "app/shell/loading/SDlgFaildFiles.h"
#include "app/shell/loading/SDlgLoadingFiles.h"
#include "app/shell/mainwnd/CDropWalker.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/mainwnd/SPartBottomOvs.h"
#include "app/shell/pages/PageFactory.h"
#include "app/shell/tray/SShellNotifyIcon.h"
#include "platform/ui/controls/STabCtrl.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/offscreen/OffscreenSurface.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/WindowState.h"
#include "app/shell/classes/ShellClasses.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/app/ui/RecordingPrompt.h"
#include "tests/app/shell/pages/FakePage.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempHome.h"

using namespace tw::archive;
using namespace tw::core;
using namespace tw::shell;
using namespace tw::ui;

namespace {

// Each test gets its own temporary home from TempHome. A tray factory that returns nullptr creates
// no tray host, so the program runs without a tray unless a test sets its own factory.
class MainWindow : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    SShellNotifyIcon::SetTrayHostFactory([](TrayCommandHandler) { return nullptr; });
  }
  // Teardown runs in order. The main window goes first, while its handlers and factories are still
  // set. Next, every page creator from kFirstModule to kLastModule is removed. Pending messages
  // are then pumped, so work the deletion posted runs while the app still exists. Only then is the
  // app released.
  void TearDown() override {
    SDlgMain::DeleteInstance();
    SDlgMain::SetCommandLineHandler(nullptr);
    SDlgMain::SetOpenFilesHandler(nullptr);
    SShellNotifyIcon::SetTrayHostFactory(nullptr);
    for (int m = kFirstModule; m <= kLastModule; ++m) UnregisterPageCreator(m);
    tw::PumpPendingMessages();
    app_.reset();
    TempHome::TearDown();
  }
  // Builds the app with the given language and scale, then the single main window with optional
  // start arguments. An error collected while building fails the test and prints the first one.
  SDlgMain* Start(bool english = true, int dpi = 100, const CommandLineElements& args = {}) {
    app_ = shelltest::MakeProgramApp(english, dpi, RegisterShellClasses);
    SDlgMain* main = SDlgMain::GetInstance(args);
    EXPECT_NE(main, nullptr);
    EXPECT_TRUE(app_->Errors().empty()) << (app_->Errors().empty() ? "" : tw::ui::Narrow(app_->Errors()[0].Text()));
    return main;
  }
  // "<missing>" marks a name with no child, so comparisons fail readably.
  std::wstring Text(const wchar_t* name) {
    auto* w = SDlgMain::Current()->FindChildByName(name);
    return w ? w->GetWindowText() : L"<missing>";
  }
  std::unique_ptr<tw::ui::UiApp> app_;
};

TEST_F(MainWindow, ShowsTitleVersionAndBarsInEnglish) {
  SDlgMain* main = Start();
  EXPECT_EQ(main->GetTitle(), L"TollwickZip");
  EXPECT_EQ(Text(L"text_title"), L"TollwickZip");
  EXPECT_EQ(Text(L"version"), L"Version: v2.0.7");
  EXPECT_TRUE(main->IsVisible());
  EXPECT_FALSE(main->FindChildByName(L"btn_update")->IsVisible());  // no newer version known
  EXPECT_NE(main->TrayIcon(), nullptr);
  EXPECT_NE(main->ListenerPort(), 0);
  // The hand-over channel record carries the listener port; this is how a second instance finds
  // this one.
  ASSERT_TRUE(ReadHandOverChannel());
  EXPECT_EQ(ReadHandOverChannel()->port, main->ListenerPort());
}

TEST_F(MainWindow, ChineseWithoutPacks) {
  Start(false);
  // With no translation packs, the Chinese face shows the source texts.
  EXPECT_EQ(Text(L"version"), L"版本号：v2.0.7");
  EXPECT_EQ(Text(L"txt_compress_handle"), L"添加文件压缩");
}

TEST_F(MainWindow, OnlyModulesWithAPageAreOffered) {
  // The creator returns an empty pointer, yet module 5 is offered, because registering a creator
  // is what offers a module. The image tile, which has no creator, stays hidden.
  RegisterPageCreator(5, [](SDlgMain&, tw::ui::SWindow*) { return std::unique_ptr<ICompressPart>(); });
  SDlgMain* main = Start();
  EXPECT_EQ(main->OfferedModules(), std::vector<int>{5});
  EXPECT_TRUE(main->FindChildByName(L"moudle_gifcompress")->IsVisible());
  EXPECT_FALSE(main->FindChildByName(L"moudle_imagecompress")->IsVisible());
}

TEST_F(MainWindow, AVerbStartsMinimisedAndEveryQueuedCommandLineIsDispatchedOnce) {
  std::vector<CommandLineElements> seen;
  SDlgMain::SetCommandLineHandler([&](SDlgMain&, const CommandLineElements& c) { seen.push_back(c); });
  // A verb in the start arguments starts the window minimised. The start's command line is
  // dispatched first, then the two queued ones, each once and in order, all within one pump.
  SDlgMain* main = Start(true, 100, {L"compressimage", L"list0"});
  EXPECT_TRUE(tw::IsIconic(main->GetHwnd()));
  // Two frames arrive before the window handles the first message.
  main->QueueCommandLine({L"extract", L"list1"});
  main->QueueCommandLine({L"extracthere", L"list2"});
  tw::PumpPendingMessages();
  EXPECT_EQ(seen, (std::vector<CommandLineElements>{
                      {L"compressimage", L"list0"}, {L"extract", L"list1"}, {L"extracthere", L"list2"}}));
}

// Command lines from other instances wait in a bounded queue: a flood is
// refused, not turned into a window per frame.
TEST_F(MainWindow, QueuedCommandLinesAreBounded) {
  std::vector<CommandLineElements> seen;
  SDlgMain::SetCommandLineHandler([&](SDlgMain&, const CommandLineElements& c) { seen.push_back(c); });
  SDlgMain* main = Start();
  // The pump and the clear remove the start's own dispatch from the record.
  tw::PumpPendingMessages();
  seen.clear();
  // Exactly kMaxQueuedCommandLines command lines fit. The last one accepted is list15, so the
  // bound is 16 (indices 0 to 15).
  for (std::size_t i = 0; i < SDlgMain::kMaxQueuedCommandLines; ++i) {
    EXPECT_TRUE(main->QueueCommandLine({L"extract", L"list" + std::to_wstring(i)})) << i;
  }
  // The next one is refused while all 16 are still waiting.
  EXPECT_FALSE(main->QueueCommandLine({L"extract", L"one too many"}));
  tw::PumpPendingMessages();
  ASSERT_EQ(seen.size(), SDlgMain::kMaxQueuedCommandLines);
  EXPECT_EQ(seen.back(), (CommandLineElements{L"extract", L"list15"}));
  // Once dispatched, there is room again.
  EXPECT_TRUE(main->QueueCommandLine({L"extract", L"again"}));
  tw::PumpPendingMessages();
  EXPECT_EQ(seen.back(), (CommandLineElements{L"extract", L"again"}));
}

// A command line that arrives while a dialog or chooser runs its loop is
// not acted on inside that loop (a question it asks there could take no
// input under a chooser); each one comes, in order, once the loop returned.
TEST_F(MainWindow, CommandLinesArrivingUnderAnOpenDialogWaitUntilItHasClosed) {
  std::vector<CommandLineElements> seen;
  SDlgMain::SetCommandLineHandler([&](SDlgMain&, const CommandLineElements& c) { seen.push_back(c); });
  SDlgMain* main = Start();
  tw::PumpPendingMessages();
  seen.clear();
  // A nested ModalLoop runs as a dialog would. The two command lines queued before it must not be
  // acted on until it returns.
  tw::ModalLoop dialog;
  // The value 99 shows the timer never ran; the timer overwrites it with the count seen when it
  // ends the loop.
  std::size_t seenWhileOpen = 99;
  ASSERT_TRUE(main->QueueCommandLine({L"compressgif", L"list1"}));
  ASSERT_TRUE(main->QueueCommandLine({L"compresspdf", L"list2"}));
  // The dialog closes after its loop has delivered what was posted before.
  GSource* close = g_timeout_source_new(300);
  auto closeDialog = [&] {
    seenWhileOpen = seen.size();
    dialog.End(1);
  };
  // The callback gets a pointer to the closeDialog lambda, which lives on past the loop that calls
  // it.
  g_source_set_callback(
      close, [](gpointer call) -> gboolean {
        (*static_cast<decltype(closeDialog)*>(call))();
        return G_SOURCE_REMOVE;
      },
      &closeDialog, nullptr);
  g_source_attach(close, tw::MessageQueue::ForCurrentThread()->Context());
  // Attaching gave the context its own reference, so dropping this one keeps the source alive
  // until it is removed.
  g_source_unref(close);
  EXPECT_EQ(dialog.Run(), 1);
  EXPECT_EQ(seenWhileOpen, 0u) << "a command line was acted on inside the dialog's loop";
  // Both command lines must arrive after the loop; PumpUntil gives up after its timeout if one was
  // lost.
  EXPECT_TRUE(twtest::PumpUntil([&] { return seen.size() >= 2; })) << "a waiting command line was lost";
  EXPECT_EQ(seen, (std::vector<CommandLineElements>{{L"compressgif", L"list1"}, {L"compresspdf", L"list2"}}));
}

TEST_F(MainWindow, SecondInstanceFrameReachesTheDispatch) {
  std::vector<CommandLineElements> seen;
  SDlgMain::SetCommandLineHandler([&](SDlgMain&, const CommandLineElements& c) { seen.push_back(c); });
  Start();
  tw::PumpPendingMessages();
  seen.clear();
  // The frame goes through the hand-over path with a predicate that returns true, and it must
  // report kDelivered.
  ASSERT_EQ(HandOverToRunningInstance({L"doubleClickFile", L"/tmp/a.zip"}, 5000, [] { return true; }),
            HandOverResult::kDelivered);
  // Up to 500 rounds of pumping with 2 ms sleeps, about one second, for the frame to come in
  // through the listener.
  for (int i = 0; i < 500 && seen.empty(); ++i) {
    tw::PumpPendingMessages();
    usleep(2000);
  }
  EXPECT_EQ(seen, (std::vector<CommandLineElements>{{L"doubleClickFile", L"/tmp/a.zip"}}));
}

TEST_F(MainWindow, CopyDataCarriesTheTextInline) {
  std::vector<CommandLineElements> seen;
  SDlgMain::SetCommandLineHandler([&](SDlgMain&, const CommandLineElements& c) { seen.push_back(c); });
  SDlgMain* main = Start();
  tw::PumpPendingMessages();
  seen.clear();
  // The encoded record is sent inline in the copy-data structure: kind, byte count, then a pointer
  // to the bytes.
  const std::string record = EncodeCopyDataCommandLine({L"extractto", L"list9"});
  tw::COPYDATASTRUCT data{COPYDATA_COMMAND_LINE, static_cast<tw::DWORD>(record.size()),
                          const_cast<char*>(record.data())};
  // A result of 1 means the record was taken as a command line. The other kind below gets 0 and
  // adds nothing to seen.
  EXPECT_EQ(main->SendMessage(tw::WM_COPYDATA, 0, reinterpret_cast<tw::LPARAM>(&data)), 1);
  // Another kind of record is not a command line.
  tw::COPYDATASTRUCT other{COPYDATA_WEB_SCRIPT, 0, nullptr};
  EXPECT_EQ(main->SendMessage(tw::WM_COPYDATA, 0, reinterpret_cast<tw::LPARAM>(&other)), 0);
  EXPECT_EQ(seen, (std::vector<CommandLineElements>{{L"extractto", L"list9"}}));
}

TEST(BottomBar, UpdateButtonShowsForAGreaterVersionText) {
  // Plain text order against "207", as the version service reports it.
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"208", true}, {L"2070", true}, {L"207", false}, {L"1999", false}, {L"", false}};
  // Compared as text, "208" and "2070" come after "207"; "2070" is longer with the same start.
  // "1999" comes before it on its first character, though it is the larger number. An empty text
  // does not show the button.
  for (const auto& [latest, shows] : cases) {
    EXPECT_EQ(SPartBottomOvs::ShowsUpdate(latest), shows) << tw::ui::Narrow(latest);
  }
}

// "Customer Support" and the progress window's "Contact support": a page
// the desktop cannot open is not a silent close; the user gets its address.
TEST(BottomBar, ContactPageThatCannotOpenShowsItsAddress) {
  // RecordingPrompt collects each tip instead of showing it.
  auto prompt = std::make_shared<RecordingPrompt>();
  SetUserPrompt(prompt);
  std::vector<std::wstring> asked;
  // Opens the page twice: once with an opener that succeeds and once with one that fails. Both
  // openers are asked for the same address.
  for (const bool opens : {true, false}) {
    SPartBottomOvs::OpenContactPage([&](const std::wstring& url) {
      asked.push_back(url);
      return opens;
    });
  }
  SetUserPrompt(nullptr);
  EXPECT_EQ(asked, std::vector<std::wstring>(2, L"https://www.tollwickzip.com/contact"));
  // A tip appears only for the failed open. It has the address as its last line and no cancel
  // text.
  ASSERT_EQ(prompt->tips.size(), 1u);  // only for the page that did not open
  EXPECT_EQ(prompt->tips[0].lines.back(), L"https://www.tollwickzip.com/contact");
  EXPECT_EQ(prompt->tips[0].cancelText, L"");
}

TEST(CopyDataRecord, DecodesElementsUpToTheEndOfTheData) {
  struct Case {
    const char* what;
    std::string bytes;
    CommandLineElements want;
  };
  // The cut cases take two bytes off for the last element's terminator, and one byte for an odd
  // tail. Both still decode to the same two elements, so decoding stops at the end of the data and
  // does not need the terminator.
  const std::string two = EncodeCopyDataCommandLine({L"a", L"bc"});
  // An empty element ends decoding, so the c after it is dropped; no bytes give no elements.
  const std::vector<Case> cases = {
      {"two elements", two, {L"a", L"bc"}},
      {"last element without NUL", two.substr(0, two.size() - 2), {L"a", L"bc"}},
      {"odd trailing byte", two.substr(0, two.size() - 1), {L"a", L"bc"}},
      {"empty element ends the list", EncodeCopyDataCommandLine({L"a", L"", L"c"}), {L"a"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeCopyDataCommandLine(c.bytes.data(), c.bytes.size()), c.want) << c.what;
  }
}

// Counts Close calls through a counter the test owns, so the count outlives the job.
class FakeJob : public IWindowHandle {
 public:
  explicit FakeJob(int* closed) : closed_(closed) {}
  void Close() override { ++*closed_; }

 private:
  int* closed_;
};

TEST_F(MainWindow, ReleasedJobIsClosedAndTheLastOneOfAVerbEndsTheProgram) {
  SDlgMain* main = Start();
  main->ShowWindow(tw::SW_HIDE);  // as a verb leaves it
  int closed = 0;
  // The jobs are made with new and handed to the window by registering them; the test deletes
  // neither.
  auto* first = new FakeJob(&closed);
  auto* second = new FakeJob(&closed);
  main->RegisterWindowHandle(first);
  main->RegisterWindowHandle(second);
  // Registration gives each job its own window value, and release messages name the job by that
  // value.
  EXPECT_NE(first->GetWindow(), second->GetWindow());
  tw::HWND hwnd = main->GetHwnd();
  // Releasing the first job closes it. The main window stays, since the second job is still
  // registered.
  tw::PostMessage(hwnd, UM_RELEASE_WINDOW_HANDLE, static_cast<tw::WPARAM>(first->GetWindow()), 1);
  tw::PumpPendingMessages();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(tw::IsWindow(hwnd)) << "another job still runs";
  // A release of a job deleted earlier, whose address the allocator gave
  // to the second job, or any unknown value, only runs the exit test.
  tw::PostMessage(hwnd, UM_RELEASE_WINDOW_HANDLE, reinterpret_cast<tw::WPARAM>(second), 0);
  tw::PostMessage(hwnd, UM_RELEASE_WINDOW_HANDLE, 12345, 0);
  tw::PumpPendingMessages();
  EXPECT_EQ(closed, 1) << "a stale release closed a job matched by its address";
  tw::PostMessage(hwnd, UM_RELEASE_WINDOW_HANDLE, static_cast<tw::WPARAM>(second->GetWindow()), 1);
  tw::PumpPendingMessages();
  EXPECT_EQ(closed, 2);
  // The last release, with the window hidden as a verb leaves it, destroys the main window.
  EXPECT_FALSE(tw::IsWindow(hwnd));
}

// A registered object whose handler asks a question (a nested loop) and
// goes on with itself once the answer is in, as the preview does when it
// asks for a password.
class AskingJob : public IWindowHandle {
 public:
  explicit AskingJob(bool* deleted) : deleted_(deleted) {}
  ~AskingJob() override { *deleted_ = true; }
  void Close() override {}
  // Runs `meanwhile` inside the loop; whether the object still lived when
  // the loop had returned.
  bool Ask(const std::function<void()>& meanwhile) {
    bool* deleted = deleted_;  // read without the object: it may be gone
    tw::ModalLoop loop;
    // The helper window's handler runs meanwhile and then ends the loop. It holds loop and
    // meanwhile by reference, which stay valid because the helper is destroyed before Ask returns.
    const tw::HWND helper = tw::CreateMessageWindow(L"TwTestAsk", L"", [&](tw::HWND, tw::UINT msg, tw::WPARAM, tw::LPARAM) {
      if (msg == tw::WM_USER) {
        meanwhile();
        loop.End(1);
      }
      return tw::LRESULT{0};
    });
    // Posting rather than calling makes meanwhile run from inside the nested loop.
    tw::PostMessage(helper, tw::WM_USER, 0, 0);
    loop.Run();
    tw::DestroyWindow(helper);
    return !*deleted;
  }

 private:
  bool* deleted_;
};

TEST_F(MainWindow, AnObjectReleasedInsideItsOwnQuestionIsDeletedAfterIt) {
  struct Case {
    const char* what;
    std::function<void(SDlgMain&, AskingJob&)> release;
  };
  // The job can be released during its own question in two ways: the program closes without
  // asking, or its release message is handled.
  const Case cases[] = {
      {"the desktop ends the program", [](SDlgMain& main, AskingJob&) { main.CloseWithoutQuestion(); }},
      {"its release is handled", [](SDlgMain& main, AskingJob& job) {
         main.SendMessage(UM_RELEASE_WINDOW_HANDLE, static_cast<tw::WPARAM>(job.GetWindow()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDlgMain* main = Start();
    bool deleted = false;
    auto* job = new AskingJob(&deleted);
    main->RegisterWindowHandle(job);
    // The job must still exist when Ask returns, even though its release came during the question.
    EXPECT_TRUE(job->Ask([&] { c.release(*main, *job); })) << "deleted under its own question";
    EXPECT_FALSE(deleted);
    // The registry drops the job at once, even though its deletion waits.
    EXPECT_EQ(main->HandleCount(), 0u);
    // Deletion comes later, on a pass of the message pump; up to ten seconds are allowed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!deleted && std::chrono::steady_clock::now() < deadline) {
      tw::PumpPendingMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(deleted) << "the released object was never deleted";
    // Each case starts a fresh main window.
    SDlgMain::DeleteInstance();
    tw::PumpPendingMessages();
  }
}

// A verb's job that ran while the user had the main window open: its last
// release leaves the window open and the program running.
TEST_F(MainWindow, TheLastReleaseKeepsAWindowTheUserHasOpen) {
  int closed = 0;
  SDlgMain* main = Start();
  auto* job = new FakeJob(&closed);
  main->RegisterWindowHandle(job);
  const tw::HWND hwnd = main->GetHwnd();
  // With the window visible, the last release closes the job, but the window stays and remains the
  // current instance.
  tw::PostMessage(hwnd, UM_RELEASE_WINDOW_HANDLE, static_cast<tw::WPARAM>(job->GetWindow()), 1);
  tw::PumpPendingMessages();
  EXPECT_EQ(closed, 1);
  ASSERT_TRUE(tw::IsWindow(hwnd));
  EXPECT_TRUE(main->IsVisible());
  EXPECT_EQ(SDlgMain::Current(), main);
}

TEST_F(MainWindow, StartCompressRunsAJobThatEndsTheProgramWhenDone) {
  SDlgMain* main = Start();
  const std::filesystem::path folder = std::filesystem::path(getenv("HOME")) / "work";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "report.txt") << "some text to pack";
  // The parameter record and path list travel by pointer in wParam and lParam; the test does not
  // delete them after the send. exitWhenDone makes the job end the program when it is finished.
  auto* record = new FileCompressParam;
  record->mode = 5;
  record->exitWhenDone = true;
  auto* paths = new std::vector<std::wstring>{tw::Utf8ToWideLossy((folder / "report.txt").string())};
  tw::HWND hwnd = main->GetHwnd();
  main->ShowWindow(tw::SW_HIDE);  // as the verb leaves it
  EXPECT_EQ(tw::SendMessage(hwnd, UM_START_COMPRESS, reinterpret_cast<tw::WPARAM>(record),
                            reinterpret_cast<tw::LPARAM>(paths)),
            0);
  // Exactly one job is registered after the send.
  EXPECT_EQ(main->HandleCount(), 1u);
  // The job shows its progress window, which ends in the finish view.
  SDlgJobProgress* progress = nullptr;
  // Up to 600 rounds of 10 ms, about six seconds, looking up the progress window by its translated
  // title until it reports the finish view.
  for (int i = 0; i < 600 && !(progress && progress->IsFinished()); ++i) {
    tw::PumpPendingMessages();
    progress = dynamic_cast<SDlgJobProgress*>(tw::ui::SHostWnd::FromHwnd(tw::FindWindow(nullptr, TrText(L"压缩进度").c_str())));
    usleep(10000);
  }
  ASSERT_TRUE(progress && progress->IsFinished());
  // The archive appears beside its source: report.txt gives report.zip.
  EXPECT_TRUE(std::filesystem::exists(folder / "report.zip"));
  EXPECT_TRUE(tw::IsWindow(hwnd)) << "the finish view waits for the user";
  // Closing it releases the job; the last release of a verb ends the program.
  tw::PostMessage(progress->GetHwnd(), tw::WM_CLOSE, 0, 0);
  for (int i = 0; i < 600 && tw::IsWindow(hwnd); ++i) {
    tw::PumpPendingMessages();
    usleep(10000);
  }
  EXPECT_FALSE(tw::IsWindow(hwnd));
}

TEST_F(MainWindow, TrayCommandsHideAndShowTheWindow) {
  std::vector<std::vector<TrayMenuItem>> menus;
  TrayCommandHandler command;
  class FakeTray : public ITrayHost {
   public:
    explicit FakeTray(std::vector<std::vector<TrayMenuItem>>& menus) : menus_(menus) {}
    void SetIcon(const std::string& png) override { icon = png; }
    void SetTip(const std::wstring&) override {}
    void SetMenu(const std::vector<TrayMenuItem>& items) override { menus_.push_back(items); }
    std::string icon;

   private:
    std::vector<std::vector<TrayMenuItem>>& menus_;
  };
  // The factory keeps the command handler the tray would call on a menu pick, so the test can pick
  // items by id.
  SShellNotifyIcon::SetTrayHostFactory([&](TrayCommandHandler onCommand) {
    command = std::move(onCommand);
    return std::make_unique<FakeTray>(menus);
  });
  SDlgMain* main = Start();
  ASSERT_TRUE(main->TrayIcon()->HasTray());
  // The icon shown is the 16-pixel logo file.
  EXPECT_NE(main->TrayIcon()->ShownIcon().find("ICON_LOGO@16.png"), std::string::npos);
  ASSERT_FALSE(menus.empty());
  ASSERT_EQ(menus.back().size(), 2u);
  EXPECT_EQ(menus.back()[0].text, L"Hide main window");
  EXPECT_EQ(menus.back()[1].text, L"Exit");
  // The first item toggles. Picking it hides the window and relabels the item to open; picking it
  // again shows the window.
  command(menus.back()[0].id);
  tw::PumpPendingMessages();
  EXPECT_FALSE(main->IsVisible());
  EXPECT_EQ(menus.back()[0].text, L"Open main window");
  command(menus.back()[0].id);
  tw::PumpPendingMessages();
  EXPECT_TRUE(main->IsVisible());
  SDlgMain::DeleteInstance();  // before the record the fake tray writes to
}

TEST_F(MainWindow, TrayAnimationCyclesFromTheStartFrameAndRestsOnTheDefault) {
  std::vector<std::string> shown;
  class IconTray : public ITrayHost {
   public:
    explicit IconTray(std::vector<std::string>& shown) : shown_(shown) {}
    void SetIcon(const std::string& png) override { shown_.push_back(png); }
    void SetTip(const std::wstring&) override {}
    void SetMenu(const std::vector<TrayMenuItem>&) override {}

   private:
    std::vector<std::string>& shown_;
  };
  SShellNotifyIcon::SetTrayHostFactory([&](TrayCommandHandler) { return std::make_unique<IconTray>(shown); });
  SDlgMain* main = Start();
  SShellNotifyIcon* tray = main->TrayIcon();
  // Three frames, the first of them the resting icon, at 200 ms per frame.
  tray->SetAttribute(L"ico", L"ICON_LOGO:16;ICON_LOGO:32;ICON_LOGO:64");
  tray->SetAttribute(L"duration", L"200");
  ASSERT_EQ(tray->IconCount(), 3);
  auto* clock = dynamic_cast<tw::ui::OffscreenWindowSystem*>(&app_->WindowSystem());
  ASSERT_NE(clock, nullptr);
  shown.clear();
  // The animation starts with wParam 1, and the send returns 1.
  EXPECT_EQ(main->SendMessage(UM_TRAY_ANIMATE, 1), 1);
  EXPECT_TRUE(tray->IsAnimating());
  // Four steps of 200 ms give four icon changes: frames 1, 2, 1, 2, which are 32, 64, 32 and 64
  // pixels. Frame 0 (16 pixels) is left out of the cycle.
  for (int i = 0; i < 4; ++i) clock->Advance(200);
  ASSERT_EQ(shown.size(), 4u);
  // sizeOf keeps the text from the last '@' on, e.g. "@32.png".
  auto sizeOf = [](const std::string& file) { return file.substr(file.rfind('@')); };
  EXPECT_EQ(sizeOf(shown[0]), "@32.png");
  EXPECT_EQ(sizeOf(shown[1]), "@64.png");
  EXPECT_EQ(sizeOf(shown[2]), "@32.png");
  EXPECT_EQ(sizeOf(shown[3]), "@64.png");
  // Stopping with wParam 0 puts the resting 16-pixel frame back.
  main->SendMessage(UM_TRAY_ANIMATE, 0);
  EXPECT_FALSE(tray->IsAnimating());
  EXPECT_EQ(sizeOf(shown.back()), "@16.png");
  SDlgMain::DeleteInstance();  // before the record the fake tray writes to
}

TEST_F(MainWindow, WithoutTrayHostTheProgramRunsWithoutTray) {
  SDlgMain* main = Start();
  EXPECT_FALSE(main->TrayIcon()->HasTray());
  EXPECT_TRUE(main->IsVisible());
}

TEST_F(MainWindow, DropsKeepFullPathsAndTilesExpandFolders) {
  std::vector<std::pair<std::vector<std::wstring>, int>> opened;
  // The handler records each batch of files with the target number the drop chose.
  SDlgMain::SetOpenFilesHandler([&](SDlgMain&, std::vector<std::wstring> files, int target) {
    opened.emplace_back(std::move(files), target);
  });
  FakePage* page = nullptr;
  // Module 1's creator builds a fake page that notifies the main window, and keeps a pointer so
  // the test can read what the page got.
  RegisterPageCreator(1, [&](SDlgMain& m, tw::ui::SWindow*) {
    auto p = std::make_unique<FakePage>(1);
    p->notify = m.GetHwnd();
    page = p.get();
    return std::unique_ptr<ICompressPart>(std::move(p));
  });
  SDlgMain* main = Start();
  // A path far beyond 260 characters, and a folder with one file in it.
  std::filesystem::path deep = root / "home";
  // Twelve folders of 30 characters add 12 × 31 = 372 characters with separators, well past 260.
  for (int i = 0; i < 12; ++i) deep /= std::string(30, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  Touch(deep / "picture.png");
  const std::string folder = deep.string();
  auto centre = [&](const wchar_t* name) {
    const auto r = main->FindChildByName(name)->GetWindowRect();
    return tw::ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  // The same folder is dropped on the compress button, then on the image tile.
  ASSERT_TRUE(main->InjectDrop(centre(L"file_compress_handle"), {folder}));
  ASSERT_TRUE(main->InjectDrop(centre(L"moudle_imagecompress"), {folder}));
  tw::PumpPendingMessages();
  // Only the compress button's drop reaches the open-files handler, with target 10 and the folder
  // as given. The tile's drop goes to the page.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].second, 10);
  EXPECT_EQ(opened[0].first, std::vector<std::wstring>{W(folder)}) << "folders stay folders on the compress button";
  // The tile's files went through the loading dialog into the image page.
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->list, std::vector<std::wstring>{W(deep / "picture.png")});
  EXPECT_EQ(main->CurrentModule(), 1);
  EXPECT_EQ(main->CurrentPage(), page);
}

// A folder dropped on the extract target becomes the archives under it,
// found off the window's thread; other files inside it are not archives to
// extract, and links are not followed. A file dropped itself passes.
TEST_F(MainWindow, AFolderDroppedOnTheExtractTargetGivesItsArchives) {
  std::vector<std::pair<std::vector<std::wstring>, int>> opened;
  SDlgMain::SetOpenFilesHandler([&](SDlgMain&, std::vector<std::wstring> files, int target) {
    opened.emplace_back(std::move(files), target);
  });
  SDlgMain* main = Start();
  const auto dropped = root / "home" / "dropped";
  const auto elsewhere = root / "home" / "elsewhere";
  // The tree holds a.zip and notes.txt at the top and b.7Z and picture.png in sub. far.zip lies
  // outside and is reached only by a folder link and a file link.
  std::filesystem::create_directories(dropped / "sub");
  std::filesystem::create_directories(elsewhere);
  Touch(dropped / "a.zip");
  Touch(dropped / "notes.txt");
  Touch(dropped / "sub" / "b.7Z");
  Touch(dropped / "sub" / "picture.png");
  Touch(elsewhere / "far.zip");
  std::filesystem::create_directory_symlink(elsewhere, dropped / "link");
  std::filesystem::create_symlink(elsewhere / "far.zip", dropped / "linked.zip");
  Touch(root / "home" / "chosen.txt");
  const auto r = main->FindChildByName(L"file_uncompress_handle")->GetWindowRect();
  // The drop carries the folder and a plain text file; the file is passed on as it is.
  ASSERT_TRUE(main->InjectDrop({(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                               {dropped.string(), (root / "home" / "chosen.txt").string()}));
  // The walk runs off the window's thread, so the test pumps until the handler has run.
  ASSERT_TRUE(twtest::PumpUntil([&] { return !opened.empty(); }));
  // The extract target is 11.
  EXPECT_EQ(opened[0].second, 11);
  std::vector<std::wstring> files = opened[0].first;
  // Both sides are sorted, so the walk's order is not part of the check. b.7Z in upper case still
  // counts as an archive, and neither link's target appears.
  std::sort(files.begin(), files.end());
  std::vector<std::wstring> expected = {W(dropped / "a.zip"), W(dropped / "sub" / "b.7Z"), W(root / "home" / "chosen.txt")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
}

TEST(DropWalker, StopsWhenAsked) {
  // With stop already set, the walk returns nothing even for a large tree.
  std::atomic<bool> stop{true};
  EXPECT_TRUE(CollectDroppedArchives({L"/usr"}, stop).empty());
}

TEST_F(MainWindow, ModalMaskCountFollowsTheRequests) {
  SDlgMain* main = Start();
  auto maskVisible = [&] { return main->MaskVisible(); };
  EXPECT_FALSE(maskVisible());
  // The mask keeps a count: two shows and one hide leave 1. It hides only when the count reaches
  // zero.
  main->SendMessage(UM_SHOW_MODAL_MASK);
  main->SendMessage(UM_SHOW_MODAL_MASK);
  main->SendMessage(UM_HIDE_MODAL_MASK);
  EXPECT_EQ(main->MaskCount(), 1);
  EXPECT_TRUE(maskVisible()) << "two shows and one hide keep the mask";
  main->SendMessage(UM_HIDE_MODAL_MASK);
  EXPECT_FALSE(maskVisible());
}

// Caption menu commands travel as WM_COMMAND past the main window to the
// caption bar; commands nobody takes change nothing.
TEST_F(MainWindow, CaptionMenuCommandsReachTheCaptionBar) {
  SDlgMain* main = Start();
  // An unknown command id returns 0 and leaves the window as it was.
  EXPECT_EQ(main->SendMessage(tw::WM_COMMAND, 9999, 0), 0);
  EXPECT_TRUE(main->IsVisible());
  main->SendMessage(tw::WM_COMMAND, kCmdHideMainWindow, 0);
  EXPECT_FALSE(main->IsVisible());
}

// A text scale that makes the window larger than the screen (twice the
// 1056x640 window on a 1920x1040 work area): it is fitted into the work area,
// whole on it, as no window manager may be there to do it.
TEST_F(MainWindow, AWindowLargerThanTheWorkAreaIsFittedIntoIt) {
  // At 200 percent the window would be 2112 × 1280. It is clamped to the 1920 × 1040 work area and
  // placed at its origin.
  SDlgMain* main = Start(true, 200);
  ASSERT_NE(main, nullptr);
  const auto r = main->GetWindowRect();
  EXPECT_EQ(r.Width(), 1920);
  EXPECT_EQ(r.Height(), 1040);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
}

// Snapshots: the caption band is main blue at its scaled place, the window
// scales with the screen, and the two languages draw different texts.
TEST_F(MainWindow, SnapshotsInEnglishAndChineseAtTwoScales) {
  // For each language and scale, the packed pixels of one row through the compress button's label.
  std::map<std::pair<bool, int>, std::vector<std::uint32_t>> rows;
  for (int dpi : {100, 150}) {
    for (bool english : {true, false}) {
      SDlgMain* main = Start(english, dpi);
      tw::ui::OffscreenSurface surface;
      ASSERT_TRUE(surface.Render(*main));
      const auto size = surface.GetSize();
      // The width scales with the percentage: 1056 at 100 and 1584 at 150.
      EXPECT_EQ(size.cx, 1056 * dpi / 100);
      auto px = [&](int v) { return v * dpi / 100; };
      // The probe sits at (300, 31) in unscaled units, which is (450, 46) at 150 percent.
      const auto caption = surface.Pixel(px(300), px(7 + 24));
      EXPECT_EQ(caption.r, 0x01);
      EXPECT_EQ(caption.g, 0x7F);
      EXPECT_EQ(caption.b, 0xFF);
      // One pixel row through the large buttons' texts.
      auto& row = rows[{english, dpi}];
      const auto label = main->FindChildByName(L"txt_compress_handle")->GetWindowRect();
      const int y = (label.top + label.bottom) / 2;
      for (int x = label.left; x < label.right; ++x) {
        const auto c = surface.Pixel(x, y);
        // Each pixel is packed as 0xRRGGBB, so rows compare as integer vectors.
        row.push_back((c.r << 16) | (c.g << 8) | c.b);
      }
      // With TW_UI_SNAPSHOT_DIR set, the images are kept, e.g. main_zh_150.png.
      if (const char* dir = std::getenv("TW_UI_SNAPSHOT_DIR")) {
        surface.WritePng(std::string(dir) + "/main_" + (english ? "en_" : "zh_") + std::to_string(dpi) + ".png");
      }
      // The instance and the app are torn down each round, so the next Start builds a new app at
      // the next language and scale.
      SDlgMain::DeleteInstance();
      tw::PumpPendingMessages();
      app_.reset();
    }
    // The comparison runs once both languages have been drawn at a scale.
    EXPECT_NE(rows[std::make_pair(true, dpi)], rows[std::make_pair(false, dpi)]) << "English and Chinese draw the same at " << dpi;
  }
}

}  // namespace

namespace {

// Fake pages for modules 1 and 5 record what they receive and are kept by module in pages. A
// recorder takes the prompts. The modal hook lets the loading dialog run after calling onLoading,
// and answers a failed-files dialog with OK after recording what it showed.
class PageFlow : public MainWindow {
 protected:
  SDlgMain* StartWithPages() {
    for (int module : {1, 5}) {
      RegisterPageCreator(module, [this, module](SDlgMain& m, tw::ui::SWindow*) {
        auto p = std::make_unique<FakePage>(module);
        p->notify = m.GetHwnd();
        pages[module] = p.get();
        return std::unique_ptr<ICompressPart>(std::move(p));
      });
    }
    prompt = std::make_shared<RecordingPrompt>();
    SetUserPrompt(prompt);
    // The failed-files dialog is answered with OK once it has been looked at;
    // every other dialog (the loading dialog) runs.
    tw::ui::SHostDialog::SetModalHook([this](tw::ui::SHostDialog& d) -> std::optional<int> {
      if (auto* loading = dynamic_cast<SDlgLoadingFiles*>(&d)) {
        if (onLoading) onLoading(*loading);
        return std::nullopt;
      }
      auto* failed = dynamic_cast<SDlgFaildFiles*>(&d);
      if (!failed) return std::nullopt;
      auto* list = failed->FindChildByName(L"lvFiles");
      // The rows entry is -1 when the list or the adapter is missing. The module entry shows which
      // page the list stood over.
      failedShown.push_back({failed->Names(), failed->FindChildByName(L"txtMsg")->GetWindowText(),
                             list && failed->Adapter() ? failed->Adapter()->GetCount() : -1,
                             SDlgMain::Current()->CurrentModule()});
      return kDlgEndOk;
    });
    return Start();
  }
  // The hook and prompt are cleared before the base teardown deletes the window.
  void TearDown() override {
    tw::ui::SHostDialog::SetModalHook(nullptr);
    SetUserPrompt(nullptr);
    MainWindow::TearDown();
  }
  struct FailedShown {
    std::vector<std::wstring> names;
    std::wstring message;
    int rows;
    int module;  // the page on show under it
  };
  std::vector<FailedShown> failedShown;
  std::function<void(SDlgLoadingFiles&)> onLoading;
  // Gives the index of the selected tab in the named tab control.
  int TabOf(SDlgMain* main, const wchar_t* name) {
    return main->FindChildByName2<tw::ui::STabCtrl>(name)->GetCurSel();
  }
  std::map<int, FakePage*> pages;
  std::shared_ptr<RecordingPrompt> prompt;
};

TEST_F(PageFlow, ModuleButtonsSwitchAndARefusingPageStays) {
  SDlgMain* main = StartWithPages();
  // Switching to module 5 with a file checks its button (id 15) and selects home tab 1 and module
  // tab 4.
  main->SwitchModule(5, 0, {L"/a/x.gif"});
  EXPECT_EQ(main->CurrentPage(), pages[5]);
  EXPECT_TRUE(main->GetRoot()->FindChildByID(15)->IsChecked());
  EXPECT_EQ(TabOf(main, L"tab_home"), 1);
  EXPECT_EQ(TabOf(main, L"tab_moudle"), 4);

  // A page that refuses to leave stops the switch to module 1, and SwitchHome leaves home tab 1
  // selected.
  pages[5]->allowLeave = false;
  main->SwitchModule(1, 0, {});
  EXPECT_EQ(main->CurrentPage(), pages[5]);
  EXPECT_TRUE(main->GetRoot()->FindChildByID(15)->IsChecked());
  main->SwitchHome();
  EXPECT_EQ(TabOf(main, L"tab_home"), 1);

  // Once leaving is allowed, module 1's page takes over. SwitchHome then clears the page and goes
  // back to home tab 0.
  pages[5]->allowLeave = true;
  main->SwitchModule(1, 0, {});
  EXPECT_EQ(main->CurrentPage(), pages[1]);
  EXPECT_FALSE(main->GetRoot()->FindChildByID(15)->IsChecked());
  EXPECT_TRUE(main->GetRoot()->FindChildByID(11)->IsChecked());
  main->SwitchHome();
  EXPECT_EQ(main->CurrentPage(), nullptr);
  EXPECT_EQ(TabOf(main, L"tab_home"), 0);
}

TEST_F(PageFlow, LoadingRejectsNamesShowsThemAndSwitches) {
  SDlgMain* main = StartWithPages();
  auto files = std::make_unique<std::vector<std::wstring>>();
  // One thousand paths: 0.bad and 1.bad are rejected, and the 998 gifs are accepted.
  for (int i = 0; i < 1000; ++i) files->push_back(L"/d/" + std::to_wstring(i) + (i < 2 ? L".bad" : L".gif"));
  // The list travels by pointer in wParam with the target module in lParam; release() hands it
  // over.
  ASSERT_TRUE(tw::PostMessage(main->GetHwnd(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.release()), 5));
  tw::PumpPendingMessages();
  EXPECT_EQ(pages[5]->list.size(), 998u);
  EXPECT_EQ(main->CurrentModule(), 5);
  EXPECT_TRUE(prompt->tips.empty());
  ASSERT_EQ(failedShown.size(), 1u);
  // Rejected paths are listed by file name alone, without their folder.
  EXPECT_EQ(failedShown[0].names, (std::vector<std::wstring>{L"0.bad", L"1.bad"}));
  EXPECT_EQ(failedShown[0].rows, 2);
  EXPECT_EQ(failedShown[0].message, L"2 unrecognised or already listed files were skipped!");
  EXPECT_EQ(failedShown[0].module, 5) << "the list stands over the page that took the files";
  EXPECT_FALSE(main->LoadingDialog()->IsRunning());
  // The page heard of the loading's start and of its end after the last file.
  EXPECT_EQ(pages[5]->loadingHeard, (std::vector<int>{-1, 998}));
}

TEST_F(PageFlow, OnlyRejectedFilesKeepTheHomeViewAndEmptyListsAreAnError) {
  SDlgMain* main = StartWithPages();
  auto files = std::make_unique<std::vector<std::wstring>>(std::vector<std::wstring>{L"/d/a.bad"});
  ASSERT_TRUE(tw::PostMessage(main->GetHwnd(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.release()), 1));
  tw::PumpPendingMessages();
  // A batch with only rejected names opens no page, but the rejected name is still listed.
  EXPECT_EQ(main->CurrentPage(), nullptr);
  ASSERT_EQ(failedShown.size(), 1u);
  EXPECT_EQ(failedShown[0].names, std::vector<std::wstring>{L"a.bad"});
  EXPECT_TRUE(prompt->tips.empty());

  // An empty batch gives an error tip instead of a failed-files dialog.
  ASSERT_TRUE(tw::PostMessage(main->GetHwnd(), UM_OPEN_FILES,
                              reinterpret_cast<tw::WPARAM>(new std::vector<std::wstring>()), 1));
  tw::PumpPendingMessages();
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines, std::vector<std::wstring>{L"没有可识别的文件格式!"});
  EXPECT_EQ(failedShown.size(), 1u);
}

TEST_F(PageFlow, ClosingTheLoadingDialogHalfwayKeepsWhatWasLoadedAndIgnoresASecondDrop) {
  SDlgMain* main = StartWithPages();
  pages[5]->blockAt = 3;  // the third accepted path waits for the cancel
  auto files = std::make_unique<std::vector<std::wstring>>();
  files->push_back(L"/d/0.bad");
  for (int i = 1; i < 10; ++i) files->push_back(L"/d/" + std::to_wstring(i) + L".gif");
  bool closed = false;
  // Runs inside the modal hook while the loading dialog is on show. It waits up to 30 s for the
  // loading thread to block on the third accepted path, drops more files, then closes the loading
  // dialog.
  onLoading = [&](SDlgLoadingFiles& loading) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pages[5]->blocked.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(pages[5]->blocked.load()) << "the loading thread never reached the third path";
    // A drop while the loading dialog runs is ignored.
    ASSERT_TRUE(tw::PostMessage(main->GetHwnd(), UM_OPEN_FILES,
                                reinterpret_cast<tw::WPARAM>(new std::vector<std::wstring>{L"/d/late.gif"}), 5));
    // The late drop is handled and ignored while the loading dialog runs.
    tw::PumpPendingMessages();
    EXPECT_TRUE(loading.IsRunning());
    loading.SendMessage(tw::WM_CLOSE);  // as the close button does
    closed = true;
  };
  ASSERT_TRUE(tw::PostMessage(main->GetHwnd(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.release()), 5));
  tw::PumpPendingMessages();
  EXPECT_TRUE(closed);
  // Only the three paths loaded before the block are kept.
  EXPECT_EQ(pages[5]->list, (std::vector<std::wstring>{L"/d/1.gif", L"/d/2.gif", L"/d/3.gif"}));
  EXPECT_EQ(main->CurrentModule(), 5) << "the page with what was loaded is shown";
  ASSERT_EQ(failedShown.size(), 1u);
  EXPECT_EQ(failedShown[0].names, std::vector<std::wstring>{L"0.bad"});
  EXPECT_FALSE(main->LoadingDialog()->IsRunning());
  // loadingHeard gets -1 at the start, then a single end report of 3.
  EXPECT_EQ(pages[5]->loadingHeard, (std::vector<int>{-1, 3})) << "one end, after the thread was joined";
  // If a taskbar progress exists, it is hidden once loading has ended.
  if (const auto* progress = CTaskbarHelper::Instance().Progress()) { EXPECT_FALSE(progress->Visible()); }
}

}  // namespace
