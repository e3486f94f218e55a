#include "app/shell/windows/ElementReport.h"

#include <cstdlib>
#include <string>

#include "platform/base/DebugOutput.h"

void ReportElements(const tw::ui::SWindow& w) {
  if (!w.IsVisible()) return;
  if (!w.GetName().empty()) {
    const auto r = w.GetWindowRect();
    tw::OutputDebugText(L"element " + w.GetName() + L" " + std::to_wstring(r.left) + L" " + std::to_wstring(r.top) +
                        L" " + std::to_wstring(r.right) + L" " + std::to_wstring(r.bottom) + L"\n");
  }
  for (const auto& child : w.Children()) ReportElements(*child);
}

void ReportElementsIfAsked(const tw::ui::SWindow* root) {
  if (root && std::getenv("TW_REPORT_ELEMENTS")) ReportElements(*root);
}
