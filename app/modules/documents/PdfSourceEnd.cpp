#include "PdfSourceEnd.h"

#include "PdfTokens.h"

namespace tw::modules::documents {

namespace {

// Farther back than the interpreter looks for "startxref".
constexpr std::size_t kEndReach = 4096;
// The header comes within the first kilobyte.
constexpr std::size_t kHeaderReach = 1024;
// Enough for the dictionary of a cross-reference stream.
constexpr std::size_t kXrefDictReach = 4096;

bool IsPdfRegular(char c) {
  return !IsPdfSpace(c) && std::string_view("()<>[]{}/%").find(c) == std::string_view::npos;
}

// "xref", or an object whose dictionary before its stream has /Type /XRef.
bool XrefSectionAt(const PdfBytes& pdf, std::size_t at) {
  const auto text = pdf.Read(at, kXrefDictReach);
  if (!text) return false;
  PdfTokens r(*text, 0);
  if (r.Take("xref")) return r.At() < text->size() && !IsPdfRegular((*text)[r.At()]);
  if (!r.ObjectHeader()) return false;
  const std::string_view dict = std::string_view(*text).substr(r.At(), text->find("stream", r.At()) - r.At());
  for (std::size_t type = dict.find("/Type"); type != std::string_view::npos; type = dict.find("/Type", type + 1)) {
    PdfTokens value(dict, type + 5);
    if (value.Take("/XRef") && (value.At() >= dict.size() || !IsPdfRegular(dict[value.At()]))) return true;
  }
  return false;
}

}  // namespace

bool PdfEndLeadsToXref(const PdfBytes& pdf) {
  const std::size_t size = pdf.Size();
  const std::size_t tailAt = size > kEndReach ? size - kEndReach : 0;
  const auto tail = pdf.Read(tailAt, size - tailAt);
  const auto head = pdf.Read(0, kHeaderReach);
  if (!tail || !head) return false;
  const std::size_t startxref = tail->rfind("startxref");
  if (startxref == std::string::npos) return false;
  PdfTokens end(*tail, startxref + 9);
  const auto offset = end.Number();
  // An object after the end is the start of an update that lost its own.
  if (!offset || tail->find("obj", end.At()) != std::string::npos) return false;
  const std::size_t header = head->find("%PDF-");
  if (XrefSectionAt(pdf, static_cast<std::size_t>(*offset))) return true;
  return header != std::string::npos && header > 0 && XrefSectionAt(pdf, static_cast<std::size_t>(*offset) + header);
}

bool PdfFileEndLeadsToXref(const std::string& path) {
  const PdfBytes file = PdfBytes::OfFile(path, PdfBytes::Links::Follow);
  return file.Readable() && PdfEndLeadsToXref(file);
}

}  // namespace tw::modules::documents
