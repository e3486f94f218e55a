#pragma once
// Single compressed streams (gzip, bzip2, xz, zstd, lzip, LZMA, compress).
// A stream that holds a container a person unpacks is read as that
// container; any other stream is the one file it holds, named from the
// stream's name. The choice is made once, here, for the preview and the
// extraction alike, and the stream is decompressed at most once for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sevenzip/ArchiveFormat.h"
#include "platform/sevenzip/ArchiveReader.h"

namespace tw::archive {

bool IsCompressedStream(const tw::sevenzip::InFormat& format);

// The container format a stream's start and inner name show, or null when
// the stream is the one file. A bzip2 stream may hold any container of the
// archive list (tar, cpio, 7z, zip that is no Office or OpenDocument
// package, iso, ...), found by its content, with the inner name's extension
// agreeing where it has one; disk images, programs, documents and media are
// files. The other streams hold a tar only, by the tar mark or by the name.
// `head` is the start of the decompressed stream, `innerName` its name.
const tw::sevenzip::InFormat* ContainerInside(const std::string& head, const std::wstring& innerName,
                                              const tw::sevenzip::InFormat& stream);

// A zip that is an Office or OpenDocument package, by its items.
bool IsDocumentPackage(const tw::sevenzip::ArchiveReader& zip);

struct StreamStage {
  // Opens a file with a format the way the caller reads archives (password,
  // stop); throws the front's ArchiveError.
  std::function<std::unique_ptr<tw::sevenzip::ArchiveReader>(const std::wstring& path,
                                                             const tw::sevenzip::InFormat& format)>
      open;
  // Asked as the stream is unpacked; false ends it with ArchiveError(Aborted).
  std::function<bool()> keepGoing;
  // Free bytes below a folder; the unpacking stops with ArchiveError(DiskFull)
  // before the work folder's disk has less than kStageReserve left.
  std::function<std::uint64_t(const std::wstring&)> freeSpace;
};

// What the stream gives a person, opened with stage.open: the container
// inside, unpacked into workFolder; else the one file, read from the stream
// itself, or, when it had to be unpacked (lzip, or a container the front
// refused), that copy read as a set of one piece. Nothing of the stream is
// lost either way. Throws the front's ArchiveError.
std::unique_ptr<tw::sevenzip::ArchiveReader> OpenStreamContents(const std::wstring& archive,
                                                                const tw::sevenzip::InFormat& stream,
                                                                const std::wstring& workFolder,
                                                                const StreamStage& stage);

// What a preview lists of a stream. A tar inside (any stream the library
// unpacks; not lzip) is listed as the stream is unpacked in memory, so none
// of it is written and the disk's room does not matter; anything else, and
// a tar with an item that one-way read cannot take, is opened as
// OpenStreamContents opens it. Extraction still goes through
// OpenStreamContents. stage.keepGoing is then asked from two threads.
struct StreamListing {
  std::vector<tw::sevenzip::ArchiveItem> tarItems;     // when reader is null
  std::unique_ptr<tw::sevenzip::ArchiveReader> reader;  // what else the stream holds
};
StreamListing ListStreamContents(const std::wstring& archive, const tw::sevenzip::InFormat& stream,
                                 const std::wstring& workFolder, const StreamStage& stage);

// The name of a folder for the archive's contents: its name without the last
// extension, and for a compressed tar without ".tar" too (x.tar.gz: x).
std::wstring ContentsTitle(const std::wstring& archive);

}  // namespace tw::archive
