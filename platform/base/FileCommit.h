#pragma once
// The last steps of making a file whole: its mode, its name, and the room
// on its disk. The few system calls of these steps go through one table, so
// that a test can play a file system that lacks one of them.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tw {

struct CommitCalls {
  int (*renameat2)(int, const char*, int, const char*, unsigned);
  int (*linkat)(int, const char*, int, const char*, int);
  int (*renameat)(int, const char*, int, const char*);
  int (*fchmod)(int, mode_t);
  int (*statvfs)(const char*, struct statvfs*);
};

// The calls in use: the system's, or a test's.
const CommitCalls& FileCommitCalls();

// The process's umask, read without changing it (a change would race other
// threads' files); none when it cannot be read.
std::optional<unsigned> ReadUmask();

// Gives an open file its mode: 0, also when its file system cannot store
// that mode (FAT, some FUSE mounts: the file is whole all the same), else
// the errno.
int SetFileMode(int fd, unsigned mode);

// Bytes an unprivileged user may still write on the file system of an
// absolute path's nearest existing folder (blocks reserved for root left
// out); the largest value when that file system does not tell its size (a
// size unknown is not a disk full); 0 when nothing of the path exists or
// it cannot be asked.
std::uint64_t AvailableBytes(const std::string& path);

namespace testing {
// Replaces the calls (nullptr: the system's again); not while a file is made.
void UseCommitCalls(const CommitCalls* calls);
}  // namespace testing

}  // namespace tw
