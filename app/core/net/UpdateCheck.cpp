/*
 * Learns from the product service whether a newer version exists and asks the user about it. When
 * the user agrees, starts the updater as a separate process and does not wait for it. The updater
 * gets the service base, the version info, the program path and the process id as key=value
 * arguments. A lock guards the updater folder, which tests may change.
 */
#include "app/core/net/UpdateCheck.h"

#include <mutex>
#include <unistd.h>

#include "app/core/files/AppFolders.h"
#include "app/core/net/CCmdLineParse.h"
#include "app/core/maker/CProductServiceLoader.h"
#include "app/core/maker/MakerLibraryPath.h"
#include "app/core/files/OsPath.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "platform/base/NumberParse.h"
#include "platform/process/ProcessSpawn.h"

namespace tw::core {

namespace {

std::mutex gFolderLock;
std::string gUpdaterFolder;  // guarded by gFolderLock; empty: the program's folder

std::string UpdaterPath() {
  std::lock_guard lock(gFolderLock);
  // An empty folder setting falls back to the parts folder.
  return (gUpdaterFolder.empty() ? PartsFolder() : gUpdaterFolder) + "/TwUp";
}

int ShowTip(const std::wstring& line, const std::wstring& ok, const std::wstring& cancel) {
  return GetUserPrompt()->ShowTip({TrText(L"提示"), {line}, ok, cancel});
}

}  // namespace

int CompareVersions(const std::wstring& a, const std::wstring& b) {
  const auto parts = [](const std::wstring& v) {
    std::vector<long long> out;
    // Each dotted part goes through WToI64, so "1.2.3" gives {1, 2, 3}.
    for (const std::wstring& p : SplitByDelimiter(v, L".")) out.push_back(tw::WToI64(p));
    return out;
  };
  const auto x = parts(a);
  const auto y = parts(b);
  // The shorter list is padded with 0: "1.2" against "1.2.0" gives 0, and "1.10" against "1.9"
  // gives 1.
  for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    const long long l = i < x.size() ? x[i] : 0;
    const long long r = i < y.size() ? y[i] : 0;
    if (l != r) return l < r ? -1 : 1;
  }
  return 0;
}

void SetUpdaterFolder(const std::string& folder) {
  std::lock_guard lock(gFolderLock);
  gUpdaterFolder = folder;
}

bool CheckForUpdate(tw::HWND /*owner*/, const std::wstring& serviceBase, bool interactive) {
  IProductService& service = GetProductService();
  const std::wstring latest = service.GetLatestVersion();
  if (latest.empty()) {
    // Without an update source nothing is known about newer versions.
    if (interactive) ShowTip(TrText(L"未设置更新服务器，无法检查更新"), TrText(L"确认"), L"");
    return false;
  }
  // The service's local version is compared; when it is equal or newer, there is nothing to offer.
  if (CompareVersions(latest, service.GetLocalVersion()) <= 0) {
    if (interactive) ShowTip(TrText(L"当前已是最新版！"), TrText(L"确认"), L"");
    return false;
  }
  // A forced update shows no cancel button and goes on whatever the answer is.
  const bool forced = tw::WToI(service.GetConfigValue(L"ForceUpdate")) > 0;
  const int answer = ShowTip(TrText(L"检测到新版本，是否关闭软件并更新？"), TrText(L"更新"), forced ? L"" : TrText(L"取消"));
  // Only an answer of 1 continues an update that is not forced.
  if (answer != 1 && !forced) return false;

  std::wstring self;
  if (!GetModuleFilePath(self)) {
    ShowTip(TrText(L"Error:无法获取本产品路径"), TrText(L"确认"), L"");
    return false;
  }
  CCmdLineParse line;
  line.SetValue(L"/urlbasemain", serviceBase);
  line.SetValue(L"/verinfo", service.GetVersionInfo());
  line.SetValue(L"/appfile", self);
  line.SetValue(L"/ppid", std::to_wstring(::getpid()));
  std::vector<std::string> args;
  for (const std::wstring& a : line.BuildArguments()) {
    auto os = ToOsPath(a);
    // An argument that cannot be converted to the OS encoding stops the update without showing a
    // tip.
    if (!os) return false;
    args.push_back(std::move(*os));
  }
  // The updater outlives this process, which closes at once; nobody waits for it.
  pid_t pid = -1;
  // True here means only that the updater started; its own result is never checked.
  const int err = tw::SpawnProcess(UpdaterPath(), args, pid);
  if (err == 0) return true;
  ShowTip(FormatWString(TrText(L"Error:无法启动更新器,%d"), err), TrText(L"确认"), L"");
  return false;
}

}  // namespace tw::core
