#pragma once
// The one writer of archive items. Every extraction goes through it:
// - an item path is normalised once: split on "/" and "\", empty, "." and
//   ".." pieces dropped, so a leading "/" or a drive ("C:") means nothing;
// - every path below the output folder is resolved from the output folder's
//   descriptor with no link followed at any piece and no way out (openat2
//   with RESOLVE_BENEATH|RESOLVE_NO_SYMLINKS, else a walk piece by piece with
//   O_NOFOLLOW), for every item anew: no descriptor of a folder is kept from
//   one item to the next, so a folder swapped for a link meanwhile is caught;
// - only regular files and folders are made, never links or device nodes;
// - every file is written under a hidden part name beside its own and
//   renamed into place when complete, so that whatever ends the process no
//   file under an item's name is incomplete and a user's file is only ever
//   replaced whole; a name that was free when the file began is never taken
//   from a file made there since; any failure, a full disk included,
//   removes the partial file;
// - a file may not grow beyond its declared size, and the archive being
//   read is never replaced;
// - file permission bits are at most 0775 (never set-id or world-writable),
//   where the file system can store them (FAT cannot: the file stays as made);
//   a folder the writer makes keeps its item's bits up to 0755, always with
//   the owner's rwx so that its contents can be written.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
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
  // outside, when given, tells whether normalising dropped something that
  // points out of the output folder: a ".." piece, a leading separator or a
  // drive.
  static std::vector<std::string> NormalizePath(const std::wstring& itemPath, bool* outside = nullptr);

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
  // created as needed (made: whether its last piece was made now); -1 when
  // a piece is not a real folder.
  int OpenFolder(const std::vector<std::string>& pieces, std::size_t count, bool create, bool* made = nullptr);
  // Makes and opens the folder of the first count pieces in parent (the
  // folder of count - 1 pieces), -1 when it cannot be made or is not a real
  // folder.
  int MakeFolderAt(int parent, const std::vector<std::string>& pieces, std::size_t count, bool* made);
  // Opens a relative path below the output folder in one call, or -1 (the
  // caller then walks; ENOSYS: the kernel cannot, and is not asked again).
  int Beneath(const std::string& path, int flags);

  int rootFd_ = -1;
  bool beneath_ = true;
  std::optional<unsigned> umask_;  // as this writer began; none: unknown
  std::vector<std::pair<dev_t, ino_t>> protected_;
  std::vector<std::pair<dev_t, ino_t>> madeFolders_;
  std::set<std::string> madePaths_;     // below the output folder
  std::set<std::string> sweptFolders_;  // cleared of abandoned part files
};

namespace testing {
// Makes every write of any writer fail with a full disk once this many bytes
// were written in all (none: no limit).
void FailWritesAfter(std::optional<std::uint64_t> bytes);
// Makes writers made from now on resolve paths piece by piece, as on a
// kernel without openat2.
void ResolveByWalk(bool walk);
}  // namespace testing

// A file ends before the writer that made it.
class SafeFile {
 public:
  ~SafeFile();  // removes the partial file unless committed
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Appends data; throws ArchiveError (DiskFull, WriteFailed,
  // ItemLargerThanDeclared) after removing the partial file.
  void Write(const void* data, std::size_t size);
  // Appends a hole of this many zero bytes, which takes no room on a file
  // system that keeps holes; throws as Write does.
  void Hole(std::uint64_t size);
  // Renames the file into place; throws ArchiveError.
  void Commit();
  std::uint64_t Written() const { return written_; }

 private:
  friend class SafeWriter;
  SafeFile() = default;
  void Discard();
  // Throws (the partial file removed) when size more bytes would pass the
  // declared size.
  void CheckRoomFor(std::uint64_t size);

  int folderFd_ = -1;  // the folder the file is written in
  int fd_ = -1;
  std::string tempName_;
  bool replace_ = false;  // the final name was taken when the file began
  std::string finalName_;
  std::optional<std::uint64_t> limit_;
  std::uint64_t written_ = 0;
  bool endsInHole_ = false;  // the file's size is set on commit
  unsigned mode_ = 0644;
  bool modeSet_ = false;  // made with mode_ as it is
  std::optional<std::int64_t> mtime_;
  long mtimeNanoseconds_ = 0;
  const std::vector<std::pair<dev_t, ino_t>>* protected_ = nullptr;
};

}  // namespace tw::sevenzip
