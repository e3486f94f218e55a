/*
 * Implements the shared file list over one keyed vector, whose lock every public method holds for
 * its whole body. The private helpers return pointers into the vector, which a later removal may
 * move, so those pointers never outlive the lock. All row setters share one exchange helper that
 * reports the previous value or a per-field sentinel.
 */
#include "app/modules/audiovideo/audio/data/CaFileStore.h"

#include <utility>

namespace tw::modules::audiovideo {

// Looks up by source path or alias; both map to the entry's current position in values.
CaFileInfo* CaFileStore::Find(const std::wstring& key) {
  auto it = entries_.index.find(key);
  return it == entries_.index.end() ? nullptr : &entries_.values[it->second];
}

CaFileInfo* CaFileStore::FindAt(std::size_t index) {
  return index < entries_.values.size() ? &entries_.values[index] : nullptr;
}

void CaFileStore::EraseLocked(std::size_t index) {
  // The temporary WAV is deleted while the record is still reachable; after RemoveAt its path
  // would be gone.
  entries_.values[index].ReleaseTempFiles();
  // Drops every key of the entry (source path and alias) and shifts the rest.
  entries_.RemoveAt(index);
}

int CaFileStore::IndexOf(const std::wstring& key) {
  std::lock_guard lock(entries_.lock);
  auto it = entries_.index.find(key);
  // An alias yields the same index as its source path.
  return it == entries_.index.end() ? -1 : static_cast<int>(it->second);
}

std::size_t CaFileStore::GetCount() {
  std::lock_guard lock(entries_.lock);
  return entries_.Count();
}

void CaFileStore::Add(const CaFileInfo& record) {
  std::lock_guard lock(entries_.lock);
  // Only media.path becomes a key, so an alias must be added afterwards with AddAlias.
  entries_.Add(record.media.path, record);
}

void CaFileStore::AddAlias(const std::wstring& key, const std::wstring& alias) {
  std::lock_guard lock(entries_.lock);
  auto it = entries_.index.find(key);
  // Refusing an already stored alias keeps one key from pointing at two entries.
  if (it == entries_.index.end() || entries_.Has(alias)) return;
  entries_.index.emplace(alias, it->second);
}

CaFileInfo CaFileStore::GetAt(std::size_t index) {
  std::lock_guard lock(entries_.lock);
  const CaFileInfo* e = FindAt(index);
  return e ? *e : CaFileInfo{};
}

CaFileInfo CaFileStore::GetByKey(const std::wstring& key) {
  std::lock_guard lock(entries_.lock);
  const CaFileInfo* e = Find(key);
  return e ? *e : CaFileInfo{};
}

bool CaFileStore::UpdateByKey(const std::wstring& key, const CaFileInfo& record) {
  std::lock_guard lock(entries_.lock);
  CaFileInfo* e = Find(key);
  if (!e) return false;
  *e = record;
  return true;
}

bool CaFileStore::RemoveAt(std::size_t index) {
  std::lock_guard lock(entries_.lock);
  // An out-of-range index is ignored and still reports true, as does RemoveByKey with an unknown
  // key.
  if (index < entries_.Count()) EraseLocked(index);
  return true;
}

bool CaFileStore::RemoveByKey(const std::wstring& key) {
  std::lock_guard lock(entries_.lock);
  auto it = entries_.index.find(key);
  if (it != entries_.index.end()) EraseLocked(it->second);
  return true;
}

void CaFileStore::Clear() {
  std::lock_guard lock(entries_.lock);
  // Every entry's temporary files are deleted before the container is emptied, as in EraseLocked.
  for (CaFileInfo& e : entries_.values) e.ReleaseTempFiles();
  entries_.Clear();
}

namespace {

// Sets one field of a found row and hands back its previous value; `missing`
// when there is no row.
template <class T>
T ExchangeRowField(CaFileInfo* e, T CaFileRow::*field, T value, T missing) {
  // std::exchange stores the new value and returns the old one; with no entry, nothing is written
  // and the sentinel is returned.
  return e ? std::exchange(e->row.*field, std::move(value)) : missing;
}

}  // namespace

double CaFileStore::SetProgress(const std::wstring& key, double value) {
  std::lock_guard lock(entries_.lock);
  return ExchangeRowField(Find(key), &CaFileRow::progress, value, -1.0);
}

double CaFileStore::SetProgressAt(std::size_t index, double value) {
  std::lock_guard lock(entries_.lock);
  return ExchangeRowField(FindAt(index), &CaFileRow::progress, value, -1.0);
}

int CaFileStore::SetButton(const std::wstring& key, int value) {
  std::lock_guard lock(entries_.lock);
  return ExchangeRowField(Find(key), &CaFileRow::button, value, -2);
}

int CaFileStore::SetButtonAt(std::size_t index, int value) {
  std::lock_guard lock(entries_.lock);
  return ExchangeRowField(FindAt(index), &CaFileRow::button, value, -2);
}

int CaFileStore::SetStatus(const std::wstring& key, int value) {
  std::lock_guard lock(entries_.lock);
  return ExchangeRowField(Find(key), &CaFileRow::status, value, 0);
}

int CaFileStore::ResetStatusAt(std::size_t index) {
  std::lock_guard lock(entries_.lock);
  // The sentinel equals the value written, so a caller sees -2 both for a missing entry and for a
  // row already converting.
  return ExchangeRowField(FindAt(index), &CaFileRow::status, kCaStatusConverting, kCaStatusConverting);
}

void CaFileStore::SetOutputPath(const std::wstring& key, const std::wstring& path) {
  std::lock_guard lock(entries_.lock);
  // Unlike the setters above, this and SetError report nothing for a missing key.
  if (CaFileInfo* e = Find(key)) e->row.outputPath = path;
}

void CaFileStore::SetError(const std::wstring& key, int code, const std::wstring& message) {
  std::lock_guard lock(entries_.lock);
  if (CaFileInfo* e = Find(key)) {
    e->row.errorCode = code;
    e->row.errorMessage = message;
  }
}

std::wstring CaFileStore::SwapStatusText(const std::wstring& key, const std::wstring& text) {
  std::lock_guard lock(entries_.lock);
  return ExchangeRowField(Find(key), &CaFileRow::statusText, text, std::wstring());
}

std::wstring CaFileStore::SwapStatusTextAt(std::size_t index, const std::wstring& text) {
  std::lock_guard lock(entries_.lock);
  return ExchangeRowField(FindAt(index), &CaFileRow::statusText, text, std::wstring());
}

}  // namespace tw::modules::audiovideo
