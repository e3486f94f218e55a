#pragma once
// lzip files, for which the 7-Zip library has no handler, through liblzma's
// lzip decoder: every member one after the other, each checked by its CRC
// and sizes. Failures are the front's ArchiveErrors.
#include <cstdint>
#include <functional>
#include <string>

namespace tw::sevenzip {

// Bytes of the source read so far and its size; false stops.
using LzipProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Takes each piece of unpacked data; throws to stop.
using LzipSink = std::function<void(const char* data, std::size_t size)>;

// Unpacks the lzip file piece by piece into sink. Throws CannotOpenFile (no
// readable regular file), OpenFailed (no lzip file), ExtractDataError
// (damaged data), ExtractUnexpectedEnd (cut short), Aborted, and whatever
// sink throws.
void UnpackLzip(const std::string& source, const LzipSink& sink, const LzipProgress& progress = {});

// Up to the first bytes of the unpacked data; fewer when it is shorter or
// damaged, nothing written anywhere.
std::string ReadLzipHead(const std::string& source, std::size_t bytes);

}  // namespace tw::sevenzip
