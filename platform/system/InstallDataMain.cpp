// twzip-install-data: the installation step, run by "cmake --install" and
// before the first start, for the user who runs it.
#include <cstdio>

#include "platform/system/DataInstall.h"

int main() {
  if (tw::InstallDataFolder()) return 0;
  std::fputs("twzip-install-data: cannot create the data folder or its config.ini\n", stderr);
  return 1;
}
