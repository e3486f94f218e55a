#include "app/shell/startup/StartupSequence.h"

namespace tw::shell {

namespace {

// How often a later instance may find the lock holder gone and try again.
constexpr int kMaxRoleAttempts = 5;

int RunRole(IStartupSteps& steps, const CommandLineElements& args, bool haveDisplay) {
  for (int attempt = 0;; ++attempt) {
    const InstanceRole role = steps.TakeInstanceRole();
    if (role == InstanceRole::kFirst) break;
    if (role == InstanceRole::kNoLock) {
      steps.ReportNoLock();
      return kExitNoLock;
    }
    // A start without arguments while the program runs ends at once.
    if (args.empty()) return 0;
    const HandOverResult result = steps.HandOver(args);
    if (result == HandOverResult::kDelivered) return 0;
    if (result == HandOverResult::kFailed || attempt + 1 == kMaxRoleAttempts) {
      steps.ReportHandOverFailed();
      return kExitHandOverFailed;
    }
  }
  if (!haveDisplay) {
    steps.ReportNoDisplay();
    return kExitNoDisplay;
  }
  // The user's part of the installation is made at the first start, so the
  // check finds it whenever it can be made at all.
  if (!steps.CreateDataFolder(args)) {
    steps.ReportNoDataFolder();
    return kExitNoDataFolder;
  }
  if (!steps.CheckInstallation()) {
    steps.ShowIncompleteInstallation();
    return 0;
  }
  steps.CreateToastWindow();
  return steps.RunMainWindow(args);
}

}  // namespace

int RunStartup(IStartupSteps& steps, const CommandLineElements& args) {
  steps.StartCrashCatching();
  const bool haveDisplay = steps.StartToolkit();
  steps.RegisterObjectFactories();
  steps.LoadResources();
  steps.InstallTranslator();
  steps.LoadGlobalSetting();
  steps.LoadLanguagePacks();
  steps.LoadThemeTables();
  const int code = RunRole(steps, args, haveDisplay);
  steps.Teardown();
  return code;
}

}  // namespace tw::shell
