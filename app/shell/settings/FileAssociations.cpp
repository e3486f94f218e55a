/*
 * Works with file associations through an injected registry and the external filebind tool.
 * CAssociationState answers which archive extensions point at this program's ProgIDs.
 * AssociationCommand turns ticked boxes into a filebind argument list, and RunAssociationTool runs
 * filebind as a child process with a time limit. ReclaimLostAssociations passes the extensions
 * whose association was lost to a single background worker for repair.
 */
#include "app/shell/settings/FileAssociations.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <cwctype>
#include <mutex>
#include <thread>

#include "app/core/files/AppFolders.h"
#include "filebind/AssociationTable.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/InstallLayout.h"
#include "platform/base/TextCodec.h"
#include "platform/process/ProcessSpawn.h"
#include "platform/registry/FileRegistryBackend.h"
#include "platform/registry/Registry.h"

using namespace tw::core;

namespace tw::shell {

namespace {

constexpr std::size_t kValueCapacity = 260;

// ProgIDs are compared without regard to case.
std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Walks the extensions in table order and collects those whose ticked state equals `wanted`; an
// extension missing from the map counts as unticked. For example, with extensions zip, rar and 7z
// and ticked {zip: true, rar: false}, true gives "###zip," and false gives "###rar,7z,". No match
// gives an empty string rather than "###".
std::wstring JoinList(const std::map<std::wstring, bool>& ticked, bool wanted) {
  std::wstring list;
  for (const auto& extension : AssociationExtensions()) {
    auto it = ticked.find(extension);
    const bool on = it != ticked.end() && it->second;
    if (on == wanted) list += extension + L",";
  }
  return list.empty() ? std::wstring() : L"###" + list;
}

// Waits for the child until the deadline; stops it after.
std::optional<int> WaitWithLimit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // Polls without blocking: 0 means the child is still running.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // A child killed by a signal reports 128 plus the signal number, so SIGKILL (9) gives 137.
      return 128 + WTERMSIG(status);
    }
    // Any wait error other than an interrupted call gives up with no status.
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      // A blocking wait after the kill reaps the child, so it does not remain as a zombie.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      tw::OutputDebugText("filebind: stopped after its time limit\n");
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Empty until SetAssociationToolFolder is called; while it is empty, RunAssociationTool uses the
// parts directory instead.
std::wstring& ToolFolder() {
  static std::wstring folder;
  return folder;
}

}  // namespace

void SetAssociationToolFolder(const std::wstring& folder) { ToolFolder() = folder; }

const std::vector<std::wstring>& AssociationExtensions() {
  // Built once, on first use, from the table's keys in the table's order.
  static const std::vector<std::wstring> extensions = [] {
    std::vector<std::wstring> out;
    for (const auto& [extension, entry] : GetAssociationTable()) out.push_back(extension);
    return out;
  }();
  return extensions;
}

std::wstring AssociationProgId(const std::wstring& extension) { return FindAssociation(extension).progId; }

bool CAssociationState::IsAssociated(const std::wstring& extension) const {
  tw::RegistryKey key;
  if (registry_.OpenKey(tw::Registry::Root(tw::RegRoot::ClassesRoot), extension, tw::kKeyRead, &key) !=
      tw::kRegSuccess) {
    return false;
  }
  std::wstring value;
  // Reads the default (unnamed) value of the extension's key, which holds the ProgID the extension
  // points at.
  if (registry_.QueryStringValue(key, L"", kValueCapacity, &value) != tw::kRegSuccess) return false;
  return Lower(value) == Lower(AssociationProgId(extension));
}

bool CAssociationState::ProgIdExists(const std::wstring& progId) const {
  tw::RegistryKey key;
  return registry_.OpenKey(tw::Registry::Root(tw::RegRoot::ClassesRoot), progId, tw::kKeyRead, &key) ==
         tw::kRegSuccess;
}

bool CAssociationState::AllAssociated() const {
  for (const auto& extension : AssociationExtensions()) {
    if (!IsAssociated(extension)) return false;
  }
  return true;
}

bool CAssociationState::NothingRegistered() const {
  for (const auto& extension : AssociationExtensions()) {
    // Returns false as soon as one extension is associated or its ProgID key still exists.
    if (IsAssociated(extension) || ProgIdExists(AssociationProgId(extension))) return false;
  }
  return true;
}

std::wstring CAssociationState::ListLostAssociations() const {
  // Always starts with "###", even when nothing is lost, so callers tell an empty result by its
  // length.
  std::wstring list = L"###";
  for (const auto& extension : AssociationExtensions()) {
    if (ProgIdExists(AssociationProgId(extension)) && !IsAssociated(extension)) list += extension + L",";
  }
  return list;
}

std::unique_ptr<tw::Registry> OpenUserRegistry() {
  return std::make_unique<tw::Registry>(std::make_unique<tw::FileRegistryBackend>(tw::UserRegistryPath()));
}

std::vector<std::wstring> AssociationCommand(const std::map<std::wstring, bool>& ticked, bool allTicked) {
  // Three forms: everything ticked gives onFileRelation "*", nothing ticked gives onRemoveRelation
  // "*" "strong", and otherwise onPartFileRelation gets the list to add and the list to remove,
  // where the remove list may be empty.
  if (allTicked) return {L"onFileRelation", L"*"};
  const std::wstring add = JoinList(ticked, true);
  if (add.empty()) return {L"onRemoveRelation", L"*", L"strong"};
  return {L"onPartFileRelation", add, JoinList(ticked, false), L"strong"};
}

std::optional<int> RunAssociationTool(std::vector<std::wstring> elements, std::chrono::milliseconds limit) {
  std::wstring program;
  if (!GetModuleFilePath(program)) return std::nullopt;
  // If the parts directory does not convert cleanly, the folder is empty and nothing is run.
  const std::wstring folder = ToolFolder().empty() ? tw::Utf8ToWideStrict(tw::PartsDir()).value_or(L"") : ToolFolder();
  if (folder.empty()) return std::nullopt;
  const std::wstring tool = folder + L"/filebind";
  // filebind always receives this program's path and "1" as its last two arguments.
  elements.push_back(program);
  elements.push_back(L"1");
  const auto toolOs = tw::WideToUtf8Strict(tool);
  if (!toolOs) return std::nullopt;
  std::vector<std::string> args;
  for (const auto& e : elements) {
    auto os = tw::WideToUtf8Strict(e);
    if (!os) return std::nullopt;
    args.push_back(*os);  // an empty list stays an empty argument
  }
  tw::SpawnOptions options;
  options.program = *toolOs;
  options.argv.push_back(*toolOs);
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  // The tool's standard input and output streams are all attached to the null stream.
  options.in = options.out = options.err = tw::kNullStream;
  pid_t pid = -1;
  if (tw::SpawnProcess(options, pid) != 0) {
    tw::OutputDebugText("filebind: cannot start\n");
    return std::nullopt;
  }
  return WaitWithLimit(pid, limit);
}

namespace {

// One repair at a time, on one worker. A request while a repair runs is kept
// and run after it (the latest list wins), so the caller never waits for
// filebind; the process joins the worker at exit.
class RepairWorker {
 public:
  static RepairWorker& Instance() {
    static RepairWorker worker;
    return worker;
  }
  ~RepairWorker() {
    if (thread_.joinable()) thread_.join();
  }

  void Request(std::wstring lost) {
    // Only the latest request is kept; an older request that has not started yet is replaced.
    std::lock_guard lock(mutex_);
    next_ = std::move(lost);
    if (running_) return;
    running_ = true;
    // The previous worker has left its loop; it needs no lock to return.
    if (thread_.joinable()) thread_.join();
    // A joinable std::thread must be joined before it is assigned to, or assigning it terminates
    // the program.
    thread_ = std::thread([this] { Loop(); });
  }

  void WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !running_; });
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    while (next_) {
      const std::wstring lost = std::move(*next_);
      next_.reset();
      // The lock is released while filebind runs, so Request can queue the next list without
      // waiting.
      lock.unlock();
      const auto status = RunAssociationTool({L"onFileRelation", lost});
      if (!status || *status != 0) {
        tw::OutputDebugText(L"filebind: the repair ended with status " +
                            (status ? std::to_wstring(*status) : std::wstring(L"(not run)")) + L"\n");
      }
      lock.lock();
    }
    // running_ is cleared in the same locked section that found next_ empty, so any later Request
    // sees false and starts a new worker.
    running_ = false;
    idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable idle_;
  // Guarded by mutex_:
  std::optional<std::wstring> next_;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace

void ReclaimLostAssociations(bool wait) {
  auto registry = OpenUserRegistry();
  std::wstring lost = CAssociationState(*registry).ListLostAssociations();
  // Longer than "###" means at least one extension was listed: "###zip,rar," becomes "###zip,rar".
  if (lost.size() > 3) {
    lost.pop_back();  // the final comma would become an empty element in filebind
    RepairWorker::Instance().Request(std::move(lost));
  }
  // Blocks until the worker is idle; it returns at once when no repair is running.
  if (wait) RepairWorker::Instance().WaitIdle();
}

}  // namespace tw::shell
