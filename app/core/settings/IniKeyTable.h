#pragma once
// A settings class's keys as one table: each row names a key of the class's
// section and the field it reads into and writes from. A number row may carry
// a range; a value outside it reads as the row's default (see CheckIniRange.h),
// a number row without one keeps what is stored. Keys are written in the
// table's order, so a new file always lists them the same way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app/core/settings/CFileIni.h"
#include "app/core/settings/CheckIniRange.h"

namespace tw::core {

struct IniRange {
  double defaultValue;
  double minValue;
  double maxValue;
};

template <class T>
struct IniKeyRow {
  const wchar_t* key;
  std::variant<std::wstring T::*, std::int32_t T::*> field;
  std::optional<IniRange> range = std::nullopt;  // number rows only
};

// The desktop folder with a trailing "/" (empty without a desktop): where
// output goes until the user picks a folder.
std::wstring DefaultOutputFolder();

// Binds `file`, creating every missing folder level and an empty file.
// Without its folder the file cannot exist: nothing is bound, so loading
// keeps the defaults and saving fails.
void BindSettingsFile(CFileIni& ini, const std::wstring& file);

// Reads every row from `section` of the bound file (a missing or empty value
// keeps the field), then brings the ranged fields inside their ranges; with
// no file bound only the ranges apply.
template <class T, std::size_t N>
void LoadIniKeys(T& settings, const wchar_t* section, const IniKeyRow<T> (&rows)[N]) {
  if (!settings.GetFilePath().empty()) {
    settings.SetSection(section);
    for (const IniKeyRow<T>& row : rows) {
      if (const auto* text = std::get_if<std::wstring T::*>(&row.field)) {
        settings.*(*text) = settings.GetString(row.key, settings.*(*text));
      } else {
        const auto number = std::get<std::int32_t T::*>(row.field);
        settings.*number = settings.GetInt(row.key, settings.*number);
      }
    }
  }
  for (const IniKeyRow<T>& row : rows) {
    const auto* number = std::get_if<std::int32_t T::*>(&row.field);
    if (number == nullptr || !row.range) continue;
    const IniRangeRow<T> check[] = {{row.key, *number, row.range->defaultValue, row.range->minValue, row.range->maxValue},
                                    IniRangeEnd<T>()};
    CheckIniRange(check, &settings);
  }
}

// Writes every row into `section`; every key is tried. False when no file is
// bound or any write failed.
template <class T, std::size_t N>
bool SaveIniKeys(T& settings, const wchar_t* section, const IniKeyRow<T> (&rows)[N]) {
  if (settings.GetFilePath().empty()) return false;
  settings.SetSection(section);
  bool ok = true;
  for (const IniKeyRow<T>& row : rows) {
    const bool written = std::holds_alternative<std::wstring T::*>(row.field)
                             ? settings.WriteString(row.key, settings.*std::get<std::wstring T::*>(row.field))
                             : settings.WriteInt(row.key, settings.*std::get<std::int32_t T::*>(row.field));
    ok = written && ok;
  }
  return ok;
}

}  // namespace tw::core
