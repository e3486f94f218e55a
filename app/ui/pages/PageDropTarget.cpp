/*
 * Handles drops on a page's list area: the hint hovers while files are over it, and a drop passes
 * the readable wide paths, or null, to the page's handler.
 */
#include "app/ui/pages/PageDropTarget.h"

#include "app/core/text/TextUtil.h"

void PageDropTarget::OnDrop(const std::vector<std::string>& paths) {
  Hover(false);
  if (paths.empty()) {
    // Null, not an empty list, marks a drop with no files.
    onDrop_(nullptr);
    return;
  }
  std::vector<std::wstring> wide;
  for (const auto& p : paths) {
    std::wstring w = Utf8ToWide(p);
    if (w.empty()) break;  // the first path that cannot be read ends the list
    wide.push_back(std::move(w));
  }
  onDrop_(&wide);
}

void PageDropTarget::Hover(bool on) {
  if (!hint_ || !hint_->IsVisible()) return;
  hint_->ModifyState(on ? unsigned{tw::ui::kStateHover} : 0u, on ? 0u : unsigned{tw::ui::kStateHover});
  hint_->Invalidate();
}
