#include "app/archive/dialogs/CompressChoices.h"

#include <limits>
#include <sys/stat.h>

#include "app/core/ui/UiBridge.h"
#include "platform/base/TextCodec.h"

using namespace tw::core;

namespace tw::archive {

namespace compress_choices {

namespace {

bool IsFolder(const std::wstring& path) {
  const auto utf8 = tw::WideToUtf8Strict(path);
  struct stat st {};
  return utf8 && ::stat(utf8->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<int> FormatsFor(const std::vector<std::wstring>& files) {
  if (files.size() == 1 && !IsFolder(files.front())) return {kZip, k7z, kTar, kGz, kBz2, kXz, kWim};
  return {kZip, k7z, kTar, kWim};
}

std::wstring FormatLabel(int format) {
  static const wchar_t* const kLabels[] = {L"zip", L"7z", L"tar", L"gz", L"bz2", L"xz", L"wim"};
  return format >= 0 && format <= kWim ? kLabels[format] : L"";
}

std::vector<std::wstring> SplitLabels() {
  return {L"", TrText(L"自定义"), L"512KB", L"1MB", L"2MB", L"25MB", L"100MB", L"700MB", L"4.38GB", L"7.96GB"};
}

std::int64_t VolumeSize(int splitData, const std::wstring& customText, int unitData) {
  // 4.38 and 7.96 times 2^30, truncated.
  static constexpr std::int64_t kPresets[] = {524288,    1048576,   2097152,    26214400,
                                              104857600, 734003200, 4702989189, 8546984919};
  if (splitData >= 2 && splitData <= 9) return kPresets[splitData - 2];
  if (splitData != kCustomSplit) return -1;
  // Digits only: a pasted sign or text never turns a custom size into "no split" (-1).
  std::int64_t value = 0;
  for (wchar_t c : customText) {
    if (c < L'0' || c > L'9') return 0;  // the edit takes digits only; anything else is no size
    value = value * 10 + (c - L'0');
    // Clamped at the int range, as the edit's integer reading is.
    if (value > std::numeric_limits<std::int32_t>::max()) {
      value = std::numeric_limits<std::int32_t>::max();
      break;
    }
  }
  static constexpr std::int64_t kUnits[] = {1, 1024, 1048576, 1073741824};
  if (unitData < 0 || unitData > 3) return 0;
  return value * kUnits[unitData];
}

std::wstring FilterSplitValue(const std::wstring& text) {
  const auto dot = text.find(L'.');
  if (dot != std::wstring::npos) return text.substr(0, dot);
  return text == L"0" ? L"" : text;
}

}  // namespace compress_choices

}  // namespace tw::archive
