#pragma once
// Where per-user named objects (locks, shared memory) live: the runtime
// folder ($XDG_RUNTIME_DIR), else the data folder, created 0700 when missing.
// Names are single path components; one with "/" or a NUL, "." or ".." is refused.
#include <string>

namespace tw {

// Empty when the name is refused or no folder can be found or made.
std::string NamedObjectPath(const std::string& name, const std::string& suffix);
// Creates the folder and its parents with mode 0700; true when it is a folder.
bool MakePrivateFolder(const std::string& path);

}  // namespace tw
