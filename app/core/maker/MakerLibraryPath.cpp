/*
 * Builds library paths: MakerLibraryPath("/opt/x", "faultkeep") gives "/opt/x/libfaultkeep.so".
 */
#include "app/core/maker/MakerLibraryPath.h"

#include "platform/base/InstallLayout.h"

namespace tw::core {

std::string MakerLibraryPath(const std::string& folder, const std::string& name) {
  return folder + "/lib" + name + ".so";
}

std::string PartsFolder() { return tw::PartsDir(); }

}  // namespace tw::core
