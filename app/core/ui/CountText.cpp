#include "app/core/ui/CountText.h"

#include <vector>

#include "app/core/ui/UiBridge.h"

namespace tw::core {

namespace {

constexpr std::wstring_view kCount = L"%d";

// The key with the counts whose bit is set in `ones` written as "1".
std::wstring WithOnes(std::wstring_view key, unsigned ones) {
  std::wstring out;
  unsigned index = 0;
  for (std::size_t at = 0; at < key.size();) {
    if (key.substr(at, kCount.size()) == kCount) {
      out += ones & (1u << index) ? L"1" : kCount;
      ++index;
      at += kCount.size();
    } else {
      out += key[at++];
    }
  }
  return out;
}

}  // namespace

std::wstring FormatCounts(std::wstring_view key, std::initializer_list<int> counts) {
  const std::vector<int> values(counts);
  unsigned oneMask = 0;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == 1) oneMask |= 1u << i;
  // The most singular text the pack has: every subset of the counts of 1,
  // larger ones first, ending with the plain key.
  std::wstring text;
  unsigned used = 0;
  for (unsigned ones = oneMask;; ones = (ones - 1) & oneMask) {
    const std::wstring source = WithOnes(key, ones);
    const std::wstring translated = TrText(source);
    if (ones == 0 || translated != source) {
      text = translated;
      used = ones;
      break;
    }
  }
  // The counts written as "1" are gone from the text; the rest fill its "%d"s.
  std::wstring out;
  std::size_t next = 0;
  auto skipUsed = [&] {
    while (next < values.size() && (used & (1u << next))) ++next;
  };
  skipUsed();
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, kCount.size(), kCount) == 0 && next < values.size()) {
      out += std::to_wstring(values[next++]);
      skipUsed();
      at += kCount.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

}  // namespace tw::core
