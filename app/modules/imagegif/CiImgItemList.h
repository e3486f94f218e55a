#pragma once
// The image page's pictures, keyed by full source path, in insertion order.
// Shared by the UI thread and the image tasks: every operation holds the
// store's one mutex for its whole run and hands out copies, so no caller ever
// holds a reference into the list.
#include <cstdint>
#include <string>

#include "app/core/tasks/JNVector.h"
#include "app/modules/imagegif/CiImgItem.h"

namespace tw::modules::imagegif {

class CiImgItemList {
 public:
  CiImgItemList() = default;
  // Frees items without closing their files.
  ~CiImgItemList() = default;
  CiImgItemList(const CiImgItemList&) = delete;
  CiImgItemList& operator=(const CiImgItemList&) = delete;

  int GetCount() const;
  int IndexOf(const std::wstring& key) const;
  CiImgItem Get(const std::wstring& key) const;  // a default item when missing
  CiImgItem GetAt(int index) const;              // a default item when out of range
  void Set(const CiImgItem& item);               // appends a new path, else replaces in place
  bool Update(const std::wstring& key, const CiImgItem& item);
  bool Remove(const std::wstring& key);
  void RemoveAt(int index);
  void Clear();

  double SetProgress(const std::wstring& key, double progress);  // old value, -1 when missing
  double SetProgressAt(int index, double progress);
  void SetStatus(const std::wstring& key, int status);
  void MarkQueuedAt(int index);
  int SetActionState(const std::wstring& key, int state);  // old value, -2 when missing
  int SetActionStateAt(int index, int state);
  void SetResult(const std::wstring& key, int code, const std::wstring& text);
  std::int64_t SetOutputSize(const std::wstring& key, std::uint64_t size);  // old size, -1 when missing
  std::int64_t ResetOutputSizeAt(int index);
  void SetOutputPath(const std::wstring& key, const std::wstring& path);
  // Copies the picture information fields (size and dimension texts, width,
  // height, format, infoLoaded) of `info` onto the listed item; the other
  // fields stay, so a concurrent status or progress change is not lost.
  bool SetImageInfo(const std::wstring& key, const CiImgItem& info);

 private:
  // Callers hold items_.lock.
  CiImgItem* Find(const std::wstring& key) const;
  CiImgItem* At(int index) const;
  void EraseAt(std::size_t index);

  mutable core::JNVector<std::wstring, CiImgItem> items_;
};

}  // namespace tw::modules::imagegif
