#pragma once
// One listed audio file: what the probe found, the row the list shows, and
// the bookkeeping of its temporary WAV copy. A plain value, copied whole by
// every reader; only the store's own entry releases the temporary file.
#include <string>

#include "app/engine/probe/MCMediaInfo.h"
#include "app/modules/audiovideo/audio/data/CaFormatInfo.h"

namespace tw::modules::audiovideo {

// Row states and row buttons.
inline constexpr int kCaStatusWaiting = 0;
inline constexpr int kCaStatusConverting = -2;
inline constexpr int kCaStatusSucceeded = -1;
inline constexpr int kCaStatusFailed = 1;
inline constexpr int kCaButtonStart = 1;
inline constexpr int kCaButtonCancel = 0;
inline constexpr int kCaButtonRerun = -1;

struct CaFileRow {
  std::wstring key;           // the source path; the record's key in the store
  std::wstring name;          // file name with extension
  std::wstring durationText;  // filled once the file was probed
  std::wstring sizeText;      // filled once the file was probed
  std::wstring statusText = L" --";  // " --", or the output's size after a success
  double progress = 0.0;      // 0.0 .. 1.0
  int status = kCaStatusWaiting;
  int button = kCaButtonStart;
  int errorCode = 0;          // result code of the last failed run
  std::wstring errorMessage;  // failure text of that run
  std::wstring outputPath;    // output of the last finished run
};

struct CaFileInfo {
  engine::MCMediaInfo media;  // media.path is the source path
  CaFileRow row;
  int infoRead = 0;  // 1 once the file was probed
  int sourceFormatId = kCaFormatNone;
  int hasTempWav = 0;        // the source converts through a WAV copy in the cache folder
  std::wstring tempWavPath;  // that copy's reserved name

  // The record of a newly listed file: key, name and source format from the
  // path; a reserved temporary WAV name for sources only a reader can open.
  static CaFileInfo FromPath(const std::wstring& path);
  // Deletes the temporary WAV (a failure is ignored).
  void ReleaseTempFiles();
};

}  // namespace tw::modules::audiovideo
