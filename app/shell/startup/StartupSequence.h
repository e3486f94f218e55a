#pragma once
// The program's start-up order and its two roles, over steps that the real
// program implements (CStartupSteps) and tests replace with fakes.
//
// Order: crash catching, the toolkit, the object factories, resources with
// the element name table, the translator, the global settings, the language
// packs, the theme tables, the single-instance guard. Then the first
// instance makes the user's data folder with its "config.ini" (never
// replacing one), checks its installation, makes the toast window and runs
// the main window; a later instance hands its command line
// over and ends. When the instance holding the lock ends before it took
// the command line, the later one tries to become the first itself. A lock
// that cannot be taken at all, and a data folder that cannot be made, are
// told in a tip that names the folder. Teardown runs on every path.
//
// Exit codes: the main window's loop result for a first instance that ran
// it; kExitNoDisplay when the first instance has no display to open its
// window on; kExitHandOverFailed when the command line reached no
// instance; kExitNoLock when the single-instance lock cannot be taken;
// kExitNoDataFolder when the data folder cannot be made; 0 on every other
// path.
#include "app/shell/handover/CommandLineFrame.h"
#include "app/shell/handover/CommandLineHandOver.h"

namespace tw::shell {

inline constexpr int kExitBadArguments = 2;  // before the sequence: see ProgramArguments
inline constexpr int kExitNoDisplay = 3;
inline constexpr int kExitHandOverFailed = 4;
inline constexpr int kExitNoLock = 5;
inline constexpr int kExitNoDataFolder = 6;

enum class InstanceRole { kFirst, kLater, kNoLock };

class IStartupSteps {
 public:
  virtual ~IStartupSteps() = default;
  virtual void StartCrashCatching() = 0;
  // False when no display can be opened; windows are then impossible, but a
  // later instance can still hand its command line over.
  virtual bool StartToolkit() = 0;
  virtual void RegisterObjectFactories() = 0;
  virtual void LoadResources() = 0;
  virtual void InstallTranslator() = 0;
  virtual void LoadGlobalSetting() = 0;
  virtual void LoadLanguagePacks() = 0;
  virtual void LoadThemeTables() = 0;
  virtual InstanceRole TakeInstanceRole() = 0;
  // On standard error and, with a display, in a tip naming the folder.
  virtual void ReportNoLock() = 0;
  // First instance.
  virtual void ReportNoDisplay() = 0;
  // The data folder (mode 0700) with an empty "config.ini" when missing; also
  // removes the lists no one will read, never the one `args` name. False
  // when the folder or its "config.ini" cannot be made.
  virtual bool CreateDataFolder(const CommandLineElements& args) = 0;
  virtual void ReportNoDataFolder() = 0;
  virtual bool CheckInstallation() = 0;
  virtual void ShowIncompleteInstallation() = 0;
  virtual void CreateToastWindow() = 0;
  virtual int RunMainWindow(const CommandLineElements& args) = 0;
  // Later instance.
  virtual HandOverResult HandOver(const CommandLineElements& args) = 0;
  virtual void ReportHandOverFailed() = 0;
  virtual void Teardown() = 0;
};

// `args` are the elements after the program path.
int RunStartup(IStartupSteps& steps, const CommandLineElements& args);

}  // namespace tw::shell
