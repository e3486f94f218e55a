#include "app/shell/windows/ElementReport.h"

#include <cstdlib>
#include <string>

#include "platform/base/DebugOutput.h"

namespace {

void ReportElements(const tw::ui::SWindow& w) {
  if (!w.IsVisible()) return;
  if (!w.GetName().empty()) {
    const auto r = w.GetWindowRect();
    tw::OutputDebugText(L"element " + w.GetName() + L" " + std::to_wstring(r.left) + L" " + std::to_wstring(r.top) +
                        L" " + std::to_wstring(r.right) + L" " + std::to_wstring(r.bottom) + L"\n");
  }
  for (const auto& child : w.Children()) ReportElements(*child);
}

}  // namespace

void ReportElementsIfAsked(tw::ui::SHostWnd& host) {
  if (!std::getenv("TW_REPORT_ELEMENTS") || !host.GetRoot()) return;
  host.UpdateLayout();
  ReportElements(*host.GetRoot());
}
