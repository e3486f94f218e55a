/*
 * Maps a shown folder to its listing rows, and a double-clicked row to the folder it opens; null
 * stands for the archive's top level.
 */
#include "app/archive/dialogs/BrowseFolder.h"

namespace tw::archive {

std::vector<ArchiveEntry*> FolderRows(CArchiveEntryTree& tree, ArchiveEntry* folder) {
  std::vector<ArchiveEntry*> rows;
  if (!folder) {
    for (auto& [index, entry] : tree.entries) {
      if (!entry.parent) rows.push_back(&entry);
    }
    return rows;
  }
  rows.reserve(folder->children.size() + 1);
  rows.push_back(tree.MakeGoUpEntry(folder));
  rows.insert(rows.end(), folder->children.begin(), folder->children.end());
  return rows;
}

bool OpenedFolder(ArchiveEntry* row, ArchiveEntry*& folder) {
  if (!row || !row->isDir) return false;
  if (row->goUp) {
    // Going up lands on the go-up row's parent's parent; a missing parent gives the top level.
    folder = row->parent ? row->parent->parent : nullptr;
    return true;
  }
  folder = row;
  return true;
}

}  // namespace tw::archive
