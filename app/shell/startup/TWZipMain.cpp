// The entry of TWZip.
#include <clocale>

#include "app/shell/startup/CStartupSteps.h"
#include "platform/base/TextCodec.h"

int main(int argc, char** argv) {
  // The user's locale lets the 7-Zip library decode code-page names in cpio,
  // lzh and cab archives; numbers are formatted and parsed in the C locale
  // by our own code regardless.
  std::setlocale(LC_ALL, "");
  CommandLineElements args;
  for (int i = 1; i < argc; ++i) args.push_back(tw::Utf8ToWideLossy(argv[i]));
  CStartupSteps steps;
  return RunStartup(steps, args);
}
