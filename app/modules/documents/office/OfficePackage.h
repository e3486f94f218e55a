#pragma once
// What the engine decides from a package's listing: whether it is encrypted,
// whether it holds a Word, Excel, PowerPoint or Visio part, whether every
// entry is a plain file or folder inside it, and whether its unpacked size is
// one the engine may write out. Every name passes the safe writer's
// normaliser first, so the decision is made on the names the extraction
// will use.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sevenzip/ArchiveItem.h"

namespace tw::modules::documents {

// Top-level folders that make a zip an Office package; their "media"
// subfolders hold the pictures.
const std::vector<std::wstring>& OfficePartFolders();

struct OfficePackageInfo {
  bool encrypted = false;  // an "EncryptionInfo" entry (or the misspelt "EncrytionInfo")
  bool hasPart = false;    // a file directly inside one of the part folders
  // An entry that climbs out, is absolute, is a link or has a name that
  // normalising changes ("./word/x"): no editor writes one, and unpacking
  // could only rename or drop it, changing the document.
  bool unsafeEntry = false;
};

OfficePackageInfo InspectOfficePackage(const std::vector<sevenzip::ArchiveItem>& items);

// Against zip bombs: the unpacked size of a package of packedBytes must stay
// below an absolute bound, and beyond a small floor below a fixed multiple
// of the package's own size.
bool OfficeUnpackedSizeAllowed(std::uint64_t unpackedBytes, std::uint64_t packedBytes);

// Whether the file starts like a zip archive. Only a regular file is read,
// so a FIFO in its place never blocks.
bool HasZipSignature(const std::wstring& path);

}  // namespace tw::modules::documents
