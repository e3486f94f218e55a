/*
 * FormatFileSize divides by 1024 until the value is below 1024 or reaches TB, keeping the last
 * remainder for one decimal. Example 1536: unit KB, rest 512, 512/102 = 5, giving "1.5 KB"; a
 * remainder of 1020 would give 10, capped to 9.
 */
#include "app/core/text/SizeFormat.h"

#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"

namespace tw::core {

std::wstring FormatFileSize(std::uint64_t bytes) {
  static const wchar_t* const kUnits[] = {L"B", L"KB", L"MB", L"GB", L"TB"};
  int unit = 0;
  std::uint64_t rest = 0;
  while (bytes > 1023 && unit < 4) {
    ++unit;
    rest = bytes % 1024;
    bytes >>= 10;
  }
  // A byte count is a whole number; only the larger units carry a tenth.
  if (unit == 0) return FormatWString(L"%lld %s", bytes, kUnits[unit]);
  return FormatWString(L"%lld.%d %s", bytes, static_cast<int>(rest / 102 > 9 ? 9 : rest / 102), kUnits[unit]);
}

std::wstring FormatDuration(int seconds) {
  // 3725 seconds gives hours 1, minutes 62 - 60 = 2 and seconds 5, so "01:02:05".
  if (seconds < 0) return TrText(L"未知");
  const int hours = seconds / 3600;
  const int minutes = seconds / 60 - hours * 60;
  return FormatWString(L"%.2d:%.2d:%.2d", hours, minutes, seconds % 60);
}

}  // namespace tw::core
