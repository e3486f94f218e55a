#pragma once
// Named shared memory of a few bytes between the program's instances. The
// creator owns it for its lifetime; others open it only while the creator
// lives (see tw::CSharedMemoryFile), so a stale value is never read.
#include <cstddef>
#include <memory>
#include <string>

namespace tw {
class CSharedMemoryFile;
}

namespace tw::core {

class CSharedMemory {
 public:
  CSharedMemory(std::wstring name, int size);
  CSharedMemory(const CSharedMemory&) = delete;
  CSharedMemory& operator=(const CSharedMemory&) = delete;
  ~CSharedMemory();

  // False when the size is below 1 or the name empty; true at once when
  // already created; otherwise creates it (or opens a live owner's).
  bool Create();
  // Opens memory of this name that a running owner holds; false when none.
  bool Open();
  bool Read(void* data, std::size_t size) const;
  bool Write(const void* data, std::size_t size);
  void Close();
  bool IsOpen() const;
  const std::wstring& GetName() const { return name; }
  int GetSize() const { return size; }

 private:
  bool Attach(bool create);

  std::unique_ptr<tw::CSharedMemoryFile> mapping;
  int size;
  std::wstring name;
};

}  // namespace tw::core
