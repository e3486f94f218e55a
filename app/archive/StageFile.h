#pragma once
// The writer of a stage: the unpacked copy of a compressed stream in a work
// folder. It looks at its disk's room as it writes, so any decoder, however
// seldom it reports progress, stops before the disk has less than
// kStageReserve left.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/UniqueFd.h"

namespace tw::archive {

class StageFile {
 public:
  // Free bytes below a folder.
  using FreeSpace = std::function<std::uint64_t(const std::wstring&)>;
  // Creates target, which must not exist yet; the room is asked of
  // freeSpace (none: not asked) for the target's folder. Throws
  // ArchiveError(CannotCreateItem).
  StageFile(const std::wstring& target, FreeSpace freeSpace);
  ~StageFile();  // removes the file unless finished
  StageFile(const StageFile&) = delete;
  StageFile& operator=(const StageFile&) = delete;

  // Appends data; throws ArchiveError(DiskFull) once the disk would keep less
  // than the reserve, or the disk is full, WriteFailed on other failures.
  void Write(const char* data, std::size_t size);
  // Closes the complete file, which then stays; throws ArchiveError.
  void Finish();

 private:
  std::string path_;
  std::wstring folder_;
  FreeSpace freeSpace_;
  tw::UniqueFd fd_;
  std::uint64_t written_ = 0;
  std::uint64_t nextLook_ = 0;  // the room is asked again once this much is written
  bool finished_ = false;
};

}  // namespace tw::archive
