#pragma once
// Single compressed streams (gzip, bzip2, xz, zstd, lzip, LZMA, compress).
// One that holds an archive is unpacked first into a work folder of the
// operation's own and then read as that archive, so extraction and preview
// see its items; any other stream is the one file it holds. A bzip2 stream
// may hold any archive; the others only a tar.
#include <functional>
#include <string>

#include "platform/sevenzip/ArchiveFormat.h"

namespace tw::archive {

bool IsCompressedStream(const tw::sevenzip::InFormat& format);

// The format of the archive inside, null when the stream is the one file it
// holds and is read as it stands. A tar: by the archive's name (.tar.gz,
// .tgz, ...) or by the tar mark at the start of the stream. In a bzip2
// stream any archive: by the content of its start, else by the extension of
// its name (x.cpio.bz2), but never a program or document the library also
// reads. The library cannot read an lzip stream, so a plain lzip file is
// unpacked too and read as a numbered set of one piece (Split), whose one
// item is the file. Throws the front's ArchiveError when the stream cannot
// be opened.
const tw::sevenzip::InFormat* InnerArchiveFormat(const std::wstring& archive, const tw::sevenzip::InFormat& format);

// The name the inner file is unpacked under: the archive's name without its
// compression extension, as a first piece ("x.001") for Split.
std::wstring InnerFileName(const std::wstring& archive, const tw::sevenzip::InFormat& inner);

// A stream whose inner file is read as an archive only when the front opens
// it as one; otherwise it is the file itself (bzip2).
bool InnerFileMayBePlain(const tw::sevenzip::InFormat& format);

// Unpacks the stream into folder/name (a new file); keepGoing is asked as
// the stream goes and a false answer ends it with ArchiveError(Aborted).
void UnpackStream(const std::wstring& archive, const tw::sevenzip::InFormat& format, const std::wstring& folder,
                  const std::wstring& name, const std::function<bool()>& keepGoing);

// The name of a folder for the archive's contents: its name without the last
// extension, and for a compressed tar without ".tar" too (x.tar.gz: x).
std::wstring ContentsTitle(const std::wstring& archive);

// A random folder below the data folder's "temp" for one operation's
// temporary files, removed with its contents when the operation ends.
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
};

}  // namespace tw::archive
