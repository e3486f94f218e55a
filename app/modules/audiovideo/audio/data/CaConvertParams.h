#pragma once
// The audio compression settings: one plain value record, copied whole
// wherever it travels (the page's working copy, the settings file's copy,
// the task center's snapshot, one copy per compression task). Field names
// are the settings file's keys.
#include <string>

#include "app/modules/audiovideo/audio/data/CaFormatInfo.h"

namespace tw::modules::audiovideo {

struct CaConvertParams {
  CaConvertParams();

  int type = 0;  // 0 fast compression, 1 compression to a share of the source's size
  CaFormatInfo format;  // the output row; id 67 keeps each source's format
  std::wstring dir;     // output folder for outputType 1, with a trailing separator
  int outputType = 0;   // 0 beside the source, any other value into dir
  int shutdown = 0;     // persisted only
  double quality_audio = 256.0;  // persisted only
  int type_compress_level = 0;   // fast mode: 0 "保证音质", 1 "普通压缩", 2 "极限压缩"
  int type_compress_size = 8;    // by size: 0..8 = "原大小10%" .. "原大小90%"

  // The level text in mode 0, the size text in mode 1, else empty.
  std::wstring GetStrengthText() const;
  // The row the output is written in for a source of that format id: the
  // chosen row, or the source's own for the keep-format choice; a row that
  // cannot be written (input-only, unknown, no encoder) gives MP3.
  CaFormatInfo ResolveOutputFormat(int sourceFormatId) const;

  // The translated texts of the three settings; an id without a text gives
  // an empty text.
  static std::wstring GetModeText(int id);
  static std::wstring GetLevelText(int id);
  static std::wstring GetSizeText(int id);
};

}  // namespace tw::modules::audiovideo
