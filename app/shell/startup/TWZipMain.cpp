// The entry of TWZip.
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/startup/CStartupSteps.h"
#include "app/shell/startup/ProgramArguments.h"

using namespace tw::shell;

int main(int argc, char** argv) {
  // The user's locale lets the 7-Zip library decode code-page names in cpio,
  // lzh and cab archives; numbers are formatted and parsed in the C locale
  // by our own code regardless.
  std::setlocale(LC_ALL, "");
  std::string workingFolder;
  if (char* cwd = ::getcwd(nullptr, 0)) {
    workingFolder = cwd;
    ::free(cwd);
  }
  std::string error;
  const auto args = ReadProgramArguments(std::vector<std::string>(argv + 1, argv + argc), workingFolder, error);
  if (!args) {
    std::fprintf(stderr, "TWZip: %s\n", error.c_str());
    return kExitBadArguments;
  }
  CStartupSteps steps;
  return RunStartup(steps, *args);
}
