#include "app/shell/startup/StartupSequence.h"

namespace {

int RunRole(IStartupSteps& steps, const CommandLineElements& args, bool haveDisplay) {
  if (!steps.IsFirstInstance()) {
    // A start without arguments while the program runs ends at once.
    if (args.empty()) return 0;
    if (!steps.HandOver(args)) steps.ReportHandOverFailed();
    return 0;
  }
  if (!haveDisplay) {
    steps.ReportNoDisplay();
    return kExitNoDisplay;
  }
  if (!steps.CheckInstallation()) {
    steps.ShowIncompleteInstallation();
    return 0;
  }
  steps.CreateDataFolder();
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
