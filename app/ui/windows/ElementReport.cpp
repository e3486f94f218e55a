/*
 * Writes a debug-output report of the visible named elements, each with its rectangle and then its
 * text, but only when the TW_REPORT_ELEMENTS environment variable is set.
 */
#include "app/ui/windows/ElementReport.h"

#include <cstdlib>

#include "platform/base/DebugOutput.h"

namespace tw::ui {

// Any value, even an empty one, turns the report on.
bool ElementReportWanted() { return std::getenv("TW_REPORT_ELEMENTS") != nullptr; }

void ReportElement(const std::wstring& name, const tw::ui::Rect& r) {
  tw::OutputDebugText(L"element " + name + L" " + std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " +
                      std::to_wstring(r.right) + L" " + std::to_wstring(r.bottom) + L"\n");
}

void ReportElements(const tw::ui::SWindow& w, const std::wstring& prefix) {
  // A hidden element hides its whole subtree from the report.
  if (!w.IsVisible()) return;
  if (!w.GetName().empty()) {
    ReportElement(prefix + w.GetName(), w.GetWindowRect());
    std::wstring text = w.GetWindowText();
    if (!text.empty()) {
      // Each newline becomes the two characters backslash and n, and the search resumes past them.
      // For example, "a\nb" becomes "a\\nb".
      for (std::size_t at = text.find(L'\n'); at != std::wstring::npos; at = text.find(L'\n', at + 2))
        text.replace(at, 1, L"\\n");
      tw::OutputDebugText(L"text " + prefix + w.GetName() + L" " + text + L"\n");
    }
  }
  // Children of unnamed elements are still visited, with the prefix unchanged.
  for (const auto& child : w.Children()) ReportElements(*child, prefix);
}

void ReportElementsIfAsked(tw::ui::SHostWnd& host) {
  if (!ElementReportWanted() || !host.GetRoot()) return;
  // The layout is updated first so the rectangles are current.
  host.UpdateLayout();
  ReportElements(*host.GetRoot());
}

void ReportElementsOnChange(tw::ui::SHostWnd& host, int state, int& reported) {
  // Reports once per new state; for example, state 2 passed twice reports only the first time.
  // Nothing is recorded while reporting is off.
  if (state == reported || !ElementReportWanted()) return;
  reported = state;
  ReportElementsIfAsked(host);
}

}  // namespace tw::ui
