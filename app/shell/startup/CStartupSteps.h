#pragma once
// The real start-up steps of TWZip on Linux: the crash catcher, GTK on X11,
// the toolkit application over the resources beside the program, the
// translator and packs, the settings, the single-instance guard, the main
// window and the hand-over.
#include <memory>

#include "app/shell/startup/StartupSequence.h"

namespace tw::core {
class CBLLDumpCatchUpload;
class CFaultKeepDll;
}  // namespace tw::core

namespace tw::ui {
class UiApp;
}

namespace tw::shell {

class CStartupSteps : public IStartupSteps {
 public:
  CStartupSteps();
  ~CStartupSteps() override;

  void StartCrashCatching() override;
  bool StartToolkit() override;
  void RegisterObjectFactories() override;
  void LoadResources() override;
  void InstallTranslator() override;
  void LoadGlobalSetting() override;
  void LoadLanguagePacks() override;
  void LoadThemeTables() override;
  InstanceRole TakeInstanceRole() override;
  void ReportNoLock() override;
  bool CheckInstallation() override;
  void ShowIncompleteInstallation() override;
  void ReportNoDisplay() override;
  bool CreateDataFolder(const CommandLineElements& args) override;
  void ReportNoDataFolder() override;
  void CreateToastWindow() override;
  int RunMainWindow(const CommandLineElements& args) override;
  HandOverResult HandOver(const CommandLineElements& args) override;
  void ReportHandOverFailed() override;
  void Teardown() override;

 private:
  std::unique_ptr<core::CFaultKeepDll> faultKeep_;
  std::unique_ptr<core::CBLLDumpCatchUpload> crashObserver_;
  std::unique_ptr<tw::ui::UiApp> app_;
};

// The resource folder of the program: "res" in its data folder.
std::string ProgramResourceFolder();

}  // namespace tw::shell
