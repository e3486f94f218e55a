/*
 * Indexes resources by type and name, from a folder tree or from memory, and reads their bytes on
 * demand. Keys are lowercased in ASCII, so lookups ignore case. Icons are also indexed by name
 * with a pixel size taken from an "@size" suffix of the file name, and FindIcon picks the size for
 * ReadIcon and IconFilePath.
 */
#include "platform/ui/layout/ResourceStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tw::ui {
namespace fs = std::filesystem;

ResourceStore::Key ResourceStore::MakeKey(std::wstring_view type, std::wstring_view name) {
  return {ToLowerAscii(type), ToLowerAscii(name)};
}

// Each subfolder's name is a type and each file's stem a name. An error opening a type folder
// stops the scan with false, keeping the entries already added.
bool ResourceStore::AddFolder(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator types(folder, ec);
  if (ec) return false;
  for (const auto& typeDir : types) {
    if (!typeDir.is_directory(ec)) continue;
    std::wstring type = Widen(typeDir.path().filename().string());
    fs::directory_iterator files(typeDir.path(), ec);
    if (ec) return false;
    for (const auto& file : files) {
      if (!file.is_regular_file(ec)) continue;
      std::wstring stem = Widen(file.path().stem().string());
      Entry entry{file.path().string(), {}};
      if (IEquals(type, L"ICON")) {
        int size = 0;
        size_t at = stem.rfind(L'@');
        if (at != std::wstring::npos) {
          // The "0" prefix makes an empty or non-numeric suffix parse as 0: "close@16" gives size
          // 16 and name "close".
          size = std::max(0, std::stoi(L"0" + stem.substr(at + 1)));
          stem = stem.substr(0, at);
        }
        icons_[ToLowerAscii(stem)].push_back({size, entry});
      }
      // Icons are also stored under their stem without the size, so a plain Read finds one of
      // them; a file met later replaces an earlier one.
      entries_[MakeKey(type, stem)] = std::move(entry);
    }
  }
  return true;
}

void ResourceStore::AddMemory(std::wstring_view type, std::wstring_view name, std::string bytes) {
  entries_[MakeKey(type, name)] = Entry{{}, std::move(bytes)};
}

bool ResourceStore::Has(std::wstring_view type, std::wstring_view name) const {
  return entries_.count(MakeKey(type, name)) != 0;
}

std::optional<std::string> ResourceStore::Load(const Entry& e) {
  // Memory entries have no path and return their stored bytes.
  if (e.path.empty()) return e.bytes;
  std::ifstream in(e.path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::optional<std::string> ResourceStore::Read(std::wstring_view type, std::wstring_view name) const {
  auto it = entries_.find(MakeKey(type, name));
  if (it == entries_.end()) return std::nullopt;
  return Load(it->second);
}

std::optional<std::string> ResourceStore::FilePath(std::wstring_view type, std::wstring_view name) const {
  auto it = entries_.find(MakeKey(type, name));
  if (it == entries_.end() || it->second.path.empty()) return std::nullopt;
  return it->second.path;
}

const ResourceStore::IconEntry* ResourceStore::FindIcon(std::wstring_view name, int size) const {
  auto it = icons_.find(ToLowerAscii(name));
  if (it == icons_.end() || it->second.empty()) return nullptr;
  const IconEntry* best = nullptr;
  for (const auto& icon : it->second) {
    // Prefers the smallest icon at least as large as asked, else the largest one: with 16, 32 and
    // 48 stored, 24 gives 32 and 64 gives 48.
    if (icon.size >= size && (!best || best->size < size || icon.size < best->size)) best = &icon;
    if (!best || (best->size < size && icon.size > best->size)) best = &icon;
  }
  return best;
}

std::optional<std::string> ResourceStore::ReadIcon(std::wstring_view name, int size, int* chosenSize) const {
  const IconEntry* best = FindIcon(name, size);
  if (!best) return std::nullopt;
  if (chosenSize) *chosenSize = best->size;
  return Load(best->entry);
}

std::optional<std::string> ResourceStore::IconFilePath(std::wstring_view name, int size) const {
  const IconEntry* best = FindIcon(name, size);
  if (!best || best->entry.path.empty()) return std::nullopt;
  return best->entry.path;
}

// The names come back lowercased, in key order.
std::vector<std::wstring> ResourceStore::Names(std::wstring_view type) const {
  std::vector<std::wstring> out;
  auto t = ToLowerAscii(type);
  for (const auto& [key, entry] : entries_) {
    if (key.first == t) out.push_back(key.second);
  }
  return out;
}

// Splits at the first colon: "IMG:logo" gives IMG and logo; with no colon the whole text is the
// name, under `defaultType`.
std::pair<std::wstring, std::wstring> ResourceStore::SplitTypedName(std::wstring_view typedName,
                                                                    std::wstring_view defaultType) {
  size_t colon = typedName.find(L':');
  if (colon == std::wstring_view::npos) return {std::wstring(defaultType), std::wstring(typedName)};
  return {std::wstring(typedName.substr(0, colon)), std::wstring(typedName.substr(colon + 1))};
}

}  // namespace tw::ui
