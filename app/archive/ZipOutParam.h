#pragma once
// The archive dialogs' remembered output folder choice, one section per
// side, in "moudle-zip/config_zip.ini" of the data folder.
#include <cstdint>
#include <string>

#include "app/core/settings/CFileIni.h"

namespace tw::archive {

class ZipOutParam : public core::CFileIni {
 public:
  // side: 0 compress, 1 extract.
  void Load(std::int32_t side);
  void Save();

  std::int32_t side = 0;
  std::int32_t outputDirType = 0;  // 1 custom folder, 0 beside the sources
  std::wstring outputDir;
};

}  // namespace tw::archive
