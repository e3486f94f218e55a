#pragma once
// One item of an archive listing, as the reader reports it.
#include <chrono>
#include <cstdint>
#include <string>

namespace tw::sevenzip {

struct ArchiveItem {
  std::uint32_t index = 0;
  std::wstring name;       // file name part of the path (the library's name when it gives one)
  std::wstring extension;  // text after the last "." of a file's name, without the dot
  std::wstring path;       // as the archive stores it; may use "/" or "\"
  bool isDir = false;
  std::uint64_t size = 0;
  std::uint64_t packSize = 0;
  bool encrypted = false;
  std::uint32_t crc = 0;
  // The current time when the archive stores none. Whole seconds: the
  // clock's own nanoseconds end in 2262, and a stored time may lie far beyond.
  std::chrono::sys_seconds lastWriteTime;
  // A link, a device or a metadata header: never written as itself.
  bool special = false;
  // A tar's volume label: the archive's title, not an item; it is neither
  // written nor listed, nor told as left out.
  bool volumeLabel = false;
};

}  // namespace tw::sevenzip
