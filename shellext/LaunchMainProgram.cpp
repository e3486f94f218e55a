#include "LaunchMainProgram.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/core/AppFolders.h"
#include "app/core/FolderOps.h"
#include "app/core/OsPath.h"
#include "app/core/PathText.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"
#include "shellext/CShellMenuModel.h"
#include "shellext/SelectionListFile.h"
#include "shellext/ShellCommandType.h"

extern char** environ;

namespace {

constexpr wchar_t kCaption[] = L"TollwickZip";
constexpr wchar_t kFetchFailed[] = L"Failed to fetch the contents";
constexpr wchar_t kIntegrityFailed[] =
    L"Installer integrity check has failed, please redownload and reinstall the sotware!";

// Programs we started and have not reaped yet; reaped once they end so the
// host keeps no zombies. Only our own children are waited for.
std::mutex g_childMutex;
std::vector<pid_t> g_children;  // guarded by g_childMutex

void ReapFinishedChildren() {
  std::lock_guard lock(g_childMutex);
  std::erase_if(g_children, [](pid_t pid) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

class SpawnSetup {
 public:
  SpawnSetup() {
    ok_ = ::posix_spawnattr_init(&attr_) == 0;
    ok_ = ::posix_spawn_file_actions_init(&actions_) == 0 && ok_;
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool Detach() {
    ok_ = ok_ && ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSID) == 0;
    for (int fd : {0, 1, 2}) {
      ok_ = ok_ && ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                                      0) == 0;
    }
    return ok_;
  }
  bool Ok() const { return ok_; }
  const posix_spawnattr_t* Attr() const { return &attr_; }
  const posix_spawn_file_actions_t* Actions() const { return &actions_; }

 private:
  posix_spawnattr_t attr_{};
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

bool StartProgram(const std::string& program, const std::string& verb, const std::string& listName, bool detached) {
  SpawnSetup setup;
  if (!setup.Ok() || (detached && !setup.Detach())) return false;
  std::string arg0 = program, arg1 = verb, arg2 = listName;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), setup.Actions(), setup.Attr(), argv, environ);
  if (rc != 0) {
    tw::OutputDebugText(L"TWZip could not be started");
    return false;
  }
  std::lock_guard lock(g_childMutex);
  g_children.push_back(pid);
  return true;
}

}  // namespace

HRESULT LaunchMainProgram(std::int32_t type, const std::vector<std::wstring>& paths, bool detached,
                          const ShellMessageSink& showMessage) {
  ReapFinishedChildren();
  const std::wstring verb = GetShellCommandVerb(type);
  if (verb.empty()) return kHrInvalidArg;
  const auto tell = [&](const wchar_t* text) {
    if (showMessage) showMessage(text, kCaption);
  };

  const std::wstring modulePath = GetShellModulePath();
  if (modulePath.empty()) {
    tell(kFetchFailed);
    return kHrInvalidArg;
  }
  const std::wstring folder = GetParentPath(modulePath);
  const std::wstring program = folder + L"TWZip";
  if (folder.empty() || !PathExists(program)) {
    tell(kIntegrityFailed);
    return kHrInvalidArg;
  }
  const std::wstring dataFolder = GetDataDir();
  const std::wstring listFolder = dataFolder.empty() ? std::wstring() : dataFolder + L"temp/";
  const auto listFolderOs = ToOsPath(listFolder);
  if (!listFolderOs || CreateDirRecursive(listFolder.c_str()) != 0) {
    tell(kIntegrityFailed);
    return kHrInvalidArg;
  }

  const auto name = WriteSelectionListFile(*listFolderOs, paths);
  if (!name) return kHrInvalidArg;
  const std::string listName(name->begin(), name->end());
  const auto programOs = ToOsPath(program);
  if (!programOs || !StartProgram(*programOs, tw::WideToUtf8Lossy(verb), listName, detached)) {
    // Nobody will read the list; do not leave it behind.
    ::unlink((*listFolderOs + listName).c_str());
    return kHrInvalidArg;
  }
  return kHrOk;
}
