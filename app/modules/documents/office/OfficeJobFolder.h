#pragma once
// The private folder one package is unpacked into: made with mode 0700
// under the engine's temporary root, named by 16 random letters and digits,
// and removed with everything in it when the owner lets go of it, on every
// path out of a job.
#include <string>

namespace tw::modules::documents {

class OfficeJobFolder {
 public:
  // Path() is empty when the folder could not be made.
  explicit OfficeJobFolder(const std::wstring& root);
  ~OfficeJobFolder();
  OfficeJobFolder(const OfficeJobFolder&) = delete;
  OfficeJobFolder& operator=(const OfficeJobFolder&) = delete;

  // With a trailing "/".
  const std::wstring& Path() const { return path_; }
  void Remove();

 private:
  std::wstring path_;
};

}  // namespace tw::modules::documents
