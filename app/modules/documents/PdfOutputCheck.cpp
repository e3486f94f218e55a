#include "PdfOutputCheck.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "PdfTokens.h"

namespace tw::modules::documents {

namespace {

// The end of file marker comes within this many bytes of the end.
constexpr std::size_t kEofReach = 1024;
// One table entry: ten digits of offset, five of generation, the type, two
// bytes of line end.
constexpr std::size_t kXrefEntrySize = 20;
// Enough for a keyword, a subsection header or an object header.
constexpr std::size_t kHeadWindow = 256;
// What is read at a time while looking through an object.
constexpr std::size_t kScanChunk = 64 * 1024;
// Enough for the value after a key: a reference or a number.
constexpr std::size_t kValueReach = 64;

// One subsection of the table: objects first .. first + count - 1, their
// entries from `entries` on.
struct XrefSection {
  long first = 0;
  long count = 0;
  std::size_t entries = 0;
};

struct XrefTable {
  std::vector<XrefSection> sections;
  std::size_t trailer = 0;  // where "trailer" begins
};

// The classic table at `at`, its subsections up to "trailer", all before `end`.
std::optional<XrefTable> ReadXrefTable(const PdfBytes& pdf, std::size_t at, std::size_t end) {
  auto head = pdf.Read(at, kHeadWindow);
  if (!head) return std::nullopt;
  PdfTokens start(*head, 0);
  if (!start.Take("xref")) return std::nullopt;
  XrefTable table;
  for (std::size_t pos = at + start.At();;) {
    head = pdf.Read(pos, kHeadWindow);
    if (!head) return std::nullopt;
    PdfTokens r(*head, 0);
    r.SkipSpace();
    if (r.At() < head->size() && (*head)[r.At()] == 't') {
      if (!r.Take("trailer")) return std::nullopt;
      table.trailer = pos + r.At();
      return table;
    }
    const auto first = r.Number();
    const auto count = r.Number();
    r.SkipSpace();
    // A header that runs to the end of what was read may go on beyond it.
    if (!first || !count || *first > std::numeric_limits<int>::max() || r.At() >= head->size()) return std::nullopt;
    const std::size_t entries = pos + r.At();
    if (entries > end || static_cast<std::size_t>(*count) > (end - entries) / kXrefEntrySize) return std::nullopt;
    table.sections.push_back({*first, *count, entries});
    pos = entries + static_cast<std::size_t>(*count) * kXrefEntrySize;
  }
}

// Where object `number` begins, when the table has it in use.
std::optional<std::size_t> ObjectOffset(const PdfBytes& pdf, const XrefTable& table, long number) {
  for (auto s = table.sections.rbegin(); s != table.sections.rend(); ++s) {
    if (number < s->first || number - s->first >= s->count) continue;
    const auto entry =
        pdf.Read(s->entries + static_cast<std::size_t>(number - s->first) * kXrefEntrySize, kXrefEntrySize);
    if (!entry || entry->size() != kXrefEntrySize || (*entry)[17] != 'n') return std::nullopt;
    std::size_t offset = 0;
    auto [end, ec] = std::from_chars(entry->data(), entry->data() + 10, offset);
    if (ec != std::errc() || end != entry->data() + 10) return std::nullopt;
    return offset;
  }
  return std::nullopt;
}

// Where the value after `key` begins in `text`: the key followed by a blank or a digit.
std::optional<std::size_t> ValueAt(std::string_view text, std::string_view key) {
  for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
    const std::size_t after = at + key.size();
    if (after < text.size() && (IsPdfSpace(text[after]) || (text[after] >= '0' && text[after] <= '9'))) return after;
  }
  return std::nullopt;
}

// The text after the first `key` between `from` and the next `stop`, read a
// piece at a time; at most kValueReach bytes, and none beyond `stop`.
std::optional<std::string> ValueBefore(const PdfBytes& pdf, std::size_t from, std::string_view stop,
                                       std::string_view key) {
  // Pieces overlap by this much, so that neither word nor value is split.
  const std::size_t overlap = std::max(stop.size(), key.size()) + kValueReach;
  for (std::size_t pos = from;;) {
    const auto piece = pdf.Read(pos, kScanChunk);
    if (!piece || piece->empty()) return std::nullopt;
    // A short piece is the last, also when the file shrank meanwhile.
    const bool last = piece->size() < kScanChunk || pos + piece->size() >= pdf.Size();
    const std::size_t stopAt = piece->find(stop);
    const std::string_view body = std::string_view(*piece).substr(0, stopAt);
    if (const auto at = ValueAt(body, key)) {
      if (*at + kValueReach <= piece->size() || last || stopAt != std::string::npos)
        return std::string(body.substr(*at, kValueReach));
      pos += *at - key.size();  // read the value whole
      continue;
    }
    if (stopAt != std::string::npos || last) return std::nullopt;
    pos += piece->size() - overlap;
  }
}

// The value after `key` in the dictionary of object `number` at `offset`.
std::optional<std::string> ObjectValue(const PdfBytes& pdf, std::size_t offset, long number,
                                       std::string_view key) {
  const auto head = pdf.Read(offset, kHeadWindow);
  if (!head) return std::nullopt;
  PdfTokens r(*head, 0);
  if (r.ObjectHeader() != number || r.At() >= head->size()) return std::nullopt;
  return ValueBefore(pdf, offset + r.At(), "endobj", key);
}

std::optional<long> ReferenceIn(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  PdfTokens r(*value, 0);
  return r.Reference();
}

// The value after `key` in object `number`, read as a reference.
std::optional<long> ReferenceInObject(const PdfBytes& pdf, const XrefTable& table, long number,
                                      std::string_view key) {
  const auto offset = ObjectOffset(pdf, table, number);
  return offset ? ReferenceIn(ObjectValue(pdf, *offset, number, key)) : std::nullopt;
}

}  // namespace

std::optional<int> WrittenPdfPageCount(const PdfBytes& pdf) {
  const std::size_t size = pdf.Size();
  const std::size_t tailAt = size > kEofReach ? size - kEofReach : 0;
  const auto tail = pdf.Read(tailAt, size - tailAt);
  if (!tail || tail->size() != size - tailAt) return std::nullopt;
  const std::size_t startxref = tail->rfind("startxref");
  if (startxref == std::string::npos) return std::nullopt;
  PdfTokens end(*tail, startxref);
  end.Take("startxref");
  const auto tableAt = end.Number();
  if (!tableAt || static_cast<std::size_t>(*tableAt) >= tailAt + startxref || !end.Take("%%EOF") || !end.AtEnd())
    return std::nullopt;

  const auto table = ReadXrefTable(pdf, static_cast<std::size_t>(*tableAt), tailAt + startxref);
  if (!table) return std::nullopt;
  const auto root = ReferenceIn(ValueBefore(pdf, table->trailer, "startxref", "/Root"));
  const auto pages = root ? ReferenceInObject(pdf, *table, *root, "/Pages") : std::nullopt;
  const auto pagesAt = pages ? ObjectOffset(pdf, *table, *pages) : std::nullopt;
  const auto countText = pagesAt ? ObjectValue(pdf, *pagesAt, *pages, "/Count") : std::nullopt;
  if (!countText) return std::nullopt;
  PdfTokens count(*countText, 0);
  const auto value = count.Number();
  if (!value || *value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<int> WrittenPdfPageCount(std::string_view pdf) { return WrittenPdfPageCount(PdfBytes::OfText(pdf)); }

std::optional<int> WrittenPdfPageCountInFile(const std::string& path) {
  // The writer's own file: a link in its place is not it.
  const PdfBytes file = PdfBytes::OfFile(path, PdfBytes::Links::Refuse);
  if (!file.Readable() || file.Size() == 0) return std::nullopt;
  return WrittenPdfPageCount(file);
}

}  // namespace tw::modules::documents
