#pragma once
// The pictures of one package recompressed on a few threads. Everything
// happens inside RunOfficePicturePool: its threads start there and are
// joined before it returns, whether the files ran out or a stop came, so
// nothing of the pool outlives the job folder it works in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw::modules::documents {

struct OfficePicturePoolCalls {
  // Handles one file on a pool thread; what it throws is dropped (the file
  // then stays as it was).
  std::function<void(const std::wstring& file)> work;
  // Read from every thread; true ends the run before the next file.
  std::function<bool()> stopRequested;
  // On the caller's thread, once per handled file, with the count so far.
  std::function<void(std::size_t handled)> handled;
};

// At most `threads` threads (at least one, never more than files). True when
// every file was handled, false when a stop ended the run.
bool RunOfficePicturePool(const std::vector<std::wstring>& files, unsigned threads, const OfficePicturePoolCalls& calls);

// Threads for a package's pictures: one per picture, at most four and at
// most the processors.
unsigned OfficePictureThreads(std::size_t pictures, unsigned processors);

// Zip threads by the package's unpacked size: the library's threads each
// take whole files, and starting them costs more than a small package takes
// to pack on one.
unsigned OfficeZipThreads(std::uint64_t unpackedBytes, unsigned processors);

}  // namespace tw::modules::documents
