#pragma once
// The rows of the failed-files dialog: one name each, shown in "itemFileName"
// of column "col1" and whole in its tooltip. The rows keep their order.
#include <string>
#include <vector>

#include "app/ui/lists/SMcAdapterBaseEx.h"

namespace tw::shell {

class CPFaildFilesAdapter : public tw::ui::SMcAdapterBaseEx {
 public:
  explicit CPFaildFilesAdapter(std::vector<std::wstring> names) : names_(std::move(names)) {}

  const std::vector<std::wstring>& Names() const { return names_; }

  int GetCount() override { return static_cast<int>(names_.size()); }
  void GetView(int row, tw::ui::SWindow* itemPanel, const tw::ui::LayoutNode& templateNode) override;
  std::wstring GetColumnName(int column) override;
  // Nothing moves; the answer only tells the view the drop was taken.
  bool MoveItems(int /*row*/, std::vector<int>& /*selection*/) override { return true; }

 private:
  std::vector<std::wstring> names_;
};

}  // namespace tw::shell
