#pragma once
// The seekable output of a new archive. Without a volume size it writes a
// hidden part file beside the archive and renames it into place on Commit();
// with one it writes numbered volumes name.001, name.002, ... of that size,
// each under a part name until Commit() gives them their names, the first
// last (an existing volume is never overwritten). Until Commit() succeeds,
// destruction removes everything written.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sevenzip/library/ComPtr.h"

namespace tw::sevenzip {

class VolumeOutStream final : public abi::IOutStream, public RefCounted<VolumeOutStream> {
 public:
  // Throws ArchiveError (CannotCreateArchive, VolumeExists).
  static ComPtr<VolumeOutStream> Create(const std::string& archivePathUtf8, std::uint64_t volumeSize);

  // Finishes the archive; throws ArchiveError (DiskFull, CannotCreateArchive).
  void Commit();
  // Removes what was written (also done by destruction before Commit).
  void Discard();
  // The first error seen while writing, for the caller's report.
  bool DiskFull() const { return diskFull_; }

  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override;
  abi::HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* processed) noexcept override;
  abi::HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition) noexcept override;
  abi::HRESULT SetSize(std::uint64_t size) noexcept override;

 private:
  friend class RefCounted<VolumeOutStream>;
  VolumeOutStream() = default;
  ~VolumeOutStream();
  int VolumeFd(std::size_t index);  // opens volumes up to index; -1 on failure
  std::string VolumeName(std::size_t index) const;

  std::string archivePath_;
  std::uint64_t volumeSize_ = 0;
  std::string tempPath_;  // single-file mode
  std::vector<int> fds_;
  std::vector<std::string> created_;  // part files, one per volume
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
  bool committed_ = false;
  bool diskFull_ = false;
};

}  // namespace tw::sevenzip
