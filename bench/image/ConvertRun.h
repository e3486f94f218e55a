#pragma once
// Runs ImageMagick's own `convert`, by absolute path (another program of
// that name may come first on PATH), or another program by its path;
// args[0] is the name it sees.
#include <string>
#include <vector>

#include "platform/process/ProcessSpawn.h"

namespace benchimage {

inline constexpr const char* kConvert = "/usr/bin/convert";

inline bool RunProgram(const char* program, const std::vector<std::string>& args) {
  tw::SpawnOptions options;
  options.program = program;
  options.argv = args;
  pid_t pid = 0;
  if (tw::SpawnProcess(options, pid) != 0) return false;
  int exitCode = 0;
  return tw::WaitProcess(pid, exitCode) && exitCode == 0;
}

inline bool RunConvert(const std::vector<std::string>& args) { return RunProgram(kConvert, args); }

}  // namespace benchimage
