#pragma once
// How the helper folds the interpreter's run and exit results into one code.

namespace tw {

// The interpreter's quit code; a run that ends with it has succeeded.
constexpr int kGsQuitCode = -101;

// Failures of our own around the interpreter (the helper unusable, lost or
// never started). The interpreter's codes run from -1 to -199 (-100 is its
// own fatal error), so this one can never be mistaken for one of them.
constexpr int kGsHelperFailure = -1000;

// runCode: result of setting the argument encoding, or, when that was 0, of
// the initialisation with the arguments. exitCode: result of the exit call.
// A clean run (0 or quit) takes the exit result; any other run code stands.
int CombineGsExitCode(int runCode, int exitCode);

}  // namespace tw
