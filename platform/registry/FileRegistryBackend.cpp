/*
 * Keeps the registry tree in one text file guarded by a sibling .lock file. Read takes a shared
 * flock; Update and FileRegistryTransaction take an exclusive one through LockExclusive. Under the
 * lock, Load parses the whole file, and Save writes a .new file, fsyncs it, renames it over the
 * store and fsyncs the folder. A transaction holds its lock descriptor from construction until
 * Commit or destruction.
 */
#include "FileRegistryBackend.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "platform/base/DebugOutput.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/UniqueFd.h"
#include "platform/registry/RegistryText.h"

namespace tw {
namespace {

// Owner-only permissions for the folders and files created here.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// E.g. "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the folder and its missing parents.
bool MakeFolders(const std::string& folder) {
  struct stat st{};
  // An existing path counts only when it is a folder.
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string parent = FolderOf(folder);
  // Recursion stops at "/" or ".", because FolderOf returns those unchanged.
  if (parent != folder && !MakeFolders(parent)) return false;
  // EEXIST covers another process creating the folder between stat and mkdir.
  return ::mkdir(folder.c_str(), kFolderMode) == 0 || errno == EEXIST;
}

// A signal can interrupt flock while it waits; the lock request is retried then.
bool LockFile(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// write may accept only part of the data; the loop resumes at the offset written so far.
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string UserRegistryPath() {
  const std::string config = ConfigHomeDir();
  // An empty result makes Read fail with kRegBadDb and makes LockExclusive return -1.
  return config.empty() ? std::string() : config + "/TWZip/registry";
}

FileRegistryBackend::FileRegistryBackend(std::string path) : path_(std::move(path)) {}

RegStatus FileRegistryBackend::Load(RegistryNode& root) const {
  // O_NOFOLLOW makes open fail with ELOOP when the store path is a symbolic link.
  tw::UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.Get() < 0) {
    // A missing store is read as an empty tree, so the first run starts with no keys.
    if (errno == ENOENT) {
      root = RegistryNode();
      return kRegSuccess;
    }
    if (errno == ELOOP) {
      // A link is never followed nor replaced: refused, and said so once.
      static std::once_flag told;
      std::call_once(told, [&] {
        OutputDebugText("registry: " + path_ + " is a symbolic link; it is refused, not followed\n");
      });
      return kRegAccessDenied;
    }
    // Any other open failure reports the store as unreadable; Update then returns before Save, so
    // the file is not replaced.
    return kRegBadDb;
  }
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kRegBadDb;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // Text that does not parse is kRegBadDb, and the file stays as it is.
  auto parsed = ParseRegistry(text);
  if (!parsed) return kRegBadDb;
  root = std::move(*parsed);
  return kRegSuccess;
}

RegStatus FileRegistryBackend::Save(const RegistryNode& root) const {
  // The temporary sits beside the store, so rename stays within one filesystem and replaces the
  // store atomically.
  const std::string temp = path_ + ".new";
  tw::UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kFileMode));
  if (fd.Get() < 0) return kRegWriteFault;
  const bool written = WriteAll(fd.Get(), SerializeRegistry(root)) && ::fsync(fd.Get()) == 0;
  // Any failure removes the temporary and leaves the old store intact.
  if (!fd.Close() || !written || ::rename(temp.c_str(), path_.c_str()) != 0) {
    ::unlink(temp.c_str());
    return kRegWriteFault;
  }
  // Make the rename itself durable.
  tw::UniqueFd folder(::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
  return kRegSuccess;
}

RegStatus FileRegistryBackend::Read(const std::function<void(const RegistryNode&)>& reader) {
  if (path_.empty()) return kRegBadDb;
  RegistryNode root;
  const std::string lockPath = path_ + ".lock";
  // No O_CREAT: readers never create the lock file.
  tw::UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  // Without a lock file no writer has run yet; the store file is read as is.
  if (lock.Get() < 0 && errno != ENOENT) return kRegBadDb;
  // The shared lock lasts until the UniqueFd closes on return, after reader has run.
  if (lock.Get() >= 0 && !LockFile(lock.Get(), LOCK_SH)) return kRegBadDb;
  const RegStatus status = Load(root);
  if (status != kRegSuccess) return status;
  reader(root);
  return kRegSuccess;
}

int FileRegistryBackend::LockExclusive() const {
  // Creates the store folder first so the lock file can be made inside it.
  if (path_.empty() || !MakeFolders(FolderOf(path_))) return -1;
  const std::string lockPath = path_ + ".lock";
  tw::UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode));
  if (lock.Get() < 0 || !LockFile(lock.Get(), LOCK_EX)) return -1;
  const int fd = lock.Get();
  // Release hands the descriptor to the caller, who holds the lock until closing it.
  lock.Release();
  return fd;
}

std::unique_ptr<FileRegistryTransaction> FileRegistryBackend::BeginTransaction() const {
  return std::make_unique<FileRegistryTransaction>(*this);
}

RegStatus FileRegistryBackend::Update(const std::function<bool(RegistryNode&)>& change) {
  // The lock spans load, change and save, so no other writer can act between reading and
  // replacing.
  tw::UniqueFd lock(LockExclusive());
  if (lock.Get() < 0) return kRegWriteFault;
  RegistryNode root;
  if (const RegStatus status = Load(root); status != kRegSuccess) return status;
  // An unchanged tree is not written back.
  if (!change(root)) return kRegSuccess;
  return Save(root);
}

FileRegistryTransaction::FileRegistryTransaction(const FileRegistryBackend& store)
    : store_(store), lock_(store.LockExclusive()), status_(kRegWriteFault) {
  // Without the lock status_ stays kRegWriteFault; otherwise it is the Load result, which every
  // later call returns until it succeeds.
  if (lock_ >= 0) status_ = store_.Load(root_);
}

// Closing the descriptor releases the flock; changes not committed are dropped.
FileRegistryTransaction::~FileRegistryTransaction() {
  if (lock_ >= 0) ::close(lock_);
}

RegStatus FileRegistryTransaction::Read(const std::function<void(const RegistryNode&)>& reader) {
  if (status_ != kRegSuccess) return status_;
  reader(root_);
  return kRegSuccess;
}

RegStatus FileRegistryTransaction::Update(const std::function<bool(RegistryNode&)>& change) {
  if (status_ != kRegSuccess) return status_;
  // changed_ is never reset, so one changing update is enough for Commit to save.
  if (change(root_)) changed_ = true;
  return kRegSuccess;
}

RegStatus FileRegistryTransaction::Commit() {
  // E.g. a failed load returns its own status, and no change returns success without writing.
  const RegStatus result = status_ != kRegSuccess ? status_ : changed_ ? store_.Save(root_) : kRegSuccess;
  // The transaction ends here: the lock goes, later operations fail.
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  status_ = kRegInvalidHandle;
  return result;
}

}  // namespace tw
