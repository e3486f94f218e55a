#pragma once
// Writes a new archive of one of the writable formats (7z, zip, bzip2, xz,
// wim, tar, gzip) from files and folders, or from a folder's contents.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sevenzip/ArchiveFormat.h"
#include "platform/sevenzip/callbacks/CallbackProxy.h"
#include "platform/sevenzip/callbacks/UpdateCallback.h"

namespace tw::sevenzip {

struct CompressOptions {
  int level = 5;              // 0..9; tar and wim ignore it
  bool solid = false;         // 7z only
  std::wstring password;      // 7z and zip only; empty = none
  bool encryptHeaders = false;  // 7z only, with a password
  std::uint64_t volumeSize = 0;  // bytes per volume; 0 = one file
  std::uint32_t threads = 0;     // 0 = the library's choice
};

class ArchiveCompressor {
 public:
  // Throws ArchiveError(UnsupportedFormat) for a format that cannot be written.
  explicit ArchiveCompressor(const InFormat& format);

  CompressOptions& Options() { return options_; }
  const InFormat& Format() const { return format_; }

  // Each file goes in under its own name, each folder with its name and all
  // its contents but the part files of unfinished writes. gzip, bzip2 and xz
  // accept exactly one file.
  void Compress(const std::vector<std::wstring>& paths, const std::wstring& archivePath,
                const OperationCallbacks& callbacks = {}) const;
  // The folder's contents, recursively, without the folder itself.
  void CompressFolderContents(const std::wstring& folder, const std::wstring& archivePath,
                              const OperationCallbacks& callbacks = {}) const;

 private:
  void Write(std::vector<SourceItem>& items, const std::wstring& archivePath,
             const OperationCallbacks& callbacks) const;

  const InFormat& format_;
  CompressOptions options_;
};

}  // namespace tw::sevenzip
