#pragma once
// What a page's controller offers its list: start or cancel one row, start
// every idle or finished row, and let rows join a run without a click.
#include <vector>

#include "app/ui/lists/CPInfoItem.h"

namespace tw::ui {

class CPIControler {
 public:
  virtual ~CPIControler() = default;
  // State 0 or 2 queues the item; 1 cancels it.
  virtual void ConvertOne(const InfoItemPtr& item, int state) = 0;
  virtual bool StartAll(const std::vector<InfoItemPtr>& items) = 0;
  // Queues the idle or finished items into the run that goes on, as StartAll
  // does but without the start button's usage event: no one clicked.
  virtual void JoinRun(const std::vector<InfoItemPtr>& items) = 0;
};

// The list's analysis queue, as the adapter uses it.
class IAnalysisQueue {
 public:
  virtual ~IAnalysisQueue() = default;
  virtual void Enqueue(const InfoItemPtr& item) = 0;
  virtual bool Remove(const InfoItemPtr& item) = 0;
  virtual void Clear() = 0;
};

}  // namespace tw::ui
