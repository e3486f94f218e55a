/*
 * Reads one file's media information for the list: ReadInfo fetches the record through the task
 * center, reserves a fresh temporary WAV beside the record's own when the record uses one, lets
 * PrepareInput probe and store the result, then deletes that WAV. Cancel clears run_ and stops a
 * read under way.
 */
#include "app/modules/audiovideo/audio/tasks/CaTaskGetAudioInfo.h"

#include "app/core/files/FileOps.h"
#include "app/core/files/PathText.h"
#include "app/modules/audiovideo/audio/data/CaAudioFolders.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCenter.h"

using namespace tw::core;

namespace tw::modules::audiovideo {

CaTaskGetAudioInfo::CaTaskGetAudioInfo(const std::wstring& path, CaTaskCenter* center) : center_(center) {
  fileKey = path;
  removesUnreadable = true;
  if (center) store = &center->Files();
}

bool CaTaskGetAudioInfo::ReadInfo() {
  if (!center_) return true;
  CaFileInfo record = center_->GetFileInfo(fileKey);
  // An empty media path or a cleared run_ (Cancel came first) ends the read with false before any
  // WAV is reserved.
  if (record.media.path.empty() || run_.load() == 0) return false;
  // The read writes its own WAV beside the record's, which the compression
  // task keeps for its run.
  std::wstring wav;
  if (record.hasTempWav) {
    wav = ReserveUniqueFile(GetFolderOfPath(record.tempWavPath, true) + NextTempNumber() + L"." +
                            GetPathExtension(record.tempWavPath));
  }
  const bool ok = PrepareInput(record, wav);
  if (!wav.empty()) ShellDeleteFile(wav);
  return ok;
}

bool CaTaskGetAudioInfo::Run() {
  ReadInfo();
  return true;
}

bool CaTaskGetAudioInfo::Cancel() {
  run_.exchange(0);
  StopPreparing();
  return false;
}

}  // namespace tw::modules::audiovideo
