#pragma once
// Reading the few PDF tokens the file checks follow: keywords, numbers and
// references, over a piece of a file.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tw::modules::documents {

inline bool IsPdfSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

class PdfTokens {
 public:
  PdfTokens(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  void SkipSpace() {
    while (at_ < text_.size() && IsPdfSpace(text_[at_])) ++at_;
  }
  bool Take(std::string_view word) {
    SkipSpace();
    if (text_.substr(std::min(at_, text_.size()), word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // A non-negative integer.
  std::optional<long> Number() {
    SkipSpace();
    if (at_ >= text_.size()) return std::nullopt;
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
  // "N G obj": the object number N.
  std::optional<long> ObjectHeader() {
    auto number = Number();
    if (!number || !Number() || !Take("obj")) return std::nullopt;
    return number;
  }
  bool AtEnd() {
    SkipSpace();
    return at_ >= text_.size();
  }
  std::size_t At() const { return at_; }
  void Skip(std::size_t n) { at_ += n; }

 private:
  std::string_view text_;
  std::size_t at_;
};

}  // namespace tw::modules::documents
