#pragma once
// The folders the program finds by name: XDG data and config homes, the
// runtime folder, the desktop, and the folder of the running program.
// Paths are UTF-8 without a trailing slash; an empty result means unknown.
#include <string>

namespace tw {

std::string HomeDir();
std::string DataHomeDir();     // $XDG_DATA_HOME, else ~/.local/share
std::string ConfigHomeDir();   // $XDG_CONFIG_HOME, else ~/.config
std::string RuntimeDir();      // $XDG_RUNTIME_DIR, else empty
std::string DesktopDir();      // XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop, else home
std::string ProgramDir();      // folder of /proc/self/exe
std::string ProgramPath();     // /proc/self/exe resolved

}  // namespace tw
