#pragma once
// Where the Ghostscript helper program lives: among the program's parts,
// found by absolute path, never through a search path.
#include <string>

namespace tw {

inline constexpr const char* kGsHelperName = "twgsrun";

// The helper's absolute path: the one set below, else the parts folder's.
std::string GhostscriptHelperPath();
// For programs that do not live in the program folder (tests, benchmarks).
// An empty path returns to the default.
void SetGhostscriptHelperPath(const std::string& path);

}  // namespace tw
