#pragma once
// The end-to-end harness: the real TWZip from the build tree (or the copy
// $TW_E2E_PROGRAM names) on the test display (Xvfb in CI), in a private HOME
// with its data folder installed,
// driven with real X input through xdotool, observed through its debug
// output, its windows and its exit status. A failing test leaves a
// screenshot of the whole screen in <build>/tests/e2e-failures.
//
// Later user flows add their tests beside the start-up's, with this fixture.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/WindowManager.h"
#include "tests/support/HangLimit.h"

namespace e2e {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int CentreX() const { return (left + right) / 2; }
  int CentreY() const { return (top + bottom) / 2; }
  bool operator==(const Rect&) const = default;
};

// A started TWZip: its process and the file that collects its output.
struct Program {
  pid_t pid = -1;
  std::string log;
  int exitCode = -1;  // once it has ended
};

// Runs a program (no shell) and returns what it wrote to standard output;
// nullopt when it could not start, failed, or outlived the time-out.
std::optional<std::string> RunCapture(const std::vector<std::string>& argv, int timeoutMs = twtest::kHangLimitMs);

// Pixels of exactly the colour in a PNG, within the region when one is given;
// -1 when the picture cannot be read.
int ColorPixels(const std::string& png, unsigned char r, unsigned char g, unsigned char b,
                const std::optional<Rect>& region = std::nullopt);
// Where an element a window reports (relative to it, in `scale` times the
// reported pixels) lies on the screen.
Rect OnScreen(const Rect& element, const Rect& window, int scale = 1);
// The RGB bytes of a region of a PNG, row by row (empty when it cannot be
// read): two looks at the screen compare equal when nothing there changed.
std::string RegionPixels(const std::string& png, const Rect& region);

// A page's output of `title` beside its source in `folder`, in whichever form
// the data folder's settings choose (a "TollwickZip" subfolder, or a free name
// beside the source); empty when there is none yet.
std::string PageOutputOf(const std::string& folder, const std::string& title, const std::string& ext);

// The rows of the list's latest element report: the elements named `cell`
// reported after the last line of the list itself (a report lists the
// list before its rows).
std::vector<Rect> ReportedRows(const std::string& log, const std::string& list, const std::string& cell);

class Session : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Root() const { return root_; }
  std::string TWZipPath() const;
  // Starts TWZip with the arguments; extra environment as "NAME=value";
  // through `launcher` (a program and its arguments) when one is given.
  Program& Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                 const std::vector<std::string>& launcher = {});
  // Waits for the program's end; false when it still runs after the time-out.
  bool WaitExit(Program& p, int timeoutMs = twtest::kHangLimitMs);
  // From now on a program that a started TWZip starts and leaves behind at
  // its end becomes this test's child (a subreaper), to be waited for.
  void AdoptOrphans();
  // Such a TWZip, once it is this test's child, waited for; its output goes
  // where its starter's went. Null when none came.
  Program* WaitForAdopted(const Program& starter, int timeoutMs = twtest::kHangLimitMs);
  // The program's output so far.
  std::string Log(const Program& p) const;
  // Waits until the output holds the text.
  bool WaitForLog(const Program& p, const std::string& text, int timeoutMs = twtest::kHangLimitMs);
  // Waits until the latest element report of the list `list` holds `count`
  // rows, counted by their element `cell`, and the main window takes clicks
  // again (WaitForNoMask): a page shows its start button before the loading
  // dialog has listed every file, and reports a row while the dialog is
  // still up.
  bool WaitForRows(const Program& p, const std::string& list, const std::string& cell, size_t count,
                   int timeoutMs = twtest::kHangLimitMs);
  // Waits until the program shows no mask, the nameless window that dims its
  // main window under a dialog (the loading dialog, a tip) or while a page
  // works: a click on the main window before lands on the mask.
  bool WaitForNoMask(const Program& p, int timeoutMs = twtest::kHangLimitMs);
  // The ids of the visible windows (a failure when they cannot be listed).
  std::set<std::string> VisibleWindows();
  // A window of a running program this test started that was not visible
  // before and is still there, waited for.
  std::string WaitForNewWindow(const std::set<std::string>& before, int timeoutMs = twtest::kHangLimitMs);
  // Waits until the window is no longer visible.
  bool WaitForWindowGone(const std::string& windowId, int timeoutMs = twtest::kHangLimitMs);
  // Whether the first window stands above the second: from the window
  // manager's stacking list when one runs, else from the screen's.
  std::optional<bool> IsAbove(const std::string& upper, const std::string& lower);
  void Key(const std::string& keys);
  // Waits until the region of the screen differs from `before` and holds
  // still for one more look (a window that draws in steps has finished); the
  // last look, or empty at the deadline. An empty `before` waits only for
  // stillness.
  std::string WaitSettled(const Rect& region, const std::string& before = {}, int timeoutMs = twtest::kHangLimitMs);
  // Each key `delayMs` after the one before.
  void Type(const std::string& text, int delayMs = 30);
  // Answers a GTK file chooser with the path typed into its location entry,
  // until the chooser has gone; false when it stays. The keys go
  // `keyDelayMs` apart (a slow typist where a test wants one).
  bool ChooseInFileChooser(const std::string& chooser, const std::string& path, int keyDelayMs = 30);
  // Cancels a file chooser, and a message it shows; true once it has gone.
  bool CancelFileChooser(const std::string& chooser);
  // Picks `path` in a chooser that `open` brings up (empty when none came)
  // until the list holds `rows` rows (counted by `cell`), in up to three
  // choosers. Each try waits for the rows before the next, which would list
  // the file twice: on a busy machine a chooser may take the path though it
  // seemed to stay, and the listing may be slow. A completion that named
  // another file makes the page say it skipped it; that tip is answered.
  bool PickUntilListed(const Program& p, const std::function<std::string()>& open, const std::string& path,
                       const std::string& list, const std::string& cell, size_t rows, int keyDelayMs = 30);
  // From the home view of a started program: its add-files button, the file
  // answered in the chooser, and the compress dialog that opens for it; the
  // dialog's window, or empty.
  std::string OpenCompressDialog(const Program& p, const std::string& file);
  // The first visible window whose name matches the pattern and which is
  // still there when its geometry is read, waited for; empty when none
  // appeared.
  std::string WaitForWindow(const std::string& namePattern, int timeoutMs = twtest::kHangLimitMs);
  // The main window ("TollwickZip") of a running program this test started,
  // shown where it stays: on two looks a moment apart it is shown with the
  // same geometry. Empty when none appeared.
  std::string WaitForMainWindow(int timeoutMs = twtest::kHangLimitMs);
  // Screen rectangle of an X window; none when it has closed.
  std::optional<Rect> WindowGeometry(const std::string& windowId);
  // The element rectangles TWZip reports (started with TW_REPORT_ELEMENTS=1),
  // relative to its window.
  std::map<std::string, Rect> Elements(const Program& p) const;
  // The text a reported element showed last ("\n" for a line break); none
  // when it reported none.
  std::optional<std::string> ElementText(const Program& p, const std::string& name) const;
  // Moves the pointer there and waits until it has arrived.
  void MovePointer(int screenX, int screenY);
  // Waits for a tip window and answers it with Enter (its default button),
  // as a person does with the pointer on it, then for it to go; false when
  // none came. The start-up's tips take the program's name as their title.
  bool AnswerTip(int timeoutMs = twtest::kHangLimitMs, const std::string& titlePattern = "^Tip$");
  void Click(int screenX, int screenY);
  // Clicks the centre of a reported element of the window at that rectangle.
  void ClickElement(const Program& p, const Rect& window, const std::string& name);
  bool Screenshot(const std::string& path);
  // Clicks an element of a job's progress window (reported as "tiph.NAME").
  void ClickProgressElement(const Program& p, const std::string& window, const std::string& name);
  // Waits for the finish view of the progress window and closes it.
  void CloseFinishView(const Program& p, const std::string& titlePattern);

  // Starts a window manager (openbox) on the display and waits until it
  // manages windows; it ends with the test. False when it cannot run.
  bool StartWindowManager();
  // X property of a window (or of the root window for "-root"), as xprop prints it.
  std::string WindowProperty(const std::string& windowId, const std::string& property);

  // The folder the file-manager extension writes its selection lists to.
  std::string ListFolder() const { return root_ + "/data/TWZip/temp/"; }
  // Writes a selection list of the paths there; its name.
  std::string WriteList(const std::vector<std::wstring>& paths);

  // A session is a user who has started TWZip before: the data folder is
  // there. A fixture that clears this meets a user's first start.
  bool dataFolderMade_ = true;
  // The copy of TWZip a test starts; when empty, the one TW_E2E_PROGRAM
  // names, else the build tree's.
  std::string program_;

 private:
  // The visible windows of the running programs this test started that meet
  // the xdotool search conditions.
  std::vector<std::string> ProgramWindows(const std::vector<std::string>& conditions);
  // Those of one program; nullopt when they cannot be listed.
  std::optional<std::vector<std::string>> WindowsOf(const Program& p, const std::vector<std::string>& conditions);
  // Waits until the ended program's windows have left the display.
  void ExpectWindowsClosed(const Program& p);

  std::string root_;
  std::deque<Program> programs_;  // stable: tests hold references
  bool adopting_ = false;
  std::unique_ptr<Openbox> windowManager_;
};

// A session run once per desktop, its parameter: under openbox the window
// manager runs for the test.
class DesktopSession : public Session, public ::testing::WithParamInterface<Desktop> {
 protected:
  void SetUp() override;
};

}  // namespace e2e
