#pragma once
// The verb dispatch of the main window: installs itself as the main
// window's command-line handler.
#include <string>
#include <vector>

namespace tw::shell {

class SDlgMain;

void InstallVerbDispatch();

}  // namespace tw::shell
