/*
 * Checks Office packages before they are unpacked. InspectOfficePackage scans the entry list for
 * unsafe names, encryption markers and a part folder. OfficeUnpackedSizeAllowed bounds the
 * unpacked size both outright and against the packed size. HasZipSignature reads a file's first
 * four bytes.
 */
#include "app/modules/documents/office/OfficePackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cwctype>

#include "app/core/files/OsPath.h"
#include "platform/base/TextCodec.h"
#include "platform/base/UniqueFd.h"
#include "platform/sevenzip/SafeWriter.h"

using namespace tw::core;

namespace tw::modules::documents {

namespace {

// At most 2 GiB may be unpacked; at or below 16 MiB, no ratio test applies.
constexpr std::uint64_t kMaxUnpackedBytes = 2ull << 30;
constexpr std::uint64_t kRatioFloorBytes = 16ull << 20;
// Documents are mostly pictures (stored near 1:1) and XML (rarely beyond
// 1:20); far beyond that is a bomb, not a document.
constexpr std::uint64_t kMaxRatio = 200;

bool SameNoCase(const std::string& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  // Each narrow byte is widened on its own, so the comparison ignores case only for ASCII names.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<unsigned char>(a[i])) != std::towlower(b[i])) return false;
  return true;
}

// Unpacked and packed again, an entry comes back under its normalised name:
// one that normalising changes ("./word/x", "word//x") would be renamed.
bool KeepsItsName(const sevenzip::ArchiveItem& item, const std::vector<std::string>& pieces) {
  std::wstring stored = item.path;
  if (item.isDir && !stored.empty() && stored.back() == L'/') stored.pop_back();
  std::string joined;
  for (const auto& piece : pieces) joined += (joined.empty() ? "" : "/") + piece;
  // Example: "./word/x" normalises to the pieces word and x, joined as "word/x", which differs
  // from the stored name, so the entry is unsafe.
  return tw::WideToUtf8Lossy(stored) == joined;
}

}  // namespace

const std::vector<std::wstring>& OfficePartFolders() {
  static const std::vector<std::wstring> folders{L"visio", L"word", L"xl", L"ppt"};
  return folders;
}

OfficePackageInfo InspectOfficePackage(const std::vector<sevenzip::ArchiveItem>& items) {
  OfficePackageInfo info;
  for (const auto& item : items) {
    bool outside = false;
    const auto pieces = sevenzip::SafeWriter::NormalizePath(item.path, &outside);
    if (outside || item.special || !KeepsItsName(item, pieces)) info.unsafeEntry = true;
    // Both spellings are matched as a whole piece anywhere in the path.
    for (const auto& piece : pieces)
      if (SameNoCase(piece, L"EncryptionInfo") || SameNoCase(piece, L"EncrytionInfo")) info.encrypted = true;
    // A part counts only for a file directly inside it: "word/document.xml" sets hasPart, but
    // "word/media/a.png" does not.
    if (item.isDir || pieces.size() != 2) continue;
    for (const auto& part : OfficePartFolders())
      if (SameNoCase(pieces[0], part)) info.hasPart = true;
  }
  return info;
}

bool OfficeUnpackedSizeAllowed(std::uint64_t unpackedBytes, std::uint64_t packedBytes) {
  if (unpackedBytes > kMaxUnpackedBytes) return false;
  if (unpackedBytes <= kRatioFloorBytes) return true;
  // Example: 100 MiB unpacked needs at least 512 KiB packed (100 MiB / 200).
  return unpackedBytes / kMaxRatio <= packedBytes;
}

bool HasZipSignature(const std::wstring& path) {
  const auto os = ToOsPath(path);
  if (!os || os->empty()) return false;
  // O_NONBLOCK keeps the open from waiting on a FIFO, and anything other than a regular file is
  // then refused.
  tw::UniqueFd fd(::open(os->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st{};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  unsigned char head[4] = {};
  if (::read(fd.Get(), head, sizeof head) != static_cast<ssize_t>(sizeof head)) return false;
  // A local file header, or the end record of an empty archive.
  return head[0] == 'P' && head[1] == 'K' && ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

}  // namespace tw::modules::documents
