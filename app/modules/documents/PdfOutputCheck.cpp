#include "PdfOutputCheck.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <limits>
#include <map>

namespace tw::modules::documents {

namespace {

// The end of file marker comes within this many bytes of the end.
constexpr std::size_t kEofReach = 1024;
// One table entry: ten digits of offset, five of generation, the type, two
// bytes of line end.
constexpr std::size_t kXrefEntrySize = 20;

bool IsPdfSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

class PdfTokens {
 public:
  PdfTokens(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  void SkipSpace() {
    while (at_ < text_.size() && IsPdfSpace(text_[at_])) ++at_;
  }
  bool Take(std::string_view word) {
    SkipSpace();
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  std::optional<long> Number() {
    SkipSpace();
    long value = 0;
    const char* begin = text_.data() + at_;
    auto [end, ec] = std::from_chars(begin, text_.data() + text_.size(), value);
    if (ec != std::errc() || value < 0) return std::nullopt;
    at_ += static_cast<std::size_t>(end - begin);
    return value;
  }
  // "N G R": the object number N.
  std::optional<long> Reference() {
    auto number = Number();
    if (!number || !Number() || !Take("R")) return std::nullopt;
    return number;
  }
  bool AtEnd() {
    SkipSpace();
    return at_ == text_.size();
  }
  std::size_t At() const { return at_; }
  void Skip(std::size_t n) { at_ += n; }

 private:
  std::string_view text_;
  std::size_t at_;
};

using XrefTable = std::map<long, std::size_t>;  // object number to offset, objects in use

// The classic table where `r` stands; its subsections up to "trailer".
std::optional<XrefTable> ReadXrefTable(std::string_view pdf, PdfTokens& r) {
  if (!r.Take("xref")) return std::nullopt;
  XrefTable table;
  for (;;) {
    r.SkipSpace();
    if (r.At() < pdf.size() && pdf[r.At()] == 't') break;
    const auto first = r.Number();
    const auto count = r.Number();
    if (!first || !count || *first > std::numeric_limits<int>::max()) return std::nullopt;
    r.SkipSpace();
    if (static_cast<std::size_t>(*count) > (pdf.size() - r.At()) / kXrefEntrySize) return std::nullopt;
    for (long i = 0; i < *count; ++i) {
      const std::string_view entry = pdf.substr(r.At(), kXrefEntrySize);
      std::size_t offset = 0;
      auto [end, ec] = std::from_chars(entry.data(), entry.data() + 10, offset);
      if (ec != std::errc() || end != entry.data() + 10) return std::nullopt;
      if (entry[17] == 'n') table[*first + i] = offset;
      r.Skip(kXrefEntrySize);
    }
  }
  return table;
}

// The text of object `number` up to its "endobj".
std::optional<std::string_view> ObjectText(std::string_view pdf, const XrefTable& table, long number) {
  const auto found = table.find(number);
  if (found == table.end() || found->second >= pdf.size()) return std::nullopt;
  PdfTokens r(pdf, found->second);
  if (r.Number() != number || !r.Number() || !r.Take("obj")) return std::nullopt;
  const std::size_t end = pdf.find("endobj", r.At());
  if (end == std::string_view::npos) return std::nullopt;
  return pdf.substr(r.At(), end - r.At());
}

// The value after `key` in an object's text, the key followed by a blank or a digit.
std::optional<std::size_t> ValueAt(std::string_view object, std::string_view key) {
  for (std::size_t at = object.find(key); at != std::string_view::npos; at = object.find(key, at + 1)) {
    const std::size_t after = at + key.size();
    if (after < object.size() && (IsPdfSpace(object[after]) || (object[after] >= '0' && object[after] <= '9')))
      return after;
  }
  return std::nullopt;
}

std::optional<long> ReferenceAfter(std::string_view object, std::string_view key) {
  const auto at = ValueAt(object, key);
  if (!at) return std::nullopt;
  PdfTokens r(object, *at);
  return r.Reference();
}

}  // namespace

std::optional<int> WrittenPdfPageCount(std::string_view pdf) {
  const std::size_t tail = pdf.size() > kEofReach ? pdf.size() - kEofReach : 0;
  const std::size_t startxref = pdf.rfind("startxref");
  if (startxref == std::string_view::npos || startxref < tail) return std::nullopt;
  PdfTokens end(pdf, startxref);
  end.Take("startxref");
  const auto tableAt = end.Number();
  if (!tableAt || static_cast<std::size_t>(*tableAt) >= startxref || !end.Take("%%EOF") || !end.AtEnd())
    return std::nullopt;

  PdfTokens r(pdf, static_cast<std::size_t>(*tableAt));
  const auto table = ReadXrefTable(pdf, r);
  if (!table || !r.Take("trailer")) return std::nullopt;
  const auto root = ReferenceAfter(pdf.substr(r.At(), startxref - r.At()), "/Root");
  const auto catalog = root ? ObjectText(pdf, *table, *root) : std::nullopt;
  const auto pagesRef = catalog ? ReferenceAfter(*catalog, "/Pages") : std::nullopt;
  const auto pages = pagesRef ? ObjectText(pdf, *table, *pagesRef) : std::nullopt;
  const auto countAt = pages ? ValueAt(*pages, "/Count") : std::nullopt;
  if (!countAt) return std::nullopt;
  PdfTokens count(*pages, *countAt);
  const auto value = count.Number();
  if (!value || *value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<int> WrittenPdfPageCountInFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::optional<int> pages;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
      pages = WrittenPdfPageCount({static_cast<const char*>(map), size});
      ::munmap(map, size);
    }
  }
  ::close(fd);
  return pages;
}

}  // namespace tw::modules::documents
