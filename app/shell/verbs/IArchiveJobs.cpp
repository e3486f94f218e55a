#include "app/shell/verbs/IArchiveJobs.h"

#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/verbs/ArchiveDialogRoutes.h"
#include "platform/base/DebugOutput.h"
#include "platform/win/WindowState.h"

namespace {

// The jobs run in the main window's registry and the compress dialog over
// it; a request for a dialog that is not built yet brings the main window
// forward and is reported, so a shell verb never ends in nothing.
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
  void OpenExtractDialog(const std::vector<std::wstring>& archives) override {
    Report(L"extract dialog", archives.size());
  }
  void OpenPreviewDialog(const std::wstring&) override { Report(L"preview dialog", 1); }

 private:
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
