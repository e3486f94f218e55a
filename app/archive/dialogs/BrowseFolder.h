#pragma once
// The rows of one folder of a listing: for the top level (folder null) every
// entry without a parent; for a subfolder the tree's go-up row, then the
// folder's children. Unsorted: the adapter orders them.
#include <vector>

#include "app/archive/CArchiveEntryTree.h"

namespace tw::archive {

std::vector<ArchiveEntry*> FolderRows(CArchiveEntryTree& tree, ArchiveEntry* folder);
// The folder a double-click on the row opens: a subfolder itself, for the
// go-up row the shown folder's parent (null = top level). Files open none.
bool OpenedFolder(ArchiveEntry* row, ArchiveEntry*& folder);

}  // namespace tw::archive
