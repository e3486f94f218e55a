#pragma once
// The items of a tar inside a single compressed stream (gzip, bzip2, xz ...),
// read in one pass without the tar ever reaching the disk: the stream is
// unpacked on a thread into a pipe in memory, and the library's tar handler
// reads the pipe as a one-way stream.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sevenzip/ArchiveFormat.h"
#include "platform/sevenzip/ArchiveItem.h"

namespace tw::sevenzip {

// Every item in the tar's order, the whole stream checked to its end; none
// when the tar holds an item that only a tar read from a file gives (a GNU
// sparse file): the caller then reads the unpacked tar.
// keepGoing is asked throughout, from two threads; false ends the listing with
// ArchiveError(Aborted). Throws damage as an extraction would meet it (the
// stream's, or the tar's: cut short, a bad header after the first), and
// OpenFailed when the data is no tar at all.
std::optional<std::vector<ArchiveItem>> ListTarInStream(const std::wstring& path, const InFormat& stream,
                                                        const std::function<bool()>& keepGoing);

}  // namespace tw::sevenzip
