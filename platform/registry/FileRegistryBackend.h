#pragma once
// The user's registry as one text file. Readers take a shared flock on a
// lock file beside it, writers an exclusive one; a writer reads the current
// file, applies its change and replaces the file atomically (write a new
// file, fsync, rename), so concurrent programs never lose each other's keys
// and a crash never leaves half a store. An unreadable store is reported,
// never overwritten. A store file that is a symbolic link is refused
// (kRegAccessDenied) and named once on the debug output.
#include <memory>
#include <string>

#include "platform/registry/IRegistryBackend.h"

namespace tw {

// $XDG_CONFIG_HOME/TWZip/registry; empty when no config folder is known.
std::string UserRegistryPath();

class FileRegistryTransaction;

class FileRegistryBackend final : public IRegistryBackend {
 public:
  explicit FileRegistryBackend(std::string path);

  RegStatus Read(const std::function<void(const RegistryNode&)>& reader) override;
  RegStatus Update(const std::function<bool(RegistryNode&)>& change) override;

  const std::string& Path() const { return path_; }

  // Many operations as one: the exclusive lock and one read now, every
  // change in memory, one atomic replace at Commit.
  std::unique_ptr<FileRegistryTransaction> BeginTransaction() const;

 private:
  friend class FileRegistryTransaction;
  RegStatus Load(RegistryNode& root) const;
  RegStatus Save(const RegistryNode& root) const;
  // The exclusive lock's descriptor, or -1.
  int LockExclusive() const;

  std::string path_;
};

// A store under one exclusive lock for its whole life. Operations see and
// change the tree read at the start; nothing reaches the file before Commit,
// and changes not committed are dropped.
class FileRegistryTransaction final : public IRegistryBackend {
 public:
  explicit FileRegistryTransaction(const FileRegistryBackend& store);
  ~FileRegistryTransaction() override;
  FileRegistryTransaction(const FileRegistryTransaction&) = delete;
  FileRegistryTransaction& operator=(const FileRegistryTransaction&) = delete;

  RegStatus Read(const std::function<void(const RegistryNode&)>& reader) override;
  RegStatus Update(const std::function<bool(RegistryNode&)>& change) override;
  // Writes the tree when an operation changed it and ends the transaction:
  // the lock is released and later operations answer kRegInvalidHandle.
  RegStatus Commit();

 private:
  const FileRegistryBackend& store_;
  int lock_ = -1;
  RegStatus status_;
  RegistryNode root_;
  bool changed_ = false;
};

}  // namespace tw
