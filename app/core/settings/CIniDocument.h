#pragma once
// The text of one ini file in the private-profile format, edited line by
// line so that everything a write does not touch keeps its exact bytes.
// Files with the byte-order mark FF FE are UTF-16LE; others are read and
// written as UTF-8 (the ANSI code page here). Section and key names compare
// without case; a value wrapped in matching quotes is read without them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::core {

class CIniDocument {
 public:
  // False when the bytes are not valid text of their encoding. An empty
  // input is an empty UTF-16LE document.
  bool Parse(std::string_view bytes);
  std::optional<std::wstring> Get(std::wstring_view section, std::wstring_view key) const;
  // Replaces the key's line in place, else appends the key to the end of its
  // section, else appends the section. Names and values that would break
  // the line structure (line breaks; "=" or a leading "[" in a key; "]" in a
  // section name; empty names) are refused.
  bool Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  // Nullopt when the text cannot be encoded (an unpaired surrogate).
  std::optional<std::string> Serialize() const;

 private:
  struct Line {
    std::wstring text;
    std::wstring ending;  // "\r\n", "\n", "\r", or empty on an unterminated last line
  };
  // Index range [begin, end) of the lines after a section's header, or nullopt.
  struct Range {
    std::size_t header;
    std::size_t begin;
    std::size_t end;
  };
  std::optional<Range> FindSection(std::wstring_view section) const;
  std::optional<std::size_t> FindKey(const Range& range, std::wstring_view key) const;

  std::vector<Line> lines;
  bool utf16 = true;
  bool utf8Bom = false;
};

}  // namespace tw::core
