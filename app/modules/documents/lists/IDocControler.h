#pragma once
// What the Office and PDF controllers offer their list: start or cancel one
// row, start every idle or finished row, and let rows join a run without a
// click.
#include <vector>

#include "app/ui/lists/CPOfficeItem.h"

namespace tw::modules::documents {

class IDocControler {
 public:
  virtual ~IDocControler() = default;
  // State 0 or 2 queues the item; any other cancels it.
  virtual void ConvertOne(const ui::OfficeItemPtr& item, int state) = 0;
  virtual bool StartAll(const std::vector<ui::OfficeItemPtr>& items) = 0;
  // Queues the idle or finished items into the run that goes on, as StartAll
  // does but without the start button's usage event: no one clicked.
  virtual void JoinRun(const std::vector<ui::OfficeItemPtr>& items) = 0;
};

}  // namespace tw::modules::documents
