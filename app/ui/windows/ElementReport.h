#pragma once
// For tests that click with real input: where every visible named element
// lies in its window, one debug line each, "element NAME LEFT TOP RIGHT
// BOTTOM" (relative to the window), and for one that shows a text a line
// "text NAME TEXT" (line breaks as "\n"), written only when the environment
// sets TW_REPORT_ELEMENTS. A window reports again after its layout changed; a
// later line for a name replaces the earlier one.
#include <string>

#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/SWindow.h"

namespace tw::ui {

bool ElementReportWanted();
void ReportElement(const std::wstring& name, const tw::ui::Rect& r);
// The element and its visible descendants; names get the prefix.
void ReportElements(const tw::ui::SWindow& w, const std::wstring& prefix = L"");
// Lays the window out and reports its whole tree, when asked.
void ReportElementsIfAsked(tw::ui::SHostWnd& host);
// Reports again, when asked, once `state` differs from `reported` (a list
// that gained or lost rows), and remembers it.
void ReportElementsOnChange(tw::ui::SHostWnd& host, int state, int& reported);

}  // namespace tw::ui
