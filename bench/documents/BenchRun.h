#pragma once
// Runs a reference program to its end, for the document benches.
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/process/CChildProcess.h"

namespace bench {

// argv[0] included; true when the program exited with 0.
inline bool Run(const std::string& program, std::vector<std::string> argv) {
  tw::CChildProcess child;
  tw::CChildProcess::Options o;
  o.program = program;
  o.argv = std::move(argv);
  std::string error;
  if (!child.Start(o, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  const int status = child.Wait();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
