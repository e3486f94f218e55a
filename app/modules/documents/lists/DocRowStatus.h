#pragma once
// The status cell and buttons of an Office or PDF row, from the item's
// status (0 idle, 1 running, 2 done, 3 failed) and queue state.
#include <string>

#include "app/ui/lists/CPOfficeItem.h"
#include "app/ui/lists/RowStatus.h"

namespace tw::modules::documents {

// `translate` maps a source text to the shown one. A status above 3 gives
// only the start skin and the progress (`known` false).
struct DocRowStatus : ui::RowStatus {
  bool known = true;
  bool startSkinKnown = true;
  std::wstring resultSizeText;
};

DocRowStatus DocRowStatusOf(const ui::CPOfficeItem& item, std::wstring (*translate)(const std::wstring&));

}  // namespace tw::modules::documents
