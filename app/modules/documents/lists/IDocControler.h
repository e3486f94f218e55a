#pragma once
// What the Office and PDF controllers offer their list: start or cancel one
// row, start every idle or finished row.
#include <vector>

#include "app/ui/lists/CPOfficeItem.h"

namespace tw::modules::documents {

class IDocControler {
 public:
  virtual ~IDocControler() = default;
  // State 0 or 2 queues the item; any other cancels it.
  virtual void ConvertOne(const ui::OfficeItemPtr& item, int state) = 0;
  virtual bool StartAll(const std::vector<ui::OfficeItemPtr>& items) = 0;
};

}  // namespace tw::modules::documents
