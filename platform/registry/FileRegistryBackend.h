#pragma once
// The user's registry as one text file. Readers take a shared flock on a
// lock file beside it, writers an exclusive one; a writer reads the current
// file, applies its change and replaces the file atomically (write a new
// file, fsync, rename), so concurrent programs never lose each other's keys
// and a crash never leaves half a store. An unreadable store is reported,
// never overwritten.
#include <string>

#include "platform/registry/IRegistryBackend.h"

namespace tw {

// $XDG_CONFIG_HOME/TWZip/registry; empty when no config folder is known.
std::string UserRegistryPath();

class FileRegistryBackend final : public IRegistryBackend {
 public:
  explicit FileRegistryBackend(std::string path);

  RegStatus Read(const std::function<void(const RegistryNode&)>& reader) override;
  RegStatus Update(const std::function<bool(RegistryNode&)>& change) override;

  const std::string& Path() const { return path_; }

 private:
  RegStatus Load(RegistryNode& root) const;
  RegStatus Save(const RegistryNode& root) const;

  std::string path_;
};

}  // namespace tw
