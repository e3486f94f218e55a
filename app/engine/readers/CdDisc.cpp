/*
 * Finds and reads the disc behind a ".cda" stub through libcdio. Open first looks for a single CUE
 * sheet beside the stub whose named files are all regular files, and otherwise resolves the block
 * device of the stub's file system through sysfs. TrackCount and ReadTrack then work on the opened
 * handle. ReadTrack holds one process-wide lock while it checks the track against the table of
 * contents and streams raw sectors to the caller's sink.
 */
#include "app/engine/readers/CdDisc.h"

#include <cdio/cdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace tw::engine {

namespace fs = std::filesystem;

namespace {

// Each read takes 20 raw sectors of CDIO_CD_FRAMESIZE_RAW (2352) bytes, so a full block handed to
// the sink is 47040 bytes.
constexpr int kSectorsPerRead = 20;

bool IsRegularFile(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The name a FILE line gives: quoted, or one word as libcdio reads it;
// empty when there is none.
std::string CueFileName(const std::string& rest) {
  const size_t from = rest.find_first_not_of(" \t");
  if (from == std::string::npos) return {};
  // A quoted name runs to the next quote; with no closing quote the name is empty.
  if (rest[from] == '"') {
    const size_t close = rest.find('"', from + 1);
    return close == std::string::npos ? std::string() : rest.substr(from + 1, close - from - 1);
  }
  // An unquoted name ends at the first blank or carriage return, e.g. "FILE disc.bin BINARY" gives
  // "disc.bin".
  const size_t end = rest.find_first_of(" \t\r", from);
  return rest.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The one CUE sheet beside the stub, when every file it names is a regular
// file (libcdio would block on a pipe); empty otherwise.
std::string CueBeside(const fs::path& stub) {
  std::error_code error;
  fs::path found;
  int count = 0;
  // With the error_code form, a folder that cannot be listed yields no entries, and the count
  // stays 0.
  for (const fs::directory_entry& entry : fs::directory_iterator(stub.parent_path(), error)) {
    if (Lower(entry.path().extension().string()) != ".cue") continue;
    found = entry.path();
    ++count;
  }
  // Two or more CUE sheets give no choice, so none is used.
  if (count != 1 || !IsRegularFile(found)) return {};
  std::ifstream cue(found);
  for (std::string line; std::getline(cue, line);) {
    const size_t at = line.find_first_not_of(" \t");
    // Only lines whose first word is FILE, in any case, are checked; every one of them must name a
    // regular file.
    if (at == std::string::npos || Lower(line.substr(at, 5)) != "file ") continue;
    const std::string name = CueFileName(line.substr(at + 5));
    if (name.empty()) return {};
    const fs::path named = found.parent_path() / name;
    if (!IsRegularFile(named)) return {};
  }
  return found.string();
}

// The block device holding the file system of `path`, e.g. /dev/sr0.
std::string DeviceOf(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  // st_dev is the device of the stub's file system; its major:minor entry in sysfs links to the
  // block device, whose last name is taken under /dev.
  const std::string sys = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                          std::to_string(minor(st.st_dev));
  std::error_code error;
  const fs::path target = fs::read_symlink(sys, error);
  if (error) return {};
  return "/dev/" + target.filename().string();
}

// A function-local static shared by every CdDisc, so ReadTrack calls are serialised across the
// process.
std::mutex& ReadLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void CdDisc::Deleter::operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }

CdDisc::~CdDisc() = default;

bool CdDisc::Open(const std::string& stub_path) {
  // Drops any disc opened before, so a failed Open leaves none.
  cdio_.reset();
  const fs::path stub(stub_path);
  const std::string cue = CueBeside(stub);
  // A CUE sheet beside the stub is used in preference to the drive.
  if (!cue.empty()) {
    cdio_.reset(cdio_open(cue.c_str(), DRIVER_BINCUE));
    return cdio_ != nullptr;
  }
  const std::string device = DeviceOf(stub);
  if (device.empty()) return false;
  struct stat st {};
  // Only a block device is handed to libcdio.
  if (stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  cdio_.reset(cdio_open(device.c_str(), DRIVER_DEVICE));
  return cdio_ != nullptr;
}

int CdDisc::TrackCount() const {
  if (!cdio_) return 0;
  const track_t count = cdio_get_num_tracks(cdio_.get());
  return count == CDIO_INVALID_TRACK ? 0 : count;
}

bool CdDisc::ReadTrack(int track, const std::function<bool(const uint8_t*, size_t)>& sink,
                       const std::function<bool()>& keep_going) {
  std::lock_guard lock(ReadLock());
  if (!cdio_) return false;
  const track_t first = cdio_get_first_track_num(cdio_.get());
  const int count = TrackCount();
  // The track must lie in first to first + count - 1 and be audio; e.g. first 1 and count 12
  // accept 1 to 12.
  if (first == CDIO_INVALID_TRACK || track < first || track >= first + count ||
      cdio_get_track_format(cdio_.get(), static_cast<track_t>(track)) != TRACK_FORMAT_AUDIO) {
    return false;
  }
  const lsn_t start = cdio_get_track_lsn(cdio_.get(), static_cast<track_t>(track));
  // A track ends where the next one starts; the last one ends at the lead-out.
  const track_t next = track + 1 < first + count ? static_cast<track_t>(track + 1)
                                                 : static_cast<track_t>(CDIO_CDROM_LEADOUT_TRACK);
  const lsn_t end = cdio_get_track_lsn(cdio_.get(), next);
  if (start == CDIO_INVALID_LSN || end == CDIO_INVALID_LSN || end <= start) return false;
  std::vector<uint8_t> block(static_cast<size_t>(kSectorsPerRead) * CDIO_CD_FRAMESIZE_RAW);
  for (lsn_t at = start; at < end; at += kSectorsPerRead) {
    // The last read is cut to the sectors left, e.g. 45 sectors are read as 20, 20 and 5.
    const int sectors = static_cast<int>(std::min<lsn_t>(kSectorsPerRead, end - at));
    if (cdio_read_audio_sectors(cdio_.get(), block.data(), at, static_cast<uint32_t>(sectors)) !=
        DRIVER_OP_SUCCESS) {
      return false;
    }
    // keep_going is asked only after a block has reached the sink, so a cancel stops after at most
    // one more block.
    if (!sink(block.data(), static_cast<size_t>(sectors) * CDIO_CD_FRAMESIZE_RAW) || !keep_going()) {
      return false;
    }
  }
  return true;
}

}  // namespace tw::engine
