#pragma once
// The settings of the Word, Excel and PowerPoint pages: one file,
// "config.ini" in "module-office" of the data folder, one section per kind.
// Nothing is read or written before a kind is chosen.
#include <cstdint>
#include <string>

#include "app/modules/documents/settings/CDocOutParam.h"

namespace tw::modules::documents {

inline constexpr int kOfficeWord = 1;
inline constexpr int kOfficeExcel = 2;
inline constexpr int kOfficePowerPoint = 3;

class COfficeOutParam : public CDocOutParam {
 public:
  // `path` empty: the data folder's file.
  explicit COfficeOutParam(const std::wstring& path = {});
  // Saves under the stored kind.
  ~COfficeOutParam() override;

  static std::wstring DefaultPath();

  // Stores the kind and reads its section; another kind reads nothing.
  void Load(int kind);
  // Kind 0 keeps the stored kind. False when nothing could be written.
  bool Save(int kind = 0);
  void ReportUsage(const std::wstring& button) const;

  std::int32_t type = 0;  // 1 Word, 2 Excel, 3 PowerPoint; 0 before the first load
};

}  // namespace tw::modules::documents
