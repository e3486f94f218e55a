/*
 * Wraps a JNVector of items keyed by path, whose index map gives each key's position in the values
 * vector. Each public method takes items_.lock once, then calls the private Find, At and EraseAt,
 * which lock nothing themselves. Reads return copies. Field setters change one listed item in
 * place and return the old value or a sentinel. Every removal deletes the item's preview file
 * before dropping the item.
 */
#include "app/modules/imagegif/CiImgItemList.h"

#include <utility>

#include "app/core/text/SizeFormat.h"

using namespace tw::core;

namespace tw::modules::imagegif {

namespace {

// Stores value in the item's field and returns what was there, or missing
// when there is no item.
template <class T>
T Exchange(CiImgItem* item, T CiImgItem::*field, T value, T missing) {
  // The sentinels lie outside the normal ranges: -1.0 for progress, which runs from 0 to 1, and -2
  // for actionState, which runs from -1 to 1.
  if (item == nullptr) return missing;
  T old = item->*field;
  item->*field = value;
  return old;
}

}  // namespace

// The key is looked up before the store is asked, so a missing key never
// reaches its throwing accessor.
CiImgItem* CiImgItemList::Find(const std::wstring& key) const {
  // Returns a pointer into the stored values, valid only while the lock is held. Because items_ is
  // mutable, this const method can hand out a writable pointer.
  return items_.Has(key) ? &items_.Get(key) : nullptr;
}

CiImgItem* CiImgItemList::At(int index) const {
  // Negative and too-large indexes both give null; for example, index 3 of a three-item list.
  if (index < 0 || static_cast<std::size_t>(index) >= items_.Count()) return nullptr;
  return &items_.values[static_cast<std::size_t>(index)];
}

void CiImgItemList::EraseAt(std::size_t index) {
  // The preview file is deleted first, while the item and its path are still in place.
  items_.values[index].CloseFile();
  items_.RemoveAt(index);
}

int CiImgItemList::GetCount() const {
  std::lock_guard lock(items_.lock);
  return static_cast<int>(items_.Count());
}

int CiImgItemList::IndexOf(const std::wstring& key) const {
  std::lock_guard lock(items_.lock);
  const auto it = items_.index.find(key);
  // A missing key gives -1, and the stored position is narrowed to int.
  return it == items_.index.end() ? -1 : static_cast<int>(it->second);
}

CiImgItem CiImgItemList::Get(const std::wstring& key) const {
  std::lock_guard lock(items_.lock);
  const CiImgItem* item = Find(key);
  // A missing key yields a default item, whose empty path lets callers tell it apart from a listed
  // one.
  return item != nullptr ? *item : CiImgItem();
}

CiImgItem CiImgItemList::GetAt(int index) const {
  std::lock_guard lock(items_.lock);
  const CiImgItem* item = At(index);
  return item != nullptr ? *item : CiImgItem();
}

void CiImgItemList::Set(const CiImgItem& item) {
  std::lock_guard lock(items_.lock);
  // The key is item.path, so an item with an empty path is stored under the empty key.
  items_.Add(item.path, item);
}

bool CiImgItemList::Update(const std::wstring& key, const CiImgItem& item) {
  std::lock_guard lock(items_.lock);
  CiImgItem* listed = Find(key);
  if (listed == nullptr) return false;
  *listed = item;
  return true;
}

bool CiImgItemList::Remove(const std::wstring& key) {
  std::lock_guard lock(items_.lock);
  const auto it = items_.index.find(key);
  if (it == items_.index.end()) return false;
  // The index map supplies the position that EraseAt needs.
  EraseAt(it->second);
  return true;
}

void CiImgItemList::RemoveAt(int index) {
  std::lock_guard lock(items_.lock);
  if (At(index) != nullptr) EraseAt(static_cast<std::size_t>(index));
}

void CiImgItemList::Clear() {
  std::lock_guard lock(items_.lock);
  // Every preview file is deleted before the store empties. The destructor, by contrast, leaves
  // them on disk.
  for (CiImgItem& item : items_.values) item.CloseFile();
  items_.Clear();
}

double CiImgItemList::SetProgress(const std::wstring& key, double progress) {
  std::lock_guard lock(items_.lock);
  return Exchange(Find(key), &CiImgItem::progress, progress, -1.0);
}

double CiImgItemList::SetProgressAt(int index, double progress) {
  std::lock_guard lock(items_.lock);
  return Exchange(At(index), &CiImgItem::progress, progress, -1.0);
}

void CiImgItemList::SetStatus(const std::wstring& key, int status) {
  std::lock_guard lock(items_.lock);
  if (CiImgItem* item = Find(key)) item->status = status;
}

void CiImgItemList::MarkQueuedAt(int index) {
  std::lock_guard lock(items_.lock);
  if (CiImgItem* item = At(index)) item->status = -3;
}

int CiImgItemList::SetActionState(const std::wstring& key, int state) {
  std::lock_guard lock(items_.lock);
  return Exchange(Find(key), &CiImgItem::actionState, state, -2);
}

int CiImgItemList::SetActionStateAt(int index, int state) {
  std::lock_guard lock(items_.lock);
  return Exchange(At(index), &CiImgItem::actionState, state, -2);
}

void CiImgItemList::SetResult(const std::wstring& key, int code, const std::wstring& text) {
  std::lock_guard lock(items_.lock);
  if (CiImgItem* item = Find(key)) {
    item->resultCode = code;
    item->resultText = text;
  }
}

std::int64_t CiImgItemList::SetOutputSize(const std::wstring& key, std::uint64_t size) {
  std::lock_guard lock(items_.lock);
  CiImgItem* item = Find(key);
  if (item == nullptr) return -1;
  // The text is refreshed before the old size is swapped out, so both fields change together under
  // the lock.
  item->outputSizeText = FormatFileSize(size);
  return static_cast<std::int64_t>(std::exchange(item->outputSize, size));
}

std::int64_t CiImgItemList::ResetOutputSizeAt(int index) {
  std::lock_guard lock(items_.lock);
  CiImgItem* item = At(index);
  if (item == nullptr) return -1;
  item->outputSizeText = FormatFileSize(0);
  // Zero is formatted too, so the text matches the cleared size instead of keeping the old one.
  return static_cast<std::int64_t>(std::exchange(item->outputSize, std::uint64_t{0}));
}

void CiImgItemList::SetOutputPath(const std::wstring& key, const std::wstring& path) {
  std::lock_guard lock(items_.lock);
  if (CiImgItem* item = Find(key)) item->outputPath = path;
}

bool CiImgItemList::SetImageInfo(const std::wstring& key, const CiImgItem& info) {
  std::lock_guard lock(items_.lock);
  CiImgItem* item = Find(key);
  if (item == nullptr) return false;
  item->sizeText = info.sizeText;
  item->width = info.width;
  item->height = info.height;
  item->dimensionText = info.dimensionText;
  item->format = info.format;
  item->infoLoaded = info.infoLoaded;
  return true;
}

}  // namespace tw::modules::imagegif
