#pragma once
// Where per-user named objects (locks, shared memory) live: the runtime
// folder ($XDG_RUNTIME_DIR) when it is a folder of this user that nobody
// else may enter, else the data folder's "TWZip", created 0700 when missing
// and used only when it is just as private.
// Names are single path components; one with "/" or a NUL, "." or ".." is refused.
#include <string>

namespace tw {

// Empty when the name is refused or no folder can be found or made.
std::string NamedObjectPath(const std::string& name, const std::string& suffix);
// A folder (not a link) owned by this user, without any group or other access.
bool IsPrivateFolder(const std::string& path);
// Creates the folder and its parents with mode 0700; true when it is a folder.
bool MakePrivateFolder(const std::string& path);

}  // namespace tw
