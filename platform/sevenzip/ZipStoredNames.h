#pragma once
// The names a zip stores, read from its central directory, so that a name
// stored in a legacy code page can be told apart from one stored as UTF-8
// (flag bit 11 or an Info-ZIP Unicode path field): the library decodes the
// former byte by byte, or, once it met a UTF-8 locale, as UTF-8 whose stray
// bytes become private-use characters, and hands both over looking alike.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::sevenzip {

class ZipStoredNames {
 public:
  // Reads the central directory of a single-file zip; an archive whose
  // directory cannot be read plainly gives an empty table (no recoding).
  static ZipStoredNames Read(const std::string& pathUtf8);

  // The name to use for item index, given the name the library decoded:
  // a legacy name (no flag, no Unicode field, not plain ASCII) is read as
  // UTF-8 when it is valid UTF-8, else as GBK when it is valid GBK; every
  // other name stays as the library decoded it.
  std::wstring NameOf(std::uint32_t index, const std::wstring& libraryName) const;

  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string bytes;
    bool unicode = false;
  };
  std::vector<Entry> entries_;
};

}  // namespace tw::sevenzip
