// The start-up order and the two roles, through fake steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/startup/StartupSequence.h"

namespace {

class FakeSteps : public IStartupSteps {
 public:
  std::vector<std::string> calls;
  bool display = true;
  bool first = true;
  bool installed = true;
  bool handOverWorks = true;
  int loopResult = 7;
  CommandLineElements mainArgs;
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
  bool IsFirstInstance() override {
    calls.push_back("guard");
    return first;
  }
  bool CheckInstallation() override {
    calls.push_back("installed?");
    return installed;
  }
  void ShowIncompleteInstallation() override { calls.push_back("incomplete-tip"); }
  void ReportNoDisplay() override { calls.push_back("no-display"); }
  void CreateDataFolder() override { calls.push_back("data-folder"); }
  void CreateToastWindow() override { calls.push_back("toast"); }
  int RunMainWindow(const CommandLineElements& args) override {
    calls.push_back("main-window");
    mainArgs = args;
    return loopResult;
  }
  bool HandOver(const CommandLineElements& args) override {
    calls.push_back("hand-over");
    handedOver = args;
    return handOverWorks;
  }
  void ReportHandOverFailed() override { calls.push_back("hand-over-failed"); }
  void Teardown() override { calls.push_back("teardown"); }
};

const std::vector<std::string> kCommon = {"crash",    "toolkit", "factories", "resources", "translator",
                                          "settings", "packs",   "themes",    "guard"};

std::vector<std::string> With(std::vector<std::string> tail) {
  std::vector<std::string> all = kCommon;
  all.insert(all.end(), tail.begin(), tail.end());
  return all;
}

TEST(StartupSequence, FirstInstanceRunsTheMainWindowAndReturnsItsLoopResult) {
  FakeSteps steps;
  EXPECT_EQ(RunStartup(steps, {L"compressimage", L"list"}), 7);
  EXPECT_EQ(steps.calls, With({"installed?", "data-folder", "toast", "main-window", "teardown"}));
  EXPECT_EQ(steps.mainArgs, (CommandLineElements{L"compressimage", L"list"}));
}

TEST(StartupSequence, Roles) {
  struct Case {
    const char* what;
    bool display, first, installed, handOverWorks;
    CommandLineElements args;
    int code;
    std::vector<std::string> tail;
  };
  const std::vector<Case> cases = {
      {"later instance without arguments ends at once", true, false, true, true, {}, 0, {"teardown"}},
      {"later instance hands over", true, false, true, true, {L"extract", L"x"}, 0, {"hand-over", "teardown"}},
      {"one element also travels", true, false, true, true, {L"word"}, 0, {"hand-over", "teardown"}},
      {"failed hand-over is reported and ends with 0", true, false, true, false, {L"extract", L"x"}, 0,
       {"hand-over", "hand-over-failed", "teardown"}},
      {"later instance needs no display", false, false, true, true, {L"extract", L"x"}, 0, {"hand-over", "teardown"}},
      {"first instance without display", false, true, true, true, {}, kExitNoDisplay, {"no-display", "teardown"}},
      {"incomplete installation shows the tip and ends", true, true, false, true, {}, 0,
       {"installed?", "incomplete-tip", "teardown"}},
  };
  for (const Case& c : cases) {
    FakeSteps steps;
    steps.display = c.display;
    steps.first = c.first;
    steps.installed = c.installed;
    steps.handOverWorks = c.handOverWorks;
    EXPECT_EQ(RunStartup(steps, c.args), c.code) << c.what;
    EXPECT_EQ(steps.calls, With(c.tail)) << c.what;
  }
}

}  // namespace
