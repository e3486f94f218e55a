#include "app/modules/imagegif/CiImgItemList.h"

#include <utility>

#include "app/core/SizeFormat.h"

namespace {

// Stores value in the item's field and returns what was there, or missing
// when there is no item.
template <class T>
T Exchange(CiImgItem* item, T CiImgItem::*field, T value, T missing) {
  if (item == nullptr) return missing;
  T old = item->*field;
  item->*field = value;
  return old;
}

}  // namespace

CiImgItem* CiImgItemList::Find(const std::wstring& key) {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &items_[it->second];
}

const CiImgItem* CiImgItemList::Find(const std::wstring& key) const {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &items_[it->second];
}

CiImgItem* CiImgItemList::At(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return nullptr;
  return &items_[static_cast<std::size_t>(index)];
}

void CiImgItemList::EraseAt(std::size_t index) {
  items_[index].CloseFile();
  for (auto it = index_.begin(); it != index_.end();) {
    if (it->second == index) {
      it = index_.erase(it);
      continue;
    }
    if (it->second > index) --it->second;
    ++it;
  }
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

int CiImgItemList::GetCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(items_.size());
}

int CiImgItemList::IndexOf(const std::wstring& key) const {
  std::lock_guard lock(mutex_);
  const auto it = index_.find(key);
  return it == index_.end() ? -1 : static_cast<int>(it->second);
}

CiImgItem CiImgItemList::Get(const std::wstring& key) const {
  std::lock_guard lock(mutex_);
  const CiImgItem* item = Find(key);
  return item != nullptr ? *item : CiImgItem();
}

CiImgItem CiImgItemList::GetAt(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return CiImgItem();
  return items_[static_cast<std::size_t>(index)];
}

void CiImgItemList::Set(const CiImgItem& item) {
  std::lock_guard lock(mutex_);
  if (CiImgItem* listed = Find(item.path)) {
    *listed = item;
    return;
  }
  index_[item.path] = items_.size();
  items_.push_back(item);
}

bool CiImgItemList::Update(const std::wstring& key, const CiImgItem& item) {
  std::lock_guard lock(mutex_);
  CiImgItem* listed = Find(key);
  if (listed == nullptr) return false;
  *listed = item;
  return true;
}

bool CiImgItemList::Remove(const std::wstring& key) {
  std::lock_guard lock(mutex_);
  const auto it = index_.find(key);
  if (it == index_.end()) return false;
  EraseAt(it->second);
  return true;
}

void CiImgItemList::RemoveAt(int index) {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
  EraseAt(static_cast<std::size_t>(index));
}

void CiImgItemList::Clear() {
  std::lock_guard lock(mutex_);
  for (CiImgItem& item : items_) item.CloseFile();
  items_.clear();
  index_.clear();
}

double CiImgItemList::SetProgress(const std::wstring& key, double progress) {
  std::lock_guard lock(mutex_);
  return Exchange(Find(key), &CiImgItem::progress, progress, -1.0);
}

double CiImgItemList::SetProgressAt(int index, double progress) {
  std::lock_guard lock(mutex_);
  return Exchange(At(index), &CiImgItem::progress, progress, -1.0);
}

void CiImgItemList::SetStatus(const std::wstring& key, int status) {
  std::lock_guard lock(mutex_);
  if (CiImgItem* item = Find(key)) item->status = status;
}

void CiImgItemList::MarkQueuedAt(int index) {
  std::lock_guard lock(mutex_);
  if (CiImgItem* item = At(index)) item->status = -3;
}

int CiImgItemList::SetActionState(const std::wstring& key, int state) {
  std::lock_guard lock(mutex_);
  return Exchange(Find(key), &CiImgItem::actionState, state, -2);
}

int CiImgItemList::SetActionStateAt(int index, int state) {
  std::lock_guard lock(mutex_);
  return Exchange(At(index), &CiImgItem::actionState, state, -2);
}

void CiImgItemList::SetResult(const std::wstring& key, int code, const std::wstring& text) {
  std::lock_guard lock(mutex_);
  if (CiImgItem* item = Find(key)) {
    item->resultCode = code;
    item->resultText = text;
  }
}

std::int64_t CiImgItemList::SetOutputSize(const std::wstring& key, std::uint64_t size) {
  std::lock_guard lock(mutex_);
  CiImgItem* item = Find(key);
  if (item == nullptr) return -1;
  item->outputSizeText = FormatFileSize(size);
  return static_cast<std::int64_t>(std::exchange(item->outputSize, size));
}

std::int64_t CiImgItemList::ResetOutputSizeAt(int index) {
  std::lock_guard lock(mutex_);
  CiImgItem* item = At(index);
  if (item == nullptr) return -1;
  item->outputSizeText = FormatFileSize(0);
  return static_cast<std::int64_t>(std::exchange(item->outputSize, std::uint64_t{0}));
}

void CiImgItemList::SetOutputPath(const std::wstring& key, const std::wstring& path) {
  std::lock_guard lock(mutex_);
  if (CiImgItem* item = Find(key)) item->outputPath = path;
}
