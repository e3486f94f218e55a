#pragma once
// Where every visible named element lies in its window, for tests that click
// with real input: one debug line "element NAME LEFT TOP RIGHT BOTTOM" each,
// written only when the environment sets TW_REPORT_ELEMENTS.
#include "platform/ui/SHostWnd.h"

void ReportElementsIfAsked(tw::ui::SHostWnd& host);
