#pragma once
// One archive's listing as a tree of folders and files, for browsing folder
// by folder and for searching by name, extension, folder or path. Entries
// live in the map's nodes, so pointers to them stay valid until the next
// Build() or Clear(). Building runs on a worker thread; `running` is the one
// field another thread may touch (clearing it stops the build, which then
// leaves the tree empty).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/archive/ArchiveEntry.h"
#include "platform/sevenzip/ArchiveReader.h"

namespace tw::archive {

class CArchiveEntryTree {
 public:
  CArchiveEntryTree();
  ~CArchiveEntryTree();
  CArchiveEntryTree(const CArchiveEntryTree&) = delete;
  CArchiveEntryTree& operator=(const CArchiveEntryTree&) = delete;

  void Build(const tw::sevenzip::ArchiveReader& reader, bool accumulateSizes);
  // The same from items listed without a reader (a tar read from a stream).
  void Build(const std::vector<tw::sevenzip::ArchiveItem>& items, const std::wstring& archivePath,
             bool passwordDefined, bool accumulateSizes);
  // selector: 0 name, 1 extension, 2 folder, 3 path. Appends the matches to
  // out and returns its size; an empty query returns 0 and adds nothing.
  int Find(std::wstring query, int selector, bool foldersOnly, std::vector<ArchiveEntry*>& out) const;
  ArchiveEntry* MakeGoUpEntry(ArchiveEntry* shownFolder);
  void Clear();

  std::map<std::uint32_t, ArchiveEntry> entries;
  std::map<std::wstring, ArchiveEntry*> folders;
  std::uint32_t itemsCount = 0;
  std::uint32_t foldersCount = 0;
  std::uint32_t filesCount = 0;
  std::uint64_t totalSize = 0;
  std::uint64_t totalPackSize = 0;
  bool hasPassword = false;
  std::uint64_t count = 0;
  std::atomic<bool> running{false};
  std::unique_ptr<ArchiveEntry> goUpEntry;

 private:
  void LinkParents();
};

}  // namespace tw::archive
