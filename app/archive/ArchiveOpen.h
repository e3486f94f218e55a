#pragma once
// Opens an archive with the format chosen for it. A format found by content
// that cannot open the file gives way to the optical-disc formats, then to
// the library's own detection, so a listing and an extraction of one file
// read the same items.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/sevenzip/ArchiveReader.h"

namespace tw::archive {

// Why the file system will not let the archive be read (no such file, no
// permission, a folder ...) in the system's words; empty when it can be.
// Opened without blocking: a FIFO is no archive to wait for.
std::wstring CannotOpenReason(const std::wstring& path);

// What a person is told of that: the system's text, then its reason.
std::wstring CannotOpenText(const std::wstring& reason);

// The reader's Format() is the one that opened it. Throws the front's
// ArchiveError; OpenFailed when no format opens the file.
std::unique_ptr<tw::sevenzip::ArchiveReader> OpenArchive(const std::wstring& path,
                                                         const tw::sevenzip::InFormat& format,
                                                         const std::wstring& password,
                                                         std::function<std::wstring()> askPassword,
                                                         const std::atomic<bool>* keepGoing = nullptr);

}  // namespace tw::archive
