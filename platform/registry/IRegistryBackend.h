#pragma once
// Where a registry tree lives. Every operation of the store is one call here:
// a read sees one consistent tree; an update sees the latest tree and, when
// it reports a change, makes it durable before returning.
#include <functional>

#include "platform/registry/RegistryNode.h"
#include "platform/registry/RegistryTypes.h"

namespace tw {

class IRegistryBackend {
 public:
  virtual ~IRegistryBackend() = default;

  virtual RegStatus Read(const std::function<void(const RegistryNode&)>& reader) = 0;
  // `change` returns true when it modified the tree.
  virtual RegStatus Update(const std::function<bool(RegistryNode&)>& change) = 0;
};

}  // namespace tw
