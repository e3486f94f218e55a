#pragma once
// The video page's settings: "config.ini" in "module-video" of the data
// folder, section "PUBLIC". The output location and the mode read as their
// defaults when out of range; the percent is kept as stored (values above
// 100 or below 1 have meaning for the items, see VideoTargets.h).
#include <cstdint>
#include <string>

#include "app/core/settings/CFileIni.h"

namespace tw::modules::audiovideo {

class CVVideoOutParam : public core::CFileIni {
 public:
  // Binds the file at `path` (empty: the data folder's one), creating every
  // missing folder level and an empty file. Does not read it.
  explicit CVVideoOutParam(const std::wstring& path = {});

  // The data folder's "module-video/", with a trailing separator.
  static std::wstring GetModuleDir();

  void Load();
  // False when the file could not be written.
  bool Save();
  // One usage event for a click on `button`, with the current mode and percent.
  void ReportUsage(const std::wstring& button) const;

  std::wstring outdir;             // folder of output location 1, with a trailing "/"
  std::int32_t outputType = 0;     // 0 next to the source, 1 into outdir
  std::int32_t compresslevel = 1;  // 0 speed first, 1 balanced, 2 quality first
  std::int32_t compresspercent = 60;
};

// The untranslated name of a mode as the usage event reports it.
const wchar_t* VideoModeName(int mode);

}  // namespace tw::modules::audiovideo
