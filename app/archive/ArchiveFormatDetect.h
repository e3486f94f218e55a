#pragma once
// Which format of the 7-Zip front opens an archive: by content, by
// extension, or both; the first volume of a numbered set; and the archive
// extensions the program accepts.
#include <string>

#include "platform/sevenzip/ArchiveFormat.h"

namespace tw::archive {

using BitInFormat = tw::sevenzip::InFormat;

enum ArchiveDetectMode {
  ContentThenExtension = 0,
  ContentOnly = 1,
  ExtensionOnly = 2,
};

// The format of a detector type name (compared in lower case), or null.
const BitInFormat* FormatFromTypeName(std::wstring typeName);

// Null when no format applies. Any mode other than 0 and 1 acts as 2.
const BitInFormat* DetectArchiveFormat(const std::wstring& path, int mode, bool preferContent);

// By content, else by extension alone (three-digit volume numbers count).
const BitInFormat* DetectByContentThenExtension(const std::wstring& path);

// The format an archive is listed and extracted with; `path` becomes the
// first volume when it names a member of a numbered set. Null when none
// applies.
const BitInFormat* ExtractionFormat(std::wstring& path);

// The first volume to open instead of a member of a numbered set
// (pack.7z.003 -> pack.7z.001 when that exists), else the empty string.
std::wstring ResolveFirstVolume(const std::wstring& path);

// The file name's extension, in any letter case, is one of that list.
bool HasArchiveExtension(const std::wstring& path);

}  // namespace tw::archive
