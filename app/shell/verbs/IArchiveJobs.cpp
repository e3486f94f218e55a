#include "app/shell/verbs/IArchiveJobs.h"

#include "app/archive/dialogs/SDlgFileDeCompress.h"
#include "app/core/ui/WindowMessages.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/verbs/ArchiveDialogRoutes.h"
#include "platform/base/DebugOutput.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"

using namespace tw::archive;
using namespace tw::core;

namespace tw::shell {

namespace {

// The jobs, the extract dialogs and the compress dialog live in or over the
// main window. Without a main window a request is reported, so a shell verb
// never ends in nothing.
class MainWindowArchiveJobs : public IArchiveJobs {
 public:
  void StartExtractJob(const std::vector<std::wstring>& archives, const FileUnCompressParam& param) override {
    if (SDlgMain* main = SDlgMain::Current()) {
      main->StartExtractJob(archives, param);
    } else {
      Report(L"extract job, mode " + std::to_wstring(param.mode), archives.size());
    }
  }
  void StartCompressHereJob(const std::vector<std::wstring>& sources, const FileCompressParam& param) override {
    if (SDlgMain* main = SDlgMain::Current()) {
      main->StartCompressHereJob(sources, param);
    } else {
      Report(L"compress job, mode " + std::to_wstring(param.mode), sources.size());
    }
  }
  void OpenCompressDialog(const std::vector<std::wstring>& sources) override {
    if (SDlgMain* main = SDlgMain::Current()) {
      RunCompressDialog(*main, std::make_unique<SDlgFileCompress>(sources, main->GetHwnd()));
    } else {
      Report(L"compress dialog", sources.size());
    }
  }
  void OpenExtractDialog(const std::vector<std::wstring>& archives, DialogOrigin origin) override {
    OpenDialog(archives, SDlgFileDeCompress::kModeDialog, origin, L"extract dialog");
  }
  void OpenPreviewDialog(const std::wstring& archive) override {
    OpenDialog({archive}, SDlgFileDeCompress::kModePreview, DialogOrigin::Shell, L"preview dialog");
  }

 private:
  // From the shell the dialog does not close by itself after the start and
  // its release may end the program; from the home view it closes after the
  // start.
  static void OpenDialog(const std::vector<std::wstring>& archives, int mode, DialogOrigin origin,
                         const std::wstring& what) {
    SDlgMain* main = SDlgMain::Current();
    if (!main || archives.empty()) {
      Report(what, archives.size());
      return;
    }
    auto* dialog = new SDlgFileDeCompress(archives, main->GetHwnd(), mode, origin == DialogOrigin::Program,
                                         origin == DialogOrigin::Shell);
    main->RegisterWindowHandle(dialog);
    if (!dialog->Open()) {
      tw::OutputDebugText(L"archive jobs: the " + what + L" could not be created\n");
      tw::PostMessage(main->GetHwnd(), UM_RELEASE_WINDOW_HANDLE, static_cast<tw::WPARAM>(dialog->GetWindow()), 1);
      return;
    }
    if (mode == SDlgFileDeCompress::kModePreview) dialog->StartListing();
  }
  static void Report(const std::wstring& what, std::size_t count) {
    tw::OutputDebugText(L"archive jobs: " + what + L" for " + std::to_wstring(count) + L" path(s) is not available\n");
    if (SDlgMain* main = SDlgMain::Current()) main->ShowWindow(tw::SW_SHOWNORMAL);
  }
};

std::unique_ptr<IArchiveJobs>& Installed() {
  static std::unique_ptr<IArchiveJobs> jobs;
  return jobs;
}

}  // namespace

void SetArchiveJobs(std::unique_ptr<IArchiveJobs> jobs) { Installed() = std::move(jobs); }

IArchiveJobs& ArchiveJobs() {
  if (!Installed()) Installed() = std::make_unique<MainWindowArchiveJobs>();
  return *Installed();
}

}  // namespace tw::shell
