/*
 * Walks a window tree depth-first and prints one debug line for each visible named element, with
 * its window rectangle. It does this only while the environment variable is set.
 */
#include "app/shell/windows/ElementReport.h"

#include <cstdlib>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/ui/SWindow.h"

namespace {

void Report(const tw::ui::SWindow& w) {
  // An invisible window ends the walk at that point: none of its children are reported, even
  // visible ones.
  if (!w.IsVisible()) return;
  if (!w.GetName().empty()) {
    const auto r = w.GetWindowRect();
    tw::OutputDebugText(L"element " + w.GetName() + L" " + std::to_wstring(r.left) + L" " + std::to_wstring(r.top) +
                        L" " + std::to_wstring(r.right) + L" " + std::to_wstring(r.bottom) + L"\n");
  }
  // An unnamed window prints nothing, but its children are still visited.
  for (const auto& child : w.Children()) Report(*child);
}

}  // namespace

void ReportElementsIfAsked(const tw::ui::SWindow& root) {
  if (std::getenv("TW_REPORT_ELEMENTS")) Report(root);
}
