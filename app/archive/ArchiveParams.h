#pragma once
// The option records that travel from the archive dialogs and verbs through
// the main window to a compress or extract job. Copies are independent.
#include <cstdint>
#include <string>
#include <vector>

namespace tw::archive {

struct FileCompressParam {
  bool customFolder = false;
  std::wstring folder;
  bool deleteSources = false;
  bool archivePerItem = false;
  bool shutdownWhenDone = false;
  bool passwordSet = false;
  bool encryptNames = false;
  std::wstring password;
  std::int32_t preset = 0;  // 0 fast, 1 smallest, 2 custom
  std::int32_t format = 0;  // custom: 0 zip, 1 7z, 2 tar, 3 gz, 4 bz2, 5 xz, 6 wim
  std::int32_t method = 0;  // custom: 0 standard, 1 fastest, 2 maximum
  std::int64_t volumeSize = -1;
  bool exitWhenDone = false;
  std::int32_t mode = 0;  // 0 dialog, 5 compress here
};

struct FileUnCompressParam {
  bool customFolder = false;
  std::wstring folder;
  bool deleteArchives = false;
  bool folderPerArchive = false;
  bool launchedFromShell = false;
  std::int32_t mode = 0;  // 0 dialog, 1 folder of the first archive, 2 here, 4 folder per archive
  std::wstring password;
  // The items of the first archive to extract, sorted (a selection in the
  // preview list); empty extracts everything.
  std::vector<std::uint32_t> items;
};

}  // namespace tw::archive
