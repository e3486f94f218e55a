#pragma once
// The verb dispatch of the main window: installs itself as the main
// window's command-line handler.
#include <string>
#include <vector>

class SDlgMain;

void InstallVerbDispatch();

// The failed-files dialog over the current owner, with the rejected paths.
void ShowFailedFiles(const std::vector<std::wstring>& names);
