#pragma once
// A small file system mounted for one test and filled up to a few
// kilobytes: what an output folder on a nearly full disk sees. Needs the
// right to mount; a test skips when it is refused.
#include <cstdint>
#include <string>
#include <vector>

namespace twtest {

class FullDisk {
 public:
  // Mounts a file system of `size` bytes on `dir` (which must exist).
  FullDisk(const std::string& dir, std::uint64_t size);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // False with the reason when it could not be mounted.
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }
  // Fills it with one file until about `room` bytes are left; false with
  // the reason in Error() when it cannot.
  bool Fill(std::uint64_t room);
  // Bytes still free for an ordinary user.
  std::uint64_t Room() const;
  // The names in the folder besides the filler.
  std::vector<std::string> Files() const;

 private:
  std::string dir_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace twtest
