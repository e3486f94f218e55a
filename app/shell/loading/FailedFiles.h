#pragma once
// Tells the user which inputs were not taken (unknown types, files already
// listed, unusable paths), modally over the current owner.
#include <string>
#include <vector>

void ShowFailedFiles(const std::vector<std::wstring>& names);
