// The start-up order and the two roles, through fake steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/startup/StartupSequence.h"

using namespace tw::core;
using namespace tw::shell;

namespace {

// Each step records its name in `calls` and returns the result set in its fields. The arguments
// given to the data-folder, main-window and hand-over steps are kept so the tests can compare
// them.
class FakeSteps : public IStartupSteps {
 public:
  std::vector<std::string> calls;
  bool display = true;
  // Roles the guard gives, one per call; the last repeats.
  std::vector<InstanceRole> roles = {InstanceRole::kFirst};
  std::size_t roleCalls = 0;
  bool installed = true;
  bool dataFolder = true;
  HandOverResult handOver = HandOverResult::kDelivered;
  int loopResult = 7;
  CommandLineElements mainArgs;
  CommandLineElements dataFolderArgs;
  CommandLineElements handedOver;

  void StartCrashCatching() override { calls.push_back("crash"); }
  bool StartToolkit() override {
    calls.push_back("toolkit");
    return display;
  }
  void RegisterObjectFactories() override { calls.push_back("factories"); }
  void LoadResources() override { calls.push_back("resources"); }
  void InstallTranslator() override { calls.push_back("translator"); }
  void LoadGlobalSetting() override { calls.push_back("settings"); }
  void LoadLanguagePacks() override { calls.push_back("packs"); }
  void LoadThemeTables() override { calls.push_back("themes"); }
  InstanceRole TakeInstanceRole() override {
    calls.push_back("guard");
    // The index stops at the last entry, so {kLater, kFirst} gives kLater on the first call and
    // kFirst on every call after it.
    return roles[std::min(roleCalls++, roles.size() - 1)];
  }
  void ReportNoLock() override { calls.push_back("no-lock"); }
  bool CheckInstallation() override {
    calls.push_back("installed?");
    return installed;
  }
  void ShowIncompleteInstallation() override { calls.push_back("incomplete-tip"); }
  void ReportNoDisplay() override { calls.push_back("no-display"); }
  bool CreateDataFolder(const CommandLineElements& args) override {
    calls.push_back("data-folder");
    dataFolderArgs = args;
    return dataFolder;
  }
  void ReportNoDataFolder() override { calls.push_back("no-data-folder"); }
  void CreateToastWindow() override { calls.push_back("toast"); }
  int RunMainWindow(const CommandLineElements& args) override {
    calls.push_back("main-window");
    mainArgs = args;
    return loopResult;
  }
  HandOverResult HandOver(const CommandLineElements& args) override {
    calls.push_back("hand-over");
    handedOver = args;
    return handOver;
  }
  void ReportHandOverFailed() override { calls.push_back("hand-over-failed"); }
  void Teardown() override { calls.push_back("teardown"); }
};

// The steps every run goes through, in this order, before the path splits on the role the guard
// returns.
const std::vector<std::string> kCommon = {"crash",    "toolkit", "factories", "resources", "translator",
                                          "settings", "packs",   "themes",    "guard"};

// Takes `tail` by value and appends it to a copy of kCommon, giving the full call list expected
// for one path.
std::vector<std::string> With(std::vector<std::string> tail) {
  std::vector<std::string> all = kCommon;
  all.insert(all.end(), tail.begin(), tail.end());
  return all;
}

TEST(StartupSequence, FirstInstanceRunsTheMainWindowAndReturnsItsLoopResult) {
  FakeSteps steps;
  EXPECT_EQ(RunStartup(steps, {L"compressimage", L"list"}), 7);
  // The data folder is made before the installation is checked, and the toast window exists before
  // the main window runs; teardown always comes last.
  EXPECT_EQ(steps.calls, With({"data-folder", "installed?", "toast", "main-window", "teardown"}));
  EXPECT_EQ(steps.mainArgs, (CommandLineElements{L"compressimage", L"list"}));
  // The data-folder step is given the same command line as the main window.
  EXPECT_EQ(steps.dataFolderArgs, steps.mainArgs);
}

// Where the order matters to a person: a later instance whose running
// instance ended before taking its command line becomes the first one and
// runs it; a hand-over that fails or a lock that cannot be taken is an error,
// never a silent success.
TEST(StartupSequence, Roles) {
  using R = InstanceRole;
  using H = HandOverResult;
  // One row of the role table: the fakes' settings, the command line, the expected exit code, and
  // the calls expected after kCommon.
  struct Case {
    const char* what;
    bool display;
    std::vector<InstanceRole> roles;
    bool installed;
    bool dataFolder;
    HandOverResult handOver;
    CommandLineElements args;
    int code;
    std::vector<std::string> tail;
  };
  // With a holder that always ends, the guard answers kLater every time. The trace then shows five
  // hand-overs with a new guard call between each two, four in all, and the fifth kHolderGone ends
  // as a failed hand-over. When the data folder fails, "installed?" is never called, so the
  // data-folder error is the one reported.
  const std::vector<Case> cases = {
      {"later instance without arguments ends at once", true, {R::kLater}, true, true, H::kDelivered, {}, 0,
       {"teardown"}},
      {"later instance hands over", true, {R::kLater}, true, true, H::kDelivered, {L"extract", L"x"}, 0,
       {"hand-over", "teardown"}},
      {"failed hand-over is an error", true, {R::kLater}, true, true, H::kFailed, {L"extract", L"x"},
       kExitHandOverFailed, {"hand-over", "hand-over-failed", "teardown"}},
      {"the holder ended first: this one runs its command line", true, {R::kLater, R::kFirst}, true, true,
       H::kHolderGone, {L"extract", L"x"}, 7,
       {"hand-over", "guard", "data-folder", "installed?", "toast", "main-window", "teardown"}},
      {"holders that keep ending do not loop for ever", true, {R::kLater}, true, true, H::kHolderGone,
       {L"extract", L"x"}, kExitHandOverFailed,
       {"hand-over", "guard", "hand-over", "guard", "hand-over", "guard", "hand-over", "guard", "hand-over",
        "hand-over-failed", "teardown"}},
      {"later instance needs no display", false, {R::kLater}, true, true, H::kDelivered, {L"extract", L"x"}, 0,
       {"hand-over", "teardown"}},
      {"no lock is reported", true, {R::kNoLock}, true, true, H::kDelivered, {}, kExitNoLock, {"no-lock", "teardown"}},
      {"first instance without display", false, {R::kFirst}, true, true, H::kDelivered, {}, kExitNoDisplay,
       {"no-display", "teardown"}},
      {"incomplete installation shows the tip and ends", true, {R::kFirst}, false, true, H::kDelivered, {}, 0,
       {"data-folder", "installed?", "incomplete-tip", "teardown"}},
      {"a data folder that cannot be made is told, not the incomplete installation", true, {R::kFirst}, false, false,
       H::kDelivered, {}, kExitNoDataFolder, {"data-folder", "no-data-folder", "teardown"}},
  };
  // Each case gets new FakeSteps, so neither calls nor the role index carry over from the case
  // before it.
  for (const Case& c : cases) {
    FakeSteps steps;
    steps.display = c.display;
    steps.roles = c.roles;
    steps.installed = c.installed;
    steps.dataFolder = c.dataFolder;
    steps.handOver = c.handOver;
    EXPECT_EQ(RunStartup(steps, c.args), c.code) << c.what;
    EXPECT_EQ(steps.calls, With(c.tail)) << c.what;
  }
}

}  // namespace
