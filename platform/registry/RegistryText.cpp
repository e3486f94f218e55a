/*
 * Converts a registry tree to and from its line-based UTF-8 text form. SerializeRegistry writes
 * the header, then walks the tree depth-first through AppendNode, quoting value names and data
 * with AppendQuoted. ParseRegistry reads the text back line by line: ReadQuoted undoes the
 * escapes, and SplitPath turns each bracketed key path into nested nodes.
 */
#include "RegistryText.h"

#include <vector>

#include "platform/base/TextCodec.h"

namespace tw {
namespace {

constexpr std::string_view kHeader = "TWZip registry 1";

void AppendQuoted(std::string& out, std::wstring_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  // Escaping works on the UTF-8 bytes. Bytes of 0x80 and above, which belong to multi-byte
  // characters, pass through unchanged; only ASCII controls become \xHH, e.g. a tab (0x09) becomes
  // \x09.
  for (char c : WideToUtf8Lossy(text)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendNode(std::string& out, const RegistryNode& node, const std::wstring& path) {
  for (const auto& [folded, child] : node.children) {
    // The root gets no header of its own, so paths start at its children, e.g. Software, then
    // Software\Classes.
    const std::wstring childPath = path.empty() ? child->name : path + L'\\' + child->name;
    out += '[';
    out += WideToUtf8Lossy(childPath);
    out += "]\n";
    for (const auto& [key, value] : child->values) {
      // The default value is written as a bare @; reading refuses an empty quoted name, so the two
      // never meet.
      if (value.name.empty()) {
        out += '@';
      } else {
        AppendQuoted(out, value.name);
      }
      out += '=';
      AppendQuoted(out, value.data);
      out += '\n';
    }
    // Recursing after the child's values keeps each key's values directly under its own header,
    // with parents before children.
    AppendNode(out, *child, childPath);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted text at `pos`; leaves `pos` after the closing quote.
std::optional<std::wstring> ReadQuoted(std::string_view line, std::size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string bytes;
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return Utf8ToWideStrict(bytes);
    }
    if (c != '\\') {
      bytes += c;
      continue;
    }
    // A backslash as the line's last character has nothing to escape, so the text is malformed.
    if (++pos >= line.size()) return std::nullopt;
    const char e = line[pos];
    if (e == '"' || e == '\\') {
      bytes += e;
    } else if (e == 'x' && pos + 2 < line.size() && HexDigit(line[pos + 1]) >= 0 && HexDigit(line[pos + 2]) >= 0) {
      bytes += static_cast<char>(HexDigit(line[pos + 1]) * 16 + HexDigit(line[pos + 2]));
      pos += 2;
    } else {
      return std::nullopt;
    }
  }
  // The line ended before a closing quote.
  return std::nullopt;
}

std::vector<std::wstring> SplitPath(std::wstring_view path) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  // Running to i == size emits the last component. An empty path, or a doubled or trailing
  // backslash, yields an empty part, which ParseRegistry refuses.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == L'\\') {
      parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::string SerializeRegistry(const RegistryNode& root) {
  std::string out(kHeader);
  out += '\n';
  AppendNode(out, root, L"");
  return out;
}

std::optional<RegistryNode> ParseRegistry(std::string_view text) {
  RegistryNode root;
  RegistryNode* current = nullptr;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends with a line feed
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (first) {
      if (line != kHeader) return std::nullopt;
      first = false;
      continue;
    }
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const auto path = Utf8ToWideStrict(line.substr(1, line.size() - 2));
      if (!path) return std::nullopt;
      // Each header starts again at the root and walks its full path, with AddChild reusing keys
      // already made, so a header may repeat or come after its children.
      current = &root;
      for (const std::wstring& part : SplitPath(*path)) {
        if (part.empty()) return std::nullopt;
        current = &current->AddChild(part);
      }
      continue;
    }
    // A blank line, or a value line before any key header, is malformed.
    if (!current || line.empty()) return std::nullopt;
    std::size_t pos = 0;
    std::wstring name;
    if (line[0] == '@') {
      pos = 1;
    } else {
      auto quoted = ReadQuoted(line, pos);
      if (!quoted || quoted->empty()) return std::nullopt;
      name = std::move(*quoted);
    }
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    ++pos;
    auto data = ReadQuoted(line, pos);
    // Nothing may follow the closing quote of the data.
    if (!data || pos != line.size()) return std::nullopt;
    std::wstring folded = FoldRegistryName(name);
    // A later line for the same name in another case overwrites the earlier value, its stored name
    // included.
    current->values[std::move(folded)] = RegistryValue{std::move(name), std::move(*data)};
  }
  // Empty text lacks even the header and is refused.
  if (first) return std::nullopt;
  return root;
}

}  // namespace tw
