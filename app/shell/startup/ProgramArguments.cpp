/*
 * Converts each argv element to wide text, refusing the whole command line at the first invalid
 * one, and makes a relative second element absolute when the verb is the double-click one.
 */
#include "app/shell/startup/ProgramArguments.h"

#include "app/shell/verbs/VerbTable.h"
#include "platform/base/TextCodec.h"

namespace tw::shell {

std::optional<CommandLineElements> ReadProgramArguments(const std::vector<std::string>& argv,
                                                        const std::string& workingFolder, std::string& error) {
  // Only the double-click verb takes a path; the others take a list name.
  const bool pathArgument =
      argv.size() >= 2 && LookUpVerb(tw::Utf8ToWideLossy(argv[0])).action == VerbAction::kDoubleClickFile;
  CommandLineElements out;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    std::string element = argv[i];
    // Only element 1 is resolved, e.g. working folder "/home/a" and "x.zip" give "/home/a/x.zip";
    // a trailing slash on the folder is not doubled.
    if (i == 1 && pathArgument && !element.empty() && element.front() != '/') {
      if (workingFolder.empty() || workingFolder.front() != '/') {
        error = "the working folder is unknown, so the relative path \"" + element + "\" names no file";
        return std::nullopt;
      }
      element = workingFolder + (workingFolder.back() == '/' ? "" : "/") + element;
    }
    auto wide = tw::Utf8ToWideStrict(element);
    if (!wide) {
      // Counting starts at 1, so argv[0] is reported as argument 1.
      error = "argument " + std::to_string(i + 1) + " is not valid UTF-8; TWZip cannot name such a file";
      return std::nullopt;
    }
    out.push_back(std::move(*wide));
  }
  return out;
}

}  // namespace tw::shell
