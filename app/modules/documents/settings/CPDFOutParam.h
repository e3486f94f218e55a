#pragma once
// The PDF page's settings: "config.ini" in "module-pdf" of the data folder,
// section "PDF". Loaded at construction; the destructor does not save (the
// controller saves before it lets them go).
#include <string>

#include "app/modules/documents/settings/CDocOutParam.h"

namespace tw::modules::documents {

class CPDFOutParam : public CDocOutParam {
 public:
  // `path` empty: the data folder's file.
  explicit CPDFOutParam(const std::wstring& path = {});

  static std::wstring DefaultPath();

  void Load();
  // False when the file could not be written.
  bool Save();
  void ReportUsage(const std::wstring& button) const;
};

}  // namespace tw::modules::documents
