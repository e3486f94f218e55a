#pragma once
// The program's own command line, made ready once where it enters: every
// element must be UTF-8 exactly (a name that is not cannot be carried as
// text without naming another file, so it is refused), and a path argument
// becomes absolute against the folder the program was started in, which
// the running instance that may receive it does not know.
#include <optional>
#include <string>
#include <vector>

#include "app/shell/handover/CommandLineFrame.h"

namespace tw::shell {

// `argv` without the program path. Nullopt with `error` set when an element
// is refused.
std::optional<CommandLineElements> ReadProgramArguments(const std::vector<std::string>& argv,
                                                        const std::string& workingFolder, std::string& error);

}  // namespace tw::shell
