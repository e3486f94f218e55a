/*
 * Recovers the raw name bytes that a zip's central directory stores for each item, and whether
 * each is marked as Unicode, so that legacy names can be decoded again as UTF-8 or GBK. Read finds
 * the end record in the file's tail and follows a Zip64 end record when a field is saturated. It
 * takes the directory as the bytes just before that end and walks its fixed-size headers in order;
 * any inconsistency gives an empty table. NameOf then looks an entry up by index and recodes it
 * only when the library's name turns back into exactly those bytes.
 */
#include "platform/sevenzip/ZipStoredNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/base/TextCodec.h"

namespace tw::sevenzip {

namespace {

// Upper bound on a central directory read into memory (64 MiB); a larger claimed size gives an
// empty table instead of a large allocation.
constexpr std::uint64_t kMaxDirectory = 64u << 20;
// Fixed lengths of the end record, the Zip64 locator, the Zip64 end record and a central directory
// entry header, each before its variable part.
constexpr std::size_t kEndRecord = 22;
constexpr std::size_t kZip64Locator = 20;
constexpr std::size_t kZip64EndRecord = 56;
constexpr std::size_t kEntryHeader = 46;
constexpr std::uint16_t kUtf8Flag = 1u << 11;
constexpr std::uint16_t kUnicodePathField = 0x7075;

// Little-endian field readers; each caller checks beforehand that 2, 4 or 8 bytes lie within its
// buffer.
std::uint32_t Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t Le64(const unsigned char* p) { return Le32(p) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32); }

// The CRC-32 that zip uses, with initial and final values of all ones; the Unicode path field
// stores it for the raw name. The 256-entry table is built once, on first use.
std::uint32_t Crc32(const std::string& data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

class File {
 public:
  // O_NONBLOCK keeps open from waiting on a FIFO. A failed open or a non-regular file leaves size_
  // at 0, so Read stops at its size check and ReadAt is never reached with a bad descriptor.
  explicit File(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat st {};
    if (fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  std::uint64_t Size() const { return size_; }
  // Reads exactly length bytes, looping over short preads; an error or an early end of file (n <=
  // 0) gives false.
  bool ReadAt(std::uint64_t offset, std::size_t length, std::string& out) const {
    out.resize(length);
    std::size_t done = 0;
    while (done < length) {
      const ssize_t n = pread(fd_, out.data() + done, length - done, static_cast<off_t>(offset + done));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_ = 0;
};

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Whether an extra block holds a Unicode path field whose checksum matches
// the stored name, as the library checks it.
bool HasUnicodePath(const unsigned char* extra, std::size_t length, const std::string& name) {
  // Walks the extra block as (id, size, data) records, and a record that overruns the block ends
  // the search with no match. A Unicode path field needs at least 5 data bytes: version 1, then a
  // CRC-32 that must equal the stored name's, so a stale field does not count.
  std::size_t pos = 0;
  while (pos + 4 <= length) {
    const std::uint32_t id = Le16(extra + pos), size = Le16(extra + pos + 2);
    if (pos + 4 + size > length) return false;
    if (id == kUnicodePathField && size >= 5 && extra[pos + 4] == 1 && Le32(extra + pos + 5) == Crc32(name))
      return true;
    pos += 4 + size;
  }
  return false;
}

// Separators as the library shows them, no trailing one.
template <typename Text>
Text Comparable(Text name) {
  // Example: "dir\sub\" becomes "dir/sub"; a name made only of separators becomes empty.
  for (auto& c : name)
    if (c == '\\') c = '/';
  while (!name.empty() && name.back() == '/') name.pop_back();
  return name;
}

// The bytes a name the library decoded came from, for either way it
// decodes legacy bytes: one character per byte (outside a UTF-8 locale), or
// as UTF-8 whose stray bytes become U+EF80..U+EFFF (in a UTF-8 locale).
// Empty when the name is neither.
std::vector<std::string> SourceBytesOf(const std::wstring& name) {
  std::string perByte, escaped;
  bool latin1 = true, utf8 = true;
  for (wchar_t c : name) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x100) perByte.push_back(static_cast<char>(u));
    else latin1 = false;
    if (u >= 0xEF80 && u <= 0xEFFF) {
      escaped.push_back(static_cast<char>(u - 0xEF00));
    } else if (auto bytes = WideToUtf8Strict(std::wstring(1, c))) {
      escaped += *bytes;
    } else {
      utf8 = false;
    }
  }
  std::vector<std::string> out;
  if (latin1) out.push_back(Comparable(perByte));
  if (utf8) out.push_back(Comparable(escaped));
  return out;
}

}  // namespace

ZipStoredNames ZipStoredNames::Read(const std::string& pathUtf8) {
  ZipStoredNames table;
  File file(pathUtf8);
  const std::uint64_t size = file.Size();
  if (size < kEndRecord) return table;
  // Searches the last 65535 + 22 bytes, the furthest back an end record can start given its 16-bit
  // comment length, or the whole file when it is smaller.
  const std::size_t tailLength = static_cast<std::size_t>(std::min<std::uint64_t>(size, 0xFFFF + kEndRecord));
  std::string tail;
  if (!file.ReadAt(size - tailLength, tailLength, tail)) return table;
  std::size_t end = std::string::npos;
  // Scans backward from the last offset where a whole 22-byte record fits, so the signature
  // nearest the end wins. Example: tailLength 100 starts at i = 78.
  for (std::size_t i = tailLength - kEndRecord + 1; i-- > 0;) {
    if (std::memcmp(tail.data() + i, "PK\5\6", 4) == 0) {
      end = i;
      break;
    }
  }
  if (end == std::string::npos) return table;
  const unsigned char* record = Bytes(tail) + end;
  if (Le16(record + 4) != 0 || Le16(record + 6) != 0) return table;  // a multi-disk set
  std::uint64_t count = Le16(record + 10), directorySize = Le32(record + 12);
  std::uint64_t endPosition = size - tailLength + end;  // where the directory ends
  // A saturated count, size or offset means the real values are in the Zip64 end record. It is
  // assumed to carry no extensible data, so it is read 56 + 20 bytes before the end record rather
  // than at the place the locator names.
  if (count == 0xFFFF || directorySize == 0xFFFFFFFFu || Le32(record + 16) == 0xFFFFFFFFu) {
    std::string zip64;
    if (endPosition < kZip64Locator + kZip64EndRecord ||
        !file.ReadAt(endPosition - kZip64Locator - kZip64EndRecord, kZip64EndRecord, zip64) ||
        std::memcmp(zip64.data(), "PK\6\6", 4) != 0)
      return table;
    // Zip64 total entries at offset 32 and directory size at 40; the directory then ends where the
    // Zip64 record begins.
    count = Le64(Bytes(zip64) + 32);
    directorySize = Le64(Bytes(zip64) + 40);
    endPosition -= kZip64Locator + kZip64EndRecord;
  }
  // The directory lies just before its end record, whatever offset it
  // claims (self-extracting and prefixed archives shift every offset).
  if (directorySize > kMaxDirectory || directorySize > endPosition || count > directorySize / kEntryHeader)
    return table;
  // Past the checks, the directory is at most 64 MiB and every counted entry has at least 46
  // bytes, so a 460-byte directory allows at most 10 entries before any parsing.
  std::string directory;
  if (!file.ReadAt(endPosition - directorySize, static_cast<std::size_t>(directorySize), directory)) return table;
  std::vector<Entry> entries;
  std::size_t pos = 0;
  // Entries are read in stored order so that entry i pairs with item index i in NameOf. One
  // malformed header drops the whole table rather than leave later indices misaligned.
  for (std::uint64_t i = 0; i < count; ++i) {
    if (pos + kEntryHeader > directory.size() || std::memcmp(directory.data() + pos, "PK\1\2", 4) != 0)
      return table;
    const unsigned char* header = Bytes(directory) + pos;
    // Name, extra and comment lengths sit at offsets 28, 30 and 32 of the header. The name follows
    // the 46 header bytes directly, and the extra block follows the name.
    const std::size_t nameLength = Le16(header + 28), extraLength = Le16(header + 30),
                      commentLength = Le16(header + 32);
    if (pos + kEntryHeader + nameLength + extraLength + commentLength > directory.size()) return table;
    Entry entry;
    entry.bytes = directory.substr(pos + kEntryHeader, nameLength);
    entry.unicode = (Le16(header + 8) & kUtf8Flag) != 0 ||
                    HasUnicodePath(header + kEntryHeader + nameLength, extraLength, entry.bytes);
    entries.push_back(std::move(entry));
    pos += kEntryHeader + nameLength + extraLength + commentLength;
  }
  table.entries_ = std::move(entries);
  return table;
}

std::wstring ZipStoredNames::NameOf(std::uint32_t index, const std::wstring& libraryName) const {
  // An index past the table, including any index into the empty table of a failed Read, keeps the
  // library's name.
  if (index >= entries_.size()) return libraryName;
  const Entry& entry = entries_[index];
  if (entry.unicode) return libraryName;
  // Bytes that are all ASCII decode the same in every candidate encoding, so there is nothing to
  // recode.
  bool ascii = true;
  for (unsigned char b : entry.bytes) ascii = ascii && b < 0x80;
  if (ascii) return libraryName;
  // The table belongs to this listing only when the library's name is a
  // decoding of these very bytes.
  const std::vector<std::string> sources = SourceBytesOf(libraryName);
  if (std::find(sources.begin(), sources.end(), Comparable(entry.bytes)) == sources.end()) return libraryName;
  // UTF-8 is tried first, so legacy bytes that happen to be valid UTF-8 are read as UTF-8 even
  // without the flag; then GBK. When neither decodes strictly, the library's name stays.
  const std::optional<std::wstring> utf8 = Utf8ToWideStrict(entry.bytes);
  std::optional<std::wstring> decoded = utf8 ? utf8 : CodePageToWide(entry.bytes, "GBK");
  if (!decoded) return libraryName;
  // In the library's form of separators, without a trailing one.
  return Comparable(*decoded);
}

}  // namespace tw::sevenzip
