#pragma once
// The fourteen commands of the file-manager menu: each has one menu text and
// one verb, the first word of the main program's command line.
#include <cstdint>
#include <string>

enum ShellCommandType : std::int32_t {
  kShellPreviewArchive = 1,
  kShellExtractFiles = 2,
  kShellExtractHere = 3,
  kShellAddToApp = 4,
  kShellExtractSeparateFolders = 5,
  kShellCompressZip = 6,
  kShellCompressWord = 7,
  kShellCompressExcel = 8,
  kShellCompressPpt = 9,
  kShellCompressGif = 10,
  kShellCompressPdf = 11,
  kShellCompressVideo = 12,
  kShellCompressImage = 13,
  kShellCompressAudio = 14,
};

// Empty for a value outside 1 to 14.
std::wstring GetShellCommandText(std::int32_t type);
std::wstring GetShellCommandVerb(std::int32_t type);
