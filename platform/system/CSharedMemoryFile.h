#pragma once
// Named shared memory between processes of one user: a small file in the
// runtime folder. Its creator holds an exclusive flock on it for as long as
// it lives; a reader accepts the content only while that lock is held, so a
// value published by a process that has died is never read.
#include <cstddef>
#include <string>

namespace tw {

class CSharedMemoryFile {
 public:
  CSharedMemoryFile() = default;
  CSharedMemoryFile(const CSharedMemoryFile&) = delete;
  CSharedMemoryFile& operator=(const CSharedMemoryFile&) = delete;
  ~CSharedMemoryFile() { Close(); }

  // Creates the memory (zero-filled) and owns it; when a live owner already
  // has it, opens that one instead, as a user.
  bool Create(const std::string& name, std::size_t size);
  // Opens memory that a live owner holds; false when there is none.
  bool Open(const std::string& name);
  bool Read(std::size_t offset, void* data, std::size_t size) const;
  bool Write(std::size_t offset, const void* data, std::size_t size);
  // The owner removes the name before it lets the lock go.
  void Close();
  bool IsOpen() const { return fd >= 0; }
  bool IsOwner() const { return owner; }

 private:
  bool OpenFile(const std::string& name, bool create);

  int fd = -1;
  bool owner = false;
  std::string path;
  std::size_t length = 0;
};

}  // namespace tw
