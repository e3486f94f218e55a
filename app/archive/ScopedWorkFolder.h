#pragma once
// A random folder below the data folder's "temp" for one operation's
// temporary files, removed with its contents when the operation ends. A
// process that dies leaves its folder behind: each one carries a mark its
// owner holds locked while it lives, and making a work folder removes the
// marked folders whose lock nobody holds any more.
#include <string>

namespace tw::archive {

class ScopedWorkFolder {
 public:
  // Throws ArchiveError(CannotCreateOutputFolder) when it cannot be made.
  ScopedWorkFolder();
  ~ScopedWorkFolder();
  ScopedWorkFolder(const ScopedWorkFolder&) = delete;
  ScopedWorkFolder& operator=(const ScopedWorkFolder&) = delete;
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
  int mark_ = -1;  // the held lock on the folder's mark, when it has one
};

}  // namespace tw::archive
