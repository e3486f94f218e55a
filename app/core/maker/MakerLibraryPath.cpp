#include "app/core/maker/MakerLibraryPath.h"

#include "platform/base/KnownFolders.h"

std::string MakerLibraryPath(const std::string& folder, const std::string& name) {
  return folder + "/lib" + name + ".so";
}

std::string ProgramFolder() { return tw::ProgramDir(); }
