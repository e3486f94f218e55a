#pragma once
// Tells the user which inputs were not taken (unknown types, files already
// listed, unusable paths): the failed-files dialog, modally over the owner
// the dialog registry names. Nothing is shown for an empty list.
#include <string>
#include <vector>

namespace tw::shell {

void ShowFailedFiles(const std::vector<std::wstring>& names);

}  // namespace tw::shell
