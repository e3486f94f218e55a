#pragma once
// A registry tree held in memory, for tests and for callers that must not
// touch the user's store.
#include <mutex>

#include "platform/registry/IRegistryBackend.h"

namespace tw {

class MemoryRegistryBackend final : public IRegistryBackend {
 public:
  RegStatus Read(const std::function<void(const RegistryNode&)>& reader) override;
  RegStatus Update(const std::function<bool(RegistryNode&)>& change) override;

 private:
  std::mutex mutex_;
  RegistryNode root_;  // guarded by mutex_
};

}  // namespace tw
