// The disc a ".cda" stub belongs to, read through libcdio. A stub copied
// with an image of its disc finds the disc as the one CUE sheet in its own
// folder; otherwise the disc is the drive that holds the stub's file system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

typedef struct _CdIo CdIo_t;

namespace tw::engine {

class CdDisc {
public:
  ~CdDisc();

  // Opens the disc of the stub at `stub_path`; false when there is none.
  bool Open(const std::string& stub_path);
  // Track count; 0 when the table of contents cannot be read.
  int TrackCount() const;
  // Reads audio track `track` (1-based) sector by sector, 20 at a time,
  // handing each block to `sink`; stops with false when a read fails, the
  // track is not audio, or `keep_going` says no. One track is read at a
  // time in the whole process.
  bool ReadTrack(int track, const std::function<bool(const uint8_t*, size_t)>& sink,
                 const std::function<bool()>& keep_going);

private:
  struct Deleter {
    void operator()(CdIo_t* cdio) const;
  };
  std::unique_ptr<CdIo_t, Deleter> cdio_;
};

}  // namespace tw::engine
