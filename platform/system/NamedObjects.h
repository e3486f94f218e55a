#pragma once
// Where per-user named objects (locks, shared memory) live: the runtime
// folder ($XDG_RUNTIME_DIR) when it is a folder of this user that nobody
// else may enter, else the data folder's "TWZip", made private first.
// Names are single path components; one with "/" or a NUL, "." or ".." is refused.
#include <string>

namespace tw {

// Empty when the name is refused or no folder can be found or made private.
std::string NamedObjectPath(const std::string& name, const std::string& suffix);
// The folder NamedObjectPath puts its objects in, whether or not it can be
// made or used: what to name to a person when it cannot. Empty when unknown.
std::string NamedObjectFolder();
// A folder (not a link) owned by this user, without any group or other access.
bool IsPrivateFolder(const std::string& path);
// Creates the folder and its parents with mode 0700, and takes group and
// other access from the folder when it existed (one made by mkdir -p, an
// older version or a backup). Never follows a link there and never changes
// another user's folder. True when it is then a private folder.
bool MakePrivateFolder(const std::string& path);

}  // namespace tw
