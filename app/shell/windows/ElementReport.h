#pragma once
// Where every visible named element of a window lies, as debug lines
// "element NAME LEFT TOP RIGHT BOTTOM", when TW_REPORT_ELEMENTS is set: the
// end-to-end tests click there with real input. A window reports again after
// its layout changed; a later line for a name replaces the earlier one.
namespace tw::ui {
class SWindow;
}

void ReportElementsIfAsked(const tw::ui::SWindow& root);
