#pragma once
// The archive item indices that extracting a selection of entries takes: a
// file itself, a folder with everything below it. Folders the listing made
// up (no item of their own) bring only their contents; the go-up row
// brings nothing. Sorted, without duplicates.
#include <cstdint>
#include <vector>

#include "app/archive/ArchiveEntry.h"

namespace tw::archive {

std::vector<std::uint32_t> CollectExtractIndices(const std::vector<ArchiveEntry*>& selected, std::uint32_t itemsCount);

}  // namespace tw::archive
