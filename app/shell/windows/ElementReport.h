#pragma once
// For tests that click with real input: where every visible named element
// lies in its window, one debug line each, "element NAME LEFT TOP RIGHT
// BOTTOM", when the environment asks for it (TW_REPORT_ELEMENTS).
#include <string>

#include "platform/ui/SWindow.h"

bool ElementReportWanted();
void ReportElements(const tw::ui::SWindow& w);
void ReportElement(const std::wstring& name, const tw::ui::Rect& r);
