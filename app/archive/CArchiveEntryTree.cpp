/*
 * Turns a flat list of archive items into a tree. Each item becomes an entry keyed by its index
 * and named by its landing path with backslash separators, and folders are also indexed by path.
 * LinkParents then hangs every entry under its folder, making the folders the listing only
 * implies, and an optional pass adds file sizes to every ancestor. Each loop checks running and
 * empties the tree when it was cleared. The go-up row is one reused object kept outside the
 * entries map.
 */
#include "app/archive/CArchiveEntryTree.h"

#include <algorithm>

#include "app/archive/ArchiveNameCleaning.h"
#include "app/archive/ArchiveStrings.h"

namespace tw::archive {

namespace {

// Both the top folder's name and the separator that entry folders and paths use.
const std::wstring kRoot = L"\\";

bool EndsWithSeparator(const std::wstring& text) {
  return !text.empty() && (text.back() == L'\\' || text.back() == L'/');
}

// Empty when n reaches the whole length.
std::wstring DropTail(const std::wstring& text, std::size_t n) {
  return text.size() > n ? text.substr(0, text.size() - n) : std::wstring();
}

}  // namespace

CArchiveEntryTree::CArchiveEntryTree() : goUpEntry(std::make_unique<ArchiveEntry>()) {}

CArchiveEntryTree::~CArchiveEntryTree() { Clear(); }

void CArchiveEntryTree::Clear() {
  folders.clear();
  entries.clear();
  goUpEntry.reset();
}

void CArchiveEntryTree::Build(const tw::sevenzip::ArchiveReader& reader, bool accumulateSizes) {
  Build(reader.Items(), reader.Path(), reader.IsPasswordDefined(), accumulateSizes);
}

void CArchiveEntryTree::Build(const std::vector<tw::sevenzip::ArchiveItem>& items, const std::wstring& archivePath,
                              bool passwordDefined, bool accumulateSizes) {
  // Totals count every item but volume labels, including ones the tree later skips such as "./".
  itemsCount = static_cast<std::uint32_t>(items.size());
  foldersCount = 0;
  filesCount = 0;
  totalSize = 0;
  totalPackSize = 0;
  for (const tw::sevenzip::ArchiveItem& item : items) {
    if (item.volumeLabel) continue;
    (item.isDir ? foldersCount : filesCount) += 1;
    totalSize += item.size;
    totalPackSize += item.packSize;
  }
  hasPassword = passwordDefined;
  Clear();
  // Clear leaves the totals and hasPassword set above untouched.
  count = 0;

  for (const tw::sevenzip::ArchiveItem& item : items) {
    // running must be set before Build is called, or the first item empties the tree.
    if (!running) {
      Clear();
      return;
    }
    // Named as extraction writes it: "./a.txt" is "a.txt", and "./" is the top itself.
    const std::wstring path = LandingPath(item.path);
    if ((path.empty() && item.isDir) || item.volumeLabel) continue;
    ArchiveEntry entry;
    entry.index = item.index;
    entry.name = path.empty() ? item.name : path.substr(path.rfind(L'/') + 1);
    if (entry.name.empty()) {
      entry.name = FileNameWithoutLastExtension(archivePath);
      if (!item.extension.empty()) entry.name += L"." + item.extension;
    }
    entry.extension = item.extension;
    entry.isDir = item.isDir;
    // Example: "a/b/c.txt" gives folder "a/b/" and, after the replace below, "a\b\"; a top-level
    // "x.txt" gets folder "\".
    entry.folder = DropTail(path, entry.name.size());
    if (item.isDir) {
      if (entry.folder.empty()) entry.folder = kRoot;
      // A folder "a/b" ends with folder "a\" and path "a\b\".
      entry.path = path + kRoot;
    } else {
      if (!EndsWithSeparator(entry.folder)) entry.folder += kRoot;
      entry.path = path;
    }
    entry.folder = ReplaceAll(entry.folder, L"/", kRoot);
    entry.path = ReplaceAll(entry.path, L"/", kRoot);
    entry.size = item.size;
    entry.packSize = item.packSize;
    entry.encrypted = item.encrypted;
    entry.crc = item.crc;
    entry.time = item.lastWriteTime.time_since_epoch().count();

    ArchiveEntry& stored = entries[entry.index] = std::move(entry);
    // emplace keeps the first entry when two folders share a path.
    if (stored.isDir) folders.emplace(stored.path, &stored);
    ++count;
  }

  LinkParents();
  if (!accumulateSizes) return;
  for (auto& [index, entry] : entries) {
    if (!running) {
      Clear();
      return;
    }
    if (entry.isDir) continue;
    // Example: a 10-byte file in "a\b\" adds 10 to "b" and 10 to "a".
    for (ArchiveEntry* folder = entry.parent; folder; folder = folder->parent) {
      folder->size += entry.size;
      folder->packSize += entry.packSize;
    }
  }
}

void CArchiveEntryTree::LinkParents() {
  // Folders made here take numbers after every item's and every entry's
  // (items left out, as "./" is, make the count fall short of them), so none
  // takes a real item's number, and the walk reaches them too, making every
  // missing level up to the top.
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (!running) {
      Clear();
      return;
    }
    ArchiveEntry& entry = it->second;
    // Top-level entries and the go-up row get no parent.
    if (entry.folder == kRoot || entry.goUp) continue;
    const auto found = folders.find(entry.folder);
    if (found != folders.end()) {
      entry.parent = found->second;
      found->second->children.push_back(&entry);
      continue;
    }
    ArchiveEntry made;
    // Example: itemsCount 5 and a largest key 7 give 8.
    made.index = std::max(itemsCount, entries.rbegin()->first + 1);
    // Example: folder "a\b\" gives name "b", folder "a\" and path "a\b\"; when "a\" is missing
    // too, the walk later makes it from this new entry.
    const std::vector<std::wstring> pieces = SplitString(DropTail(entry.folder, 1), kRoot);
    made.name = pieces.empty() ? std::wstring() : pieces.back();
    made.isDir = true;
    made.folder = DropTail(entry.folder, made.name.size() + 1);
    if (made.folder.empty()) made.folder = kRoot;
    made.path = entry.folder;
    // The made folder takes the time of the entry that caused it.
    made.time = entry.time;
    made.children.push_back(&entry);
    ArchiveEntry& stored = entries[made.index] = std::move(made);
    folders.emplace(stored.path, &stored);
    entry.parent = &stored;
    ++count;
  }
}

int CArchiveEntryTree::Find(std::wstring query, int selector, bool foldersOnly,
                            std::vector<ArchiveEntry*>& out) const {
  if (query.empty()) return 0;
  query = AsciiLower(std::move(query));
  // Example: extension query ".TXT" becomes "txt", and folder query "a\b" becomes "a\b\".
  if (selector == 1 && query.front() == L'.') query.erase(0, 1);
  if ((selector == 2 || (selector == 3 && foldersOnly)) && !EndsWith(query, kRoot)) query += kRoot;
  for (const auto& [index, entry] : entries) {
    if (foldersOnly && !entry.isDir) continue;
    const std::wstring* field = nullptr;
    switch (selector) {
      case 0: field = &entry.name; break;
      case 1: field = &entry.extension; break;
      case 2: field = &entry.folder; break;
      case 3: field = &entry.path; break;
      // An unknown selector returns before any entry is compared.
      default: return static_cast<int>(out.size());
    }
    if (AsciiLower(*field) == query) out.push_back(const_cast<ArchiveEntry*>(&entry));
  }
  return static_cast<int>(out.size());
}

ArchiveEntry* CArchiveEntryTree::MakeGoUpEntry(ArchiveEntry* shownFolder) {
  if (!goUpEntry) goUpEntry = std::make_unique<ArchiveEntry>();
  ArchiveEntry& up = *goUpEntry;
  // The one object is reset on each call, so a pointer from an earlier call now shows the new
  // folder's row.
  up = ArchiveEntry();
  // This index is one past the entry count; the row is never stored in entries.
  up.index = static_cast<std::uint32_t>(entries.size() + 1);
  up.name = L".0";
  up.isDir = true;
  up.folder = shownFolder ? shownFolder->path : std::wstring();
  // Example: shown folder "a\" gives path "a\.0\"; with no folder, ".0\".
  up.path = up.folder + L".0" + kRoot;
  up.goUp = true;
  up.parent = shownFolder;
  return &up;
}

}  // namespace tw::archive
