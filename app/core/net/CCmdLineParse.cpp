/*
 * Turns a key-sorted map of switches into one command-line string or into an argument vector,
 * stripping quotes from each value.
 */
#include "app/core/net/CCmdLineParse.h"

namespace tw::core {

namespace {

std::wstring StripQuotes(const std::wstring& value) {
  // Every quote at both ends is cut, so ""a"" gives a, and a value made only of quotes gives an
  // empty text.
  const std::size_t first = value.find_first_not_of(L'"');
  if (first == std::wstring::npos) return {};
  return value.substr(first, value.find_last_not_of(L'"') - first + 1);
}

}  // namespace

void CCmdLineParse::SetValue(const std::wstring& key, const std::wstring& value) { values[key] = value; }

void CCmdLineParse::Build(std::wstring& out) const {
  out.clear();
  for (const auto& [key, value] : values) {
    if (!out.empty()) out += L' ';
    out += key + L"=\"" + StripQuotes(value) + L"\"";
  }
}

std::vector<std::wstring> CCmdLineParse::BuildArguments() const {
  std::vector<std::wstring> args;
  for (const auto& [key, value] : values) args.push_back(key + L"=" + StripQuotes(value));
  return args;
}

}  // namespace tw::core
