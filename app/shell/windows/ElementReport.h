#pragma once
// For tests that click with real input: when TW_REPORT_ELEMENTS is set, every
// visible named element of a window is written to the debug output as
// "element NAME LEFT TOP RIGHT BOTTOM" (relative to its window).
#include "platform/ui/SWindow.h"

void ReportElements(const tw::ui::SWindow& root);
// The same, only when TW_REPORT_ELEMENTS is set.
void ReportElementsIfAsked(const tw::ui::SWindow* root);
