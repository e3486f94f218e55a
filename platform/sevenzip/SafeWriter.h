#pragma once
// The one writer of archive items. Every extraction goes through it:
// - an item path is normalised once: split on "/" and "\", empty, "." and
//   ".." pieces dropped, so a leading "/" or a drive ("C:") means nothing;
// - every folder below the output folder is walked from a folder descriptor
//   and opened with O_NOFOLLOW, so no existing link leads outside;
// - only regular files and folders are made, never links or device nodes;
// - a file is written as a new temporary file (O_CREAT|O_EXCL|O_NOFOLLOW)
//   beside its target and renamed into place when complete; any failure, a
//   full disk included, removes the partial file;
// - a file may not grow beyond its declared size, and the archive being
//   read is never replaced;
// - file permission bits are at most 0775 (never set-id or world-writable);
//   a folder the writer makes keeps its item's bits up to 0755, always with
//   the owner's rwx so that its contents can be written.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sevenzip/ArchiveError.h"

namespace tw::sevenzip {

class SafeFile;

class SafeWriter {
 public:
  // Opens the output folder, creating it with its parents when missing.
  // Throws ArchiveError(CannotCreateOutputFolder).
  explicit SafeWriter(const std::string& outputFolderUtf8);
  ~SafeWriter();
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  // The pieces of an item path that remain after normalisation (UTF-8).
  static std::vector<std::string> NormalizePath(const std::wstring& itemPath);

  // A file that the writer must never replace (the archive being read).
  void ProtectFile(dev_t device, ino_t inode);

  // Makes the folder of these pieces; throws ArchiveError(UnsafeItem). The
  // mode applies to a folder this writer made (now or for an earlier item),
  // never to one that was there before.
  void MakeFolder(const std::vector<std::string>& pieces, std::optional<unsigned> mode = std::nullopt);

  // Whether anything exists at these pieces (without following a link).
  bool Exists(const std::vector<std::string>& pieces);
  // A read descriptor of the regular file at these pieces, or -1.
  int OpenRegularFile(const std::vector<std::string>& pieces);

  // Starts a new file at these pieces (at least one); a declared size bounds
  // what may be written (none: unbounded). Throws ArchiveError.
  std::unique_ptr<SafeFile> CreateFile(const std::vector<std::string>& pieces,
                                       std::optional<std::uint64_t> declaredSize, unsigned mode,
                                       std::optional<std::int64_t> mtimeSeconds, long mtimeNanoseconds = 0);

 private:
  // A descriptor of the folder of these pieces below the output folder,
  // created as needed; -1 when a piece is not a real folder.
  int OpenFolder(const std::vector<std::string>& pieces, std::size_t count, bool create);

  int rootFd_ = -1;
  std::vector<std::pair<dev_t, ino_t>> protected_;
  std::vector<std::pair<dev_t, ino_t>> madeFolders_;
};

namespace testing {
// Makes every write of any writer fail with a full disk once this many bytes
// were written in all (none: no limit).
void FailWritesAfter(std::optional<std::uint64_t> bytes);
}  // namespace testing

class SafeFile {
 public:
  ~SafeFile();  // removes the temporary file unless committed
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Appends data; throws ArchiveError (DiskFull, WriteFailed,
  // ItemLargerThanDeclared) after removing the partial file.
  void Write(const void* data, std::size_t size);
  // Renames the file into place; throws ArchiveError.
  void Commit();
  std::uint64_t Written() const { return written_; }

 private:
  friend class SafeWriter;
  SafeFile() = default;
  void Discard();

  int folderFd_ = -1;
  int fd_ = -1;
  std::string tempName_;
  std::string finalName_;
  std::optional<std::uint64_t> limit_;
  std::uint64_t written_ = 0;
  unsigned mode_ = 0644;
  std::optional<std::int64_t> mtime_;
  long mtimeNanoseconds_ = 0;
  const std::vector<std::pair<dev_t, ino_t>>* protected_ = nullptr;
};

}  // namespace tw::sevenzip
