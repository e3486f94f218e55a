/*
 * Reads and writes single keys of an ini file through CIniDocument. A read opens the file without
 * a lock, parses all of it and falls back to the default on any failure. A write resolves links,
 * then opens and flock-locks the live file. It rereads and parses the file under that lock and
 * sets the key. It then replaces the file: a temporary sibling is written, synced and renamed over
 * the path, and it keeps the old mode bits.
 */
#include "app/core/settings/CFileIni.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/settings/CIniDocument.h"
#include "app/core/files/OsPath.h"
#include "app/core/text/TextUtil.h"
#include "platform/base/NumberParse.h"
#include "platform/base/TextCodec.h"
#include "platform/system/DataInstall.h"

namespace tw::core {

namespace {

// GetString refuses a value whose UTF-16 length reaches this, so at most 259 units are returned.
constexpr std::size_t kValueBuffer = 260;         // UTF-16 units, the terminator included
// Checked against the fstat size and again against the running total read.
constexpr off_t kMaxIniBytes = 16 * 1024 * 1024;  // larger files are not settings files

// Owns one descriptor and closes it on destruction; -1 means none.
class CFd {
 public:
  explicit CFd(int value = -1) : fd(value) {}
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
  ~CFd() {
    if (fd >= 0) ::close(fd);
  }
  int get() const { return fd; }

 private:
  int fd;
};

std::optional<std::string> ReadAll(int fd) {
  struct stat st{};
  // Only regular files are read; a directory, device or pipe gives nullopt.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxIniBytes) return std::nullopt;
  std::string bytes;
  char buf[8192];
  for (off_t at = 0;;) {
    // pread at an explicit offset reads from the start whatever the descriptor's file position is.
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    at += n;
    // The running total is checked too, because the file may grow after the fstat.
    if (at > kMaxIniBytes) return std::nullopt;
  }
  return bytes;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, so the loop cannot spin without progress.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A link is written through to its target, so the link stays a link.
std::string ResolvedTarget(const std::string& path) {
  // realpath fails for a path that does not exist yet; the path is then used as given.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

// Opens the live file and locks it; retries when a concurrent writer
// replaced the file between the open and the lock.
bool OpenLocked(const std::string& path, std::unique_ptr<CFd>& out) {
  // Gives up after 100 reopenings.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto fd = std::make_unique<CFd>(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (fd->get() < 0) return false;
    // LOCK_EX blocks until other writers holding the lock release it.
    if (::flock(fd->get(), LOCK_EX) != 0) return false;
    struct stat held{}, now{};
    if (::fstat(fd->get(), &held) != 0) return false;
    // If the path now names another inode, another writer has renamed its file over it and this
    // lock sits on the old file, so the loop reopens. A failed stat also reopens.
    if (::stat(path.c_str(), &now) == 0 && now.st_ino == held.st_ino && now.st_dev == held.st_dev) {
      out = std::move(fd);
      return true;
    }
  }
  return false;
}

bool ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode) {
  // mkostemp replaces the six X with a unique suffix. The temporary sits in the target's
  // directory, so the rename stays on one file system.
  std::string temp = path + ".XXXXXX";
  CFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;
  // mode & 07777 keeps the old file's permission, setuid, setgid and sticky bits and drops its
  // file-type bits. The fsync comes before the rename, so the new contents are on disk before they
  // appear under the path.
  const bool written = WriteAll(fd.get(), bytes) && ::fchmod(fd.get(), mode & 07777) == 0 && ::fsync(fd.get()) == 0;
  // On any failure the temporary is removed and the original file stays as it was.
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

void CFileIni::SetFile(const std::wstring& path) {
  filePath = path;
  const auto os = ToOsPath(path);
  // An unconvertible or empty path is still stored; reads then return defaults and writes fail.
  if (!os || os->empty()) return;
  // Exclusive creation: a file another process has just made is never truncated.
  tw::CreateEmptyUtf16File(*os);
}

void CFileIni::SetSection(const std::wstring& name) { section = name; }

std::wstring CFileIni::GetString(const std::wstring& key, const std::wstring& defaultValue) const {
  const auto os = ToOsPath(filePath);
  if (!os || os->empty()) return defaultValue;
  CFd fd(::open(os->c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return defaultValue;
  const auto bytes = ReadAll(fd.get());
  CIniDocument doc;
  if (!bytes || !doc.Parse(*bytes)) return defaultValue;
  const auto value = doc.Get(section, key);
  // An empty value also falls back to the default, so "key=" never overrides it.
  if (!value || value->empty() || tw::Utf16Length(*value) >= kValueBuffer) return defaultValue;
  return *value;
}

std::wstring CFileIni::GetStringValue(const std::wstring& key, const std::wstring& defaultValue) const {
  return GetString(key, defaultValue);
}

int CFileIni::GetInt(const std::wstring& key, int defaultValue) const {
  const std::wstring text = GetString(key, L"");
  return text.empty() ? defaultValue : tw::WToI(text);
}

bool CFileIni::GetBool(const std::wstring& key, bool defaultValue) const {
  const std::wstring text = GetString(key, L"");
  // A negative number such as "-1" reads as false.
  return text.empty() ? defaultValue : tw::WToI(text) > 0;
}

bool CFileIni::WriteString(const std::wstring& key, const std::wstring& value) {
  const auto os = ToOsPath(filePath);
  if (!os || os->empty()) return false;
  const std::string path = ResolvedTarget(*os);
  std::unique_ptr<CFd> fd;
  // The lock lasts until fd is destroyed on return, after the rename, so a second writer rereads
  // the file that already holds this key.
  if (!OpenLocked(path, fd)) return false;
  struct stat st{};
  const auto bytes = ReadAll(fd->get());
  CIniDocument doc;
  // The fstat after reading supplies the mode for the replacement. A parse failure or a refused
  // name returns before anything is written.
  if (::fstat(fd->get(), &st) != 0 || !bytes || !doc.Parse(*bytes) || !doc.Set(section, key, value)) return false;
  const auto out = doc.Serialize();
  // Serialize fails on text it cannot encode, and the file is then left untouched.
  return out && ReplaceFile(path, *out, st.st_mode);
}

// For example, -5 is stored as "-5".
bool CFileIni::WriteInt(const std::wstring& key, int value) { return WriteString(key, FormatWString(L"%d", value)); }

bool CFileIni::WriteBool(const std::wstring& key, bool value) { return WriteString(key, value ? L"1" : L"0"); }

}  // namespace tw::core
