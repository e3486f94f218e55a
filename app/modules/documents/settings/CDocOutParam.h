#pragma once
// What the Office and PDF settings have in common: five keys per section of
// a UTF-16LE ini file in the data folder, and the usage report of a start.
// Values outside their range read as their defaults.
#include <cstdint>
#include <string>

#include "app/core/settings/CFileIni.h"

namespace tw::modules::documents {

class CDocOutParam : public core::CFileIni {
 public:
  std::wstring outputdir;         // folder of output type 1, with a trailing "/"
  std::int32_t outputType = 0;    // 0 next to the source, 1 into outputdir
  std::int32_t model = 0;         // 0 quick mode (level), 1 custom mode (ratio)
  std::int32_t level = 1;         // 0 high, 1 medium, 2 low
  std::int32_t ratio = 50;        // custom strength 1..100

 protected:
  // Binds "config.ini" in `moduleFolder` of the data folder, or `path` when
  // given, creating the folder and an empty file when missing.
  CDocOutParam(const wchar_t* moduleFolder, const std::wstring& path);

  // Read or write the five keys in `sectionName`; the file must be bound.
  void LoadSection(const wchar_t* sectionName);
  bool SaveSection(const wchar_t* sectionName);
  // One click event with the mode and strength; `module` names the page.
  void Report(const std::wstring& button, const wchar_t* module) const;
};

// The names of the quick levels and modes, untranslated.
const wchar_t* DocLevelName(int level);
const wchar_t* DocModeName(int model);

}  // namespace tw::modules::documents
