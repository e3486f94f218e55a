#pragma once
// The image settings file: "config_img.ini" in "module-image" of the data
// folder, section "IMGPARAM", and the record that Save writes.
#include <string>

#include "app/core/settings/CFileIni.h"
#include "app/modules/imagegif/CiCmpsParam.h"

namespace tw::modules::imagegif {

class CiFileArgCmps : public core::CFileIni {
 public:
  // "config_img.ini" in "module-image" of the data folder.
  static std::wstring DefaultPath();

  // Reads the record from the file (the defaults where a key is missing).
  void Load();
  // false without writing when no file is set.
  bool Save();
  void SetParams(const CiCmpsParam& params) { record_ = params; }
  const CiCmpsParam& GetParams() const { return record_; }

 private:
  CiCmpsParam record_;
};

}  // namespace tw::modules::imagegif
