/*
 * Walks the selected entries depth-first with an explicit stack, collecting item indices, then
 * sorts and removes duplicates.
 */
#include "app/archive/dialogs/ExtractSelection.h"

#include <algorithm>

namespace tw::archive {

std::vector<std::uint32_t> CollectExtractIndices(const std::vector<ArchiveEntry*>& selected,
                                                 std::uint32_t itemsCount) {
  std::vector<std::uint32_t> out;
  // Explicit stack: deep trees from hostile archives must not exhaust the call stack.
  std::vector<const ArchiveEntry*> pending;
  for (const ArchiveEntry* e : selected) {
    if (e && !e->goUp) pending.push_back(e);
  }
  while (!pending.empty()) {
    const ArchiveEntry* e = pending.back();
    pending.pop_back();
    // An index at or past itemsCount is not an item and is skipped, but a folder's children are
    // still pushed below.
    if (e->index < itemsCount) out.push_back(e->index);
    if (e->isDir) pending.insert(pending.end(), e->children.begin(), e->children.end());
  }
  // A file reached both directly and through a selected folder appears twice until this sort and
  // unique pass.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tw::archive
