/*
 * Runs each read or update callback on an in-memory tree under one mutex, and always reports
 * success.
 */
#include "MemoryRegistryBackend.h"

namespace tw {

RegStatus MemoryRegistryBackend::Read(const std::function<void(const RegistryNode&)>& reader) {
  std::lock_guard lock(mutex_);
  reader(root_);
  return kRegSuccess;
}

RegStatus MemoryRegistryBackend::Update(const std::function<bool(RegistryNode&)>& change) {
  std::lock_guard lock(mutex_);
  change(root_);
  return kRegSuccess;
}

}  // namespace tw
