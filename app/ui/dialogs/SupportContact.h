#pragma once
// What the "contact support" buttons of the program's dialogs run (the run
// summaries' failure face, the failed-files dialog): the main window installs
// its bottom bar's contact page. Until then, or after null, they do nothing.
#include <functional>

namespace tw::ui {

void SetSupportContactAction(std::function<void()> action);
void ContactSupport();

}  // namespace tw::ui
