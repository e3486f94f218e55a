#include "app/core/files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"
#include "app/core/text/TextUtil.h"
#include "platform/base/PartFile.h"
#include "platform/base/TextCodec.h"

namespace tw::core {

namespace {

constexpr std::size_t kMaxPath = 260;  // a name must stay below this, in UTF-16 units
constexpr int kLastNumber = 65534;

void Sweep(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  tw::RemoveAbandonedPartFiles(fd);
  ::close(fd);
}

// A folder's killed-run leftovers go the first time this process writes
// there; a later run of this process finds only its own part files.
void SweepOnce(const std::string& folder) {
  static std::mutex lock;
  static std::set<std::string> swept;
  std::lock_guard guard(lock);
  if (swept.insert(folder).second) Sweep(folder);
}

std::wstring NumberedTitle(const std::wstring& title, int number) {
  return number == 0 ? title : FormatWString(L"%s_%d", title, number);
}

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

struct Candidate {
  std::wstring path;
  std::string os;
  std::string partOs;
};

enum class Pick { Taken, Ready, Failed };

// The final and part names for one number; Taken when the final name exists
// or this process holds it.
Pick PickCandidate(const std::wstring& folder, const std::wstring& title, const std::wstring& extension, int number,
                   Candidate& out) {
  const std::wstring name = NumberedTitle(title, number);
  out.path = FormatWString(L"%s%s.%s", folder, name, extension);
  if (tw::Utf16Length(out.path) >= kMaxPath) return Pick::Failed;
  const auto os = ToOsPath(out.path);
  const auto folderOs = ToOsPath(folder);
  const auto nameOs = ToOsPath(name);
  const auto extensionOs = ToOsPath(extension);
  if (!os || !folderOs || !nameOs || !extensionOs || os->empty()) return Pick::Failed;
  out.os = *os;
  out.partOs = *folderOs + tw::PartFileName(*nameOs, *extensionOs, false);
  if (Exists(out.os) || Exists(out.partOs)) return Pick::Taken;
  return Pick::Ready;
}

}  // namespace

void SweepPartFiles(const std::wstring& folder) {
  if (const auto os = ToOsPath(folder); os && !os->empty()) Sweep(*os);
}

OutputFile ReserveOutputFile(const std::wstring& folder, const std::wstring& title, const std::wstring& extension) {
  if (folder.empty()) return {};
  std::wstring base = folder;
  NormalizeFolderPath(base);
  if (const auto os = ToOsPath(base)) SweepOnce(*os);
  for (int number = 0; number <= kLastNumber; ++number) {
    Candidate c;
    const Pick pick = PickCandidate(base, title, extension, number, c);
    if (pick == Pick::Failed) return {};
    if (pick == Pick::Taken) continue;
    const int fd = ::open(c.partOs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    ::close(fd);
    // Someone made the final name between the test and the part file.
    if (Exists(c.os)) {
      ::unlink(c.partOs.c_str());
      continue;
    }
    return {c.path, FromOsPath(c.partOs), title, extension};
  }
  return {};
}

std::wstring CommitOutputFile(const OutputFile& output) {
  const auto part = ToOsPath(output.partPath);
  const auto target = ToOsPath(output.path);
  if (!part || !target || part->empty() || target->empty()) return {};
  const std::wstring folder = GetParentPath(output.path);
  std::wstring path = output.path;
  std::string os = *target;
  for (int number = 0;;) {
    const int moved = tw::RenameNoReplace(AT_FDCWD, part->c_str(), os.c_str());
    if (moved == 0) return path;
    if (moved != EEXIST) break;
    // Taken by another program since the run began: the next free name.
    Candidate c;
    Pick pick = Pick::Taken;
    while (pick == Pick::Taken && ++number <= kLastNumber)
      pick = PickCandidate(folder, output.title, output.extension, number, c);
    if (pick != Pick::Ready) break;
    path = c.path;
    os = c.os;
  }
  ::unlink(part->c_str());
  return {};
}

}  // namespace tw::core
