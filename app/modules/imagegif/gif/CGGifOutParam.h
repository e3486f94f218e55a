#pragma once
// The GIF page's settings: "config.ini" in "module-gif" of the data folder,
// section "PUBLIC". Values outside their range read as their defaults.
#include <cstdint>
#include <string>

#include "app/core/settings/CFileIni.h"

namespace tw::modules::imagegif {

class CGGifOutParam : public core::CFileIni {
 public:
  // Binds the file at `path` (empty: the data folder's one), creating its
  // folder and an empty file when missing, then loads.
  explicit CGGifOutParam(const std::wstring& path = {});

  static std::wstring DefaultPath();

  void Load();
  // False when the file could not be written.
  bool Save();
  // One usage event for a click on `button`, with the current settings.
  void ReportUsage(const std::wstring& button) const;

  std::wstring outdir;            // folder of output type 1, with a trailing "/"
  std::int32_t outputType = 0;    // 0 next to the source, 1 into outdir
  std::int32_t compresslevel = 1; // 0 high, 1 medium, 2 low, 3 keep colours
  std::int32_t pixratio = 50;     // percent of the source's width and height
};

// The names of the compression levels, untranslated, by level.
const wchar_t* GifLevelName(int level);

}  // namespace tw::modules::imagegif
