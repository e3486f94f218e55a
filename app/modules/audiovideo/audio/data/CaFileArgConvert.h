#pragma once
// The audio settings file "convert_params.ini" (sections COMPRESS and OUT)
// with the one CaConvertParams record it persists. The owner sets the path,
// loads once, hands its working settings back with SetParams and saves.
#include <string>

#include "app/core/settings/CFileIni.h"
#include "app/modules/audiovideo/audio/data/CaConvertParams.h"

namespace tw::modules::audiovideo {

class CaFileArgConvert : public core::CFileIni {
 public:
  // "convert_params.ini" in the module-audio folder.
  static std::wstring DefaultPath();

  // Resets the record to its defaults and reads every key over them; the
  // output row always comes from the table by the stored id.
  void Load();
  // 1 after writing every key, 0 without a path (nothing written).
  int Save();
  void SetParams(CaConvertParams params) { params_ = std::move(params); }
  const CaConvertParams& GetParams() const { return params_; }

 private:
  CaConvertParams params_;
};

// quality_audio's text: "%f" in the C locale whatever the process's locale
// ("256.000000"); and its reading: the leading decimal number, 0.0 without one.
std::wstring FormatQualityText(double value);
double ParseQualityText(const std::wstring& text);

}  // namespace tw::modules::audiovideo
