#include "app/modules/documents/LockedDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "app/core/files/OsPath.h"
#include "platform/base/UniqueFd.h"

using namespace tw::core;

namespace tw::modules::documents {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kMostRead = 256u * 1024 * 1024;

// Reads the file's start into `head` and looks for `needle` in the whole of
// it, chunk by chunk with an overlap, so a match across two reads counts.
bool Scan(const std::wstring& path, std::string_view needle, std::string* head) {
  const auto os = ToOsPath(path);
  if (!os || os->empty()) return false;
  tw::UniqueFd fd(::open(os->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st{};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string window;
  std::string chunk(kChunk, '\0');
  std::size_t total = 0;
  while (total < kMostRead) {
    const ssize_t n = ::read(fd.Get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
    window.append(chunk.data(), static_cast<std::size_t>(n));
    if (head && head->empty()) *head = window.substr(0, 8);
    if (window.find(needle) != std::string::npos) return true;
    window.erase(0, window.size() - std::min(window.size(), needle.size() - 1));
  }
  return false;
}

}  // namespace

bool IsPasswordPdf(const std::wstring& path) { return Scan(path, "/Encrypt", nullptr); }

bool IsPasswordOfficePackage(const std::wstring& path) {
  static constexpr char kCompound[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  // The stream's name as a compound file's directory stores it: UTF-16LE.
  std::string name;
  for (const char c : std::string_view("EncryptedPackage")) name += {c, '\0'};
  std::string head;
  // Read once: the signature from the start, the stream's name anywhere.
  const bool named = Scan(path, name, &head);
  return named && head == std::string_view(kCompound, 8);
}

}  // namespace tw::modules::documents
