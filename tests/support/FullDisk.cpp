/*
 * Mounts a tmpfs of the given size over a test folder, then lets Fill pad it with one filler file
 * until only a small margin stays free. Fill and Room both measure free space through statvfs,
 * Files hides the filler from listings, and the destructor detaches the mount only when the
 * constructor made it. Check Mounted() before calling Fill.
 */
#include "tests/support/FullDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace twtest {
namespace {

constexpr const char* kFiller = ".filler";

}  // namespace

FullDisk::FullDisk(const std::string& dir, std::uint64_t size) : dir_(dir) {
  const std::string options = "size=" + std::to_string(size);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
    mounted_ = true;
  else
    error_ = std::string("mount refused: ") + std::strerror(errno);
}

bool FullDisk::Fill(std::uint64_t room) {
  const int fd = ::open((dir_ + "/" + kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = std::string("filler: ") + std::strerror(errno);
    return false;
  }
  const std::string block(1024, 'x');
  // Stops once free space is at most room plus one block, or when a write falls short, as it does
  // when the file system is full; with room 4096, filling ends at or below 5120 free bytes.
  while (Room() > room + block.size())
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
  ::close(fd);
  // Success is judged by the free space left, not by the writes, so a short final write that still
  // reached the target counts.
  if (Room() <= room + block.size()) return true;
  error_ = "could not fill the file system";
  return false;
}

FullDisk::~FullDisk() {
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

std::uint64_t FullDisk::Room() const {
  struct statvfs info {};
  if (::statvfs(dir_.c_str(), &info) != 0) return 0;
  // Blocks free to unprivileged users times the fragment size gives bytes; a failed statvfs reads
  // as no room.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::vector<std::string> FullDisk::Files() const {
  std::vector<std::string> names;
  for (auto& name : ListDir(dir_))
    if (name != kFiller) names.push_back(std::move(name));
  return names;
}

}  // namespace twtest
