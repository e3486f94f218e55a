// Test helper: registers the crash-report observer with the crash-catching
// library from <library folder>, then crashes as <mode> asks:
// "segv" (a fatal signal), "thread" (the same on another thread),
// "terminate" (an uncaught exception) or "none" (a clean exit).
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/core/maker/CBLLDumpCatchUpload.h"
#include "app/core/maker/CFaultKeepDll.h"
#include "platform/base/TextCodec.h"

using namespace tw::core;

namespace {

[[noreturn]] void Throw() { throw std::runtime_error("unhandled"); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  CFaultKeepDll library(argv[1]);
  if (!library.Load()) return 3;
  static CBLLDumpCatchUpload upload(tw::Utf8ToWideLossy(argv[2]));
  library.GetInterface()->GetDumpCatchMgr()->SetObserver(&upload);
  std::puts("ready");
  std::fflush(stdout);
  const std::string mode = argv[3];
  if (mode == "segv") std::raise(SIGSEGV);
  if (mode == "thread") std::thread([] { std::raise(SIGBUS); }).join();
  if (mode == "terminate") Throw();
  return 0;
}
