/*
 * Turns the MediaInfo library's text answers into numbers: "H:M:S" durations become seconds, and
 * bit rates in bit/s become kbit/s. All parsing goes through std::from_chars, so the process
 * locale plays no part.
 */
#include "app/engine/probe/MediaInfoFallback.h"

#include "app/engine/probe/MediaInfoLibrary.h"

#include <charconv>

namespace tw::engine {

namespace {

// The leading number of a text, in the C locale; 0 when there is none.
template <typename T>
T Leading(const std::wstring& text) {
  std::string ascii;
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  // Copies from the first non-blank character up to the first non-ASCII one; from_chars leaves the
  // value at 0 when no number starts there.
  for (; i < text.size() && text[i] < 0x80; ++i) ascii += static_cast<char>(text[i]);
  T value{};
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  return value;
}

double Number(const std::wstring& text) { return Leading<double>(text); }
int64_t Integer(const std::wstring& text) { return Leading<int64_t>(text); }

}  // namespace

double ParseMediaInfoDuration(const std::wstring& text) {
  const auto first = text.find(L':');
  if (first == std::wstring::npos) return Number(text);
  const double hours = Number(text.substr(0, first));
  const std::wstring rest = text.substr(first + 1);
  const auto second = rest.find(L':');
  if (second == std::wstring::npos) return hours * 3600 + Number(rest);
  const double minutes = Number(rest.substr(0, second));
  // "01:02:03.500" gives 1 * 3600 + 2 * 60 + 3.5 = 3723.5 seconds.
  return hours * 3600 + minutes * 60 + Number(rest.substr(second + 1));
}

double GetDurationByMediaInfo(const std::wstring& path) {
  return ParseMediaInfoDuration(
      MediaInfoLibrary::Query(path, MediaInfoLibrary::kGeneral, L"Duration/String3"));
}

double GetAudioBitRateByMediaInfo(const std::wstring& path) {
  // An answer of "128000" bit/s gives 128.0 kbit/s.
  return Integer(MediaInfoLibrary::Query(path, MediaInfoLibrary::kAudio, L"BitRate")) / 1000.0;
}

int32_t GetVideoBitRateByMediaInfo(const std::wstring& path) {
  const auto rate = static_cast<int32_t>(
      Integer(MediaInfoLibrary::Query(path, MediaInfoLibrary::kVideo, L"BitRate")));
  // Integer division truncates, so 2500999 bit/s gives 2500.
  return rate / 1000;
}

}  // namespace tw::engine
