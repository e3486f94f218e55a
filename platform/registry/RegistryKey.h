#pragma once
// An open key of the registry store: where it is and what it may do. It
// holds no resource; a key deleted after it was opened answers
// kRegKeyDeleted.
#include <string>
#include <vector>

namespace tw {

class Registry;

class RegistryKey {
 public:
  RegistryKey() = default;

  bool IsOpen() const { return open_; }
  void Close() { *this = RegistryKey(); }
  unsigned Access() const { return access_; }

 private:
  friend class Registry;

  std::vector<std::wstring> path_;  // components below the store's root
  unsigned access_ = 0;
  bool open_ = false;
  bool isRoot_ = false;  // a view's root always exists and cannot be deleted
};

}  // namespace tw
