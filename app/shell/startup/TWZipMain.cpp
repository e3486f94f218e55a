// The entry of TWZip.
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <memory>

#include "app/shell/startup/CStartupSteps.h"
#include "app/shell/verbs/VerbDispatch.h"
#include "platform/base/TextCodec.h"

int main(int argc, char** argv) {
  // The user's locale lets the 7-Zip library decode code-page names in cpio,
  // lzh and cab archives; numbers are formatted and parsed in the C locale
  // by our own code regardless.
  std::setlocale(LC_ALL, "");
  CommandLineElements args;
  for (int i = 1; i < argc; ++i) args.push_back(tw::Utf8ToWideLossy(argv[i]));
  std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
  if (cwd) MakeCommandLinePathsAbsolute(args, tw::Utf8ToWideLossy(cwd.get()));
  CStartupSteps steps;
  return RunStartup(steps, args);
}
