/*
 * Lets the shared verb dispatch drive the main window through the IVerbHost interface.
 * MainVerbHost forwards each question or action to SDlgMain, the settings, the selection-list
 * folder or the archive jobs. InstallVerbDispatch installs the archive dialog routes and then a
 * command-line handler that wraps the main window in a short-lived host for each command line and
 * passes both to DispatchVerb.
 */
#include "app/shell/verbs/MainVerbHost.h"

#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowUtil.h"
#include "app/core/ui/WindowMessages.h"
#include "app/shell/loading/FailedFiles.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/pages/PageFactory.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/shell/settings/FileAssociations.h"
#include "app/shell/verbs/ArchiveDialogRoutes.h"
#include "app/shell/verbs/IArchiveJobs.h"
#include "app/shell/verbs/SelectionListReader.h"
#include "app/shell/verbs/VerbDispatch.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::shell {

namespace {

class MainVerbHost : public IVerbHost {
 public:
  explicit MainVerbHost(SDlgMain& main) : main_(main) {}
  bool HasCurrentPage() const override { return main_.CurrentPage() != nullptr; }
  int CurrentModule() const override { return main_.CurrentModule(); }
  // Parts() can be null, and then no page counts as present.
  bool HasPage(int module) const override { return main_.Parts() && main_.Parts()->Page(module); }
  // With no current page, leaving always succeeds. The page can refuse to be left for this module
  // and files; once it agrees, its part window is detached from the main window.
  bool LeaveCurrentPage(int module, const std::vector<std::wstring>& files) override {
    ICompressPart* page = main_.CurrentPage();
    if (!page) return true;
    if (!page->CanLeave(module, files)) return false;
    if (page->partWnd) DetachPart(main_, page->partWnd);
    return true;
  }
  void ShowNormal(bool foreground) override {
    main_.ShowWindow(tw::SW_SHOWNORMAL);
    if (foreground) ForceForeground(main_.GetHwnd());
  }
  // A window that is visible but minimized does not count as open for the user.
  bool IsOpenForUser() const override { return main_.IsVisible() && !tw::IsIconic(main_.GetHwnd()); }
  void Hide() override { main_.ShowWindow(tw::SW_HIDE); }
  void NothingToDo(const std::wstring& reason) override { main_.NothingToDo(reason); }
  void PostOpenFiles(std::vector<std::wstring> files, int module) override {
    // The file list goes onto the heap because the message carries only a pointer. Ownership is
    // released only after a successful post; when the post fails, unique_ptr frees the list here.
    auto heap = std::make_unique<std::vector<std::wstring>>(std::move(files));
    if (tw::PostMessage(main_.GetHwnd(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(heap.get()), module)) {
      heap.release();  // the main window frees it
    }
  }
  void ShowFailedFiles(const std::vector<std::wstring>& lines) override { tw::shell::ShowFailedFiles(lines); }
  void ReclaimAssociations() override { ReclaimLostAssociations(); }
  int DoubleClickSetting() const override { return GlobalSetting::Instance().doubleclickfile; }
  std::wstring ListFolder() const override { return SelectionListFolder(); }
  IArchiveJobs& Jobs() override { return ArchiveJobs(); }

 private:
  SDlgMain& main_;
};

}  // namespace

void InstallVerbDispatch() {
  InstallArchiveDialogRoutes();
  SDlgMain::SetCommandLineHandler([](SDlgMain& main, const CommandLineElements& commandLine) {
    // A stack host per command line; it refers to the main window only while DispatchVerb runs.
    MainVerbHost host(main);
    DispatchVerb(host, commandLine);
  });
}

}  // namespace tw::shell
