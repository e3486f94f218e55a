#pragma once
// The listed audio files, in list order, keyed by source path (and by the
// temporary WAV path as an alias, so progress reported under the WAV's name
// reaches the source's row). The UI thread, the file-loading thread and the
// compression workers share it: every operation takes the one mutex for its
// whole run, and records leave only as copies.
#include <cstddef>
#include <mutex>
#include <string>

#include "app/core/tasks/JNVector.h"
#include "app/modules/audiovideo/audio/data/CaFileInfo.h"

namespace tw::modules::audiovideo {

class CaFileStore {
 public:
  CaFileStore() = default;
  CaFileStore(const CaFileStore&) = delete;
  CaFileStore& operator=(const CaFileStore&) = delete;

  int IndexOf(const std::wstring& key);  // -1 when not stored
  std::size_t GetCount();
  // Key = the record's media path; a stored key is overwritten in place.
  void Add(const CaFileInfo& record);
  // Maps alias to key's entry when key is stored and alias is not.
  void AddAlias(const std::wstring& key, const std::wstring& alias);
  CaFileInfo GetAt(std::size_t index);  // a default record when out of range
  CaFileInfo GetByKey(const std::wstring& key);
  bool UpdateByKey(const std::wstring& key, const CaFileInfo& record);  // false when not stored
  // Release the entry's temporary files, then erase it and every key of it.
  bool RemoveAt(std::size_t index);
  bool RemoveByKey(const std::wstring& key);
  void Clear();

  // Each returns the previous value, or: progress -1, button -2, status 0,
  // ResetStatusAt -2, status text empty, when the entry is not stored.
  double SetProgress(const std::wstring& key, double value);
  double SetProgressAt(std::size_t index, double value);
  int SetButton(const std::wstring& key, int value);
  int SetButtonAt(std::size_t index, int value);
  int SetStatus(const std::wstring& key, int value);
  int ResetStatusAt(std::size_t index);  // status becomes converting (-2)
  void SetOutputPath(const std::wstring& key, const std::wstring& path);
  void SetError(const std::wstring& key, int code, const std::wstring& message);
  std::wstring SwapStatusText(const std::wstring& key, const std::wstring& text);
  std::wstring SwapStatusTextAt(std::size_t index, const std::wstring& text);

 private:
  // Both need entries_.lock held.
  CaFileInfo* Find(const std::wstring& key);
  CaFileInfo* FindAt(std::size_t index);
  void EraseLocked(std::size_t index);

  core::JNVector<std::wstring, CaFileInfo> entries_;  // guarded by entries_.lock
};

}  // namespace tw::modules::audiovideo
