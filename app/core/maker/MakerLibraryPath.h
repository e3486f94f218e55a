#pragma once
// The maker's libraries and helper programs lie in the program's parts
// folder (see InstallLayout.h) and are always opened by absolute path: "name.dll" becomes "libname.so",
// "name.exe" becomes "name".
#include <string>

namespace tw::core {

std::string MakerLibraryPath(const std::string& folder, const std::string& name);  // folder/libname.so
std::string PartsFolder();                                                       // the parts folder

}  // namespace tw::core
