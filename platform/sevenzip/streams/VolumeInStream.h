#pragma once
// A seekable input stream over one file or over the numbered volumes of a
// split archive read as one concatenated file (name.001, name.002, ...).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sevenzip/library/ComPtr.h"

namespace tw::sevenzip {

class VolumeInStream final : public abi::IInStream, public abi::IStreamGetSize,
                             public RefCounted<VolumeInStream> {
 public:
  // Opens every file; false (with errno set) when one cannot be opened.
  static ComPtr<VolumeInStream> Open(const std::vector<std::string>& pathsUtf8);

  // The volumes that follow a first volume "name.001": name.002, name.003,
  // ... as long as they exist. For other paths just the path itself.
  static std::vector<std::string> VolumeSet(const std::string& pathUtf8);

  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override;
  abi::HRESULT Read(void* data, std::uint32_t size, std::uint32_t* processed) noexcept override;
  abi::HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition) noexcept override;
  abi::HRESULT GetSize(std::uint64_t* size) noexcept override;

  // Device and inode of the first file, to keep extraction from writing over
  // the archive being read.
  dev_t Device() const { return device_; }
  ino_t Inode() const { return inode_; }

 private:
  friend class RefCounted<VolumeInStream>;
  VolumeInStream() = default;
  ~VolumeInStream();

  struct Part {
    int fd;
    std::uint64_t start;
    std::uint64_t size;
  };
  std::vector<Part> parts_;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  static constexpr std::size_t kWindow = 64 * 1024;
  std::vector<char> window_;  // the bytes from windowStart_ on
  std::uint64_t windowStart_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace tw::sevenzip
