#include "app/shell/startup/CStartupSteps.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>

#include "app/core/files/AppFolders.h"
#include "app/core/files/DesktopOpen.h"
#include "app/core/maker/CBLLDumpCatchUpload.h"
#include "app/core/maker/CFaultKeepDll.h"
#include "app/core/process/CSingleExe.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/settings/Installation.h"
#include "app/core/text/TextUtil.h"
#include "app/shell/verbs/MainVerbHost.h"
#include "app/shell/verbs/SelectionListReader.h"
#include "app/core/files/OsPath.h"
#include "app/core/ui/UiBridge.h"
#include "app/ui/dialogs/CTipUserPrompt.h"
#include "app/shell/handover/CommandLineHandOver.h"
#include "app/ui/windows/SDlgToastOwn.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/mainwnd/SPartBottomOvs.h"
#include "app/shell/startup/HeldCommandLines.h"
#include "app/shell/classes/ModulePages.h"
#include "app/shell/classes/ShellClasses.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/InstallLayout.h"
#include "platform/base/KnownFolders.h"
#include "platform/image/CMagickRuntime.h"
#include "platform/maker/FaultKeepApi.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/gtk/GtkFilePicker.h"
#include "platform/ui/gtk/GtkWindowSystem.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::shell {

namespace {

// The desktop asks the program to end (logout, kill, Ctrl+C in a terminal):
// close as the close button would, without the question.
gboolean OnTerminate(gpointer) {
  // An open file chooser runs GTK's own nested loop, which neither our close
  // nor our quit ends: it is cancelled first, so the loops below it return.
  if (auto* app = tw::ui::UiApp::Current()) app->FilePicker().Close();
  if (SDlgMain* main = SDlgMain::Current()) {
    main->CloseWithoutQuestion();
  } else {
    tw::PostQuitMessage(0);
  }
  return G_SOURCE_CONTINUE;
}

// A start that cannot go on because of a folder the person can fix: the
// tip names it (without the trailing slash) in the translated `format`.
void ShowFolderTip(const std::wstring& format, std::wstring folder) {
  while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  if (auto prompt = GetUserPrompt())
    prompt->ShowTip({L"TollwickZip", {FormatWString(format, folder)}, TrText(L"确定"), L""});
}

}  // namespace

std::string ProgramResourceFolder() { return tw::DataDir() + "/res"; }

CStartupSteps::CStartupSteps() = default;
CStartupSteps::~CStartupSteps() = default;

void CStartupSteps::StartCrashCatching() {
  faultKeep_ = std::make_unique<CFaultKeepDll>();
  if (faultKeep_->Load()) {
    if (auto* exported = faultKeep_->GetInterface()) {
      if (auto* manager = exported->GetDumpCatchMgr()) {
        crashObserver_ = std::make_unique<CBLLDumpCatchUpload>();
        manager->SetObserver(crashObserver_.get());
      }
    }
  }
}

bool CStartupSteps::StartToolkit() {
  app_ = std::make_unique<tw::ui::UiApp>();
  app_->SetHostClassName(L"MainClsTWZIP");
  SetTextTranslator([app = app_.get()](const std::wstring& text) { return app->Tr(text); });
  // The environment changes while no other thread is at work.
  // Absolute window positions need X11; GTK would pick Wayland otherwise.
  ::setenv("GDK_BACKEND", "x11", 1);
  if (const auto cache = ToOsPath(GetImageCacheDir())) tw::image::CMagickRuntime::SearchOwnPolicyFirst(*cache);
  auto gtk = tw::ui::GtkWindowSystem::Open();
  if (!gtk) return false;
  app_->SetWindowSystem(gtk);
  app_->SetFilePicker(std::make_shared<tw::ui::GtkFilePicker>());
  InstallTipUserPrompt();
  g_unix_signal_add(SIGTERM, OnTerminate, nullptr);
  g_unix_signal_add(SIGINT, OnTerminate, nullptr);
  return true;
}

void CStartupSteps::RegisterObjectFactories() {
  RegisterShellClasses(app_->Factory());
  RegisterModulePages();
}

void CStartupSteps::LoadResources() {
  if (!app_->Resources().AddFolder(ProgramResourceFolder())) {
    tw::OutputDebugText("start-up: no resources in " + ProgramResourceFolder() + "\n");
    return;
  }
  std::vector<tw::ui::LayoutNode> layouts;
  for (const wchar_t* type : {L"LAYOUT", L"LAYOUTGLOBAL"}) {
    for (const auto& name : app_->Resources().Names(type)) {
      if (auto node = app_->LoadLayout(std::wstring(type) + L":" + name)) layouts.push_back(std::move(*node));
    }
  }
  app_->NameTable().Install(tw::ui::NamedIdTable::Compile(layouts, 65536));
}

void CStartupSteps::InstallTranslator() {
  // The translator is the toolkit application's own; the packs fill it.
}

void CStartupSteps::LoadGlobalSetting() { GlobalSetting::Instance().Load(); }

void CStartupSteps::LoadLanguagePacks() {
  tw::ui::LoadLanguagePacks(*app_, L"en", L"lang", L"en", L"LANGGLOBAL");
}

void CStartupSteps::LoadThemeTables() { app_->LoadGlobalTables(); }

InstanceRole CStartupSteps::TakeInstanceRole() {
  CSingleExe& guard = CSingleExe::Instance();
  guard.mutexName = L"MUTEX_TWZip";
  guard.windowClass = L"MainClsTWZIP";
  SetSingleExeWindowTitle(L"TollwickZip");
  // How long a later instance waits for the running one's hand-over channel;
  // a first instance on a busy machine takes seconds to open its window.
  guard.waitMs = 30000;
  guard.activate = false;
  switch (guard.TakeRole()) {
    case CSingleExe::Role::First:
      return InstanceRole::kFirst;
    case CSingleExe::Role::Later:
      return InstanceRole::kLater;
    case CSingleExe::Role::NoLock:
      break;
  }
  return InstanceRole::kNoLock;
}

void CStartupSteps::ReportNoLock() {
  tw::OutputDebugText(
      "TWZip: the single-instance lock cannot be taken (neither $XDG_RUNTIME_DIR nor the data folder is a usable "
      "private folder of this user); TWZip does not start\n");
  ShowFolderTip(TrText(L"程序无法启动：无法使用文件夹%s。请检查该文件夹是否属于您且可写入。"), CSingleExe::LockFolder());
}

bool CStartupSteps::CheckInstallation() { return ::CheckInstallation(); }

void CStartupSteps::ShowIncompleteInstallation() {
  auto prompt = GetUserPrompt();
  if (prompt && prompt->ShowTip({L"TollwickZip", {TrText(L"检测到程序不完整，请重新下载安装！")}, TrText(L"下载软件"),
                                 TrText(L"取消")}) == 1) {
    std::wstring url = std::wstring(kProductSite) + L"zip";
    OpenWebPage(url);
  }
}

void CStartupSteps::ReportNoDisplay() {
  tw::OutputDebugText(
      "TWZip: cannot open the X display (DISPLAY is not set or not reachable); "
      "without a desktop try: scripts/run --screenshot FILE\n");
}

bool CStartupSteps::CreateDataFolder(const CommandLineElements& args) {
  if (!InstallForCurrentUser()) {
    tw::OutputDebugText("start-up: cannot create the data folder " + ToOsPath(GetDataDir()).value_or("") +
                        " or its config.ini\n");
    return false;
  }
  // Lists left by a program that was killed before it read them.
  RemoveStaleSelectionLists(SelectionListFolder(), ListNameOf(args));
  return true;
}

void CStartupSteps::ReportNoDataFolder() {
  ShowFolderTip(TrText(L"无法创建或写入数据文件夹%s，请检查该文件夹是否可写入。"), GetDataDir());
}

void CStartupSteps::CreateToastWindow() { SDlgToastOwn::Instance(); }

int CStartupSteps::RunMainWindow(const CommandLineElements& args) {
  InstallVerbDispatch();
  SDlgMain* main = SDlgMain::GetInstance(args);
  if (!main) {
    tw::OutputDebugText("TWZip: the main window cannot be created\n");
    return 1;
  }
  const int code = tw::RunMessageLoop();
  const std::vector<CommandLineElements> held = main->TakeHeldCommandLines();
  const bool endedByDesktop = main->EndedByDesktop();
  SDlgToastOwn::DestroyInstance();
  SDlgMain::DeleteInstance();
  // A job's last act may have been to show its output in the file manager.
  if (!FinishDesktopRequests(std::chrono::seconds(6))) {
    tw::OutputDebugText("TWZip: the file manager did not answer before the end\n");
  }
  // The user asked for these after asking to close: a new start acts on
  // them. A desktop that ends the program (logout, kill) must not see it
  // start again.
  if (endedByDesktop) {
    DropHeldCommandLines(held, SelectionListFolder());
  } else {
    PassOnHeldCommandLines(held, tw::ProgramPath(), SelectionListFolder());
  }
  return code;
}

HandOverResult CStartupSteps::HandOver(const CommandLineElements& args) {
  CSingleExe& guard = CSingleExe::Instance();
  // Taking the lock tells whether its holder still lives; whoever gets it
  // keeps it and becomes the first instance.
  return HandOverToRunningInstance(args, guard.waitMs, [&guard] { return guard.TakeRole() == CSingleExe::Role::Later; });
}

void CStartupSteps::ReportHandOverFailed() {
  tw::OutputDebugText("TWZip: the running instance did not take the command line; it is lost\n");
}

void CStartupSteps::Teardown() {
  SetUserPrompt(nullptr);
  SetTextTranslator(nullptr);
  app_.reset();
  crashObserver_.reset();
  faultKeep_.reset();
}

}  // namespace tw::shell
