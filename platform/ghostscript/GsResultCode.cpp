/*
 * Picks the helper's final code from the interpreter's run and exit results.
 */
#include "GsResultCode.h"

namespace tw {

int CombineGsExitCode(int runCode, int exitCode) {
  if (runCode == 0 || runCode == kGsQuitCode) return exitCode;
  return runCode;
}

}  // namespace tw
