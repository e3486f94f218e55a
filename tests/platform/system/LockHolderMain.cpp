// Test helper: takes the named lock and creates the shared memory given on
// its command line, writes a value into it, says "held" and waits until
// its standard input closes or it is killed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/system/CNamedLock.h"
#include "platform/system/CSharedMemoryFile.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  tw::CNamedLock lock;
  const bool first = lock.TryAcquire(argv[1]) == tw::CNamedLock::Result::Acquired;
  tw::CSharedMemoryFile memory;
  const std::uint32_t value = 4321;
  if (!memory.Create(argv[2], sizeof value) || !memory.Write(0, &value, sizeof value)) return 3;
  std::printf("%s\n", first ? "held" : "second");
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  return first ? 0 : 1;
}
