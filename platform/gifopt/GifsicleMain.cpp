#include "GifsicleMain.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "GifFrameCount.h"
#include "GifProgressEstimate.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/FileCommit.h"
#include "platform/process/CChildProcess.h"

namespace tw {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(100);
// Only the end of the error output is kept, for the debug line of a failure.
constexpr std::size_t kErrorTail = 4096;

std::timed_mutex gRunMutex;  // one optimiser run per process

std::optional<std::string> OutputPathOf(const std::vector<std::string>& args) {
  std::optional<std::string> out;
  for (std::size_t i = 1; i + 1 < args.size(); ++i)
    if (args[i] == "-o") out = args[i + 1];
  return out;
}

std::uint64_t RegularFileSize(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

// The input is the largest file the arguments name; the estimate needs no
// more precision than that.
std::uint64_t InputSize(const std::vector<std::string>& args, const std::string& output) {
  std::uint64_t largest = 0;
  for (std::size_t i = 1; i < args.size(); ++i)
    if (args[i] != output && !args[i].empty() && args[i][0] != '-') largest = std::max(largest, RegularFileSize(args[i]));
  return largest;
}

void KeepTail(std::string& tail, const std::string& more) {
  tail += more;
  if (tail.size() > kErrorTail) tail.erase(0, tail.size() - kErrorTail);
}

int MillisUntil(Clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 1000));
}

}  // namespace

int GifsicleMain(void* context, GifProgressCallback progress, const std::vector<std::string>& args) {
  auto report = [&](std::uint64_t done, std::uint64_t total) { return progress ? progress(context, done, total) : 0; };

  if (args.empty() || args[0] != "gifsicle" || args.size() > kGifMaxArguments) return kGifBadArguments;
  const auto output = OutputPathOf(args);
  if (!output || output->empty()) return kGifBadArguments;

  std::unique_lock lock(gRunMutex, std::defer_lock);
  while (!lock.try_lock_for(kTick))
    if (report(0, 1) != 0) return kGifStopped;

  const std::uint64_t inputBytes = InputSize(args, *output);
  CChildProcess child;
  CChildProcess::Options options;
  options.program = kGifsicleProgram;
  options.argv = args;
  options.in = CChildProcess::Stream::Null;
  options.out = CChildProcess::Stream::Null;
  options.err = CChildProcess::Stream::Pipe;
  std::string error;
  if (!child.Start(options, &error)) {
    OutputDebugText("gifsicle: " + error + "\n");
    return kGifFailed;
  }

  const auto start = Clock::now();
  auto nextTick = start + kTick;
  std::string errorTail;
  std::optional<int> status;
  while (!status) {
    if (child.ErrFd() >= 0) {
      pollfd p{child.ErrFd(), POLLIN, 0};
      if (::poll(&p, 1, MillisUntil(nextTick)) > 0) {
        std::string bytes;
        if (!ReadAvailable(child.ErrFd(), bytes)) child.CloseErr();
        KeepTail(errorTail, bytes);
      }
    } else {
      // Error output closed: the child is ending.
      status = child.WaitFor(MillisUntil(nextTick));
    }
    if (!status && Clock::now() >= nextTick) {
      nextTick += kTick;
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      if (report(EstimateGifProgress(static_cast<std::uint64_t>(elapsed), inputBytes), kGifProgressTotal) != 0) {
        child.Kill();
        return kGifStopped;
      }
    }
  }

  const bool exitedCleanly = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  const std::uint64_t written = RegularFileSize(*output);
  // The optimiser says nothing when its writes find no room: nothing
  // written onto a full disk is the disk's doing.
  if (written == 0 && AvailableBytes(*output) == 0) {
    OutputDebugText("gifsicle: no room for the output\n");
    return kGifIncomplete;
  }
  if (!exitedCleanly || written == 0) {
    OutputDebugText("gifsicle failed: " + errorTail + (errorTail.ends_with("\n") ? "" : "\n"));
    return kGifFailed;
  }
  // A write that stopped short (a full disk) leaves a file without its
  // end, though the optimiser may not notice. Its picture count is no
  // measure: the optimiser merges pictures that repeat the one before.
  if (!WholeGifFrameCount(*output)) {
    OutputDebugText("gifsicle: the output was not written whole\n");
    return kGifIncomplete;
  }
  return report(1, 1) != 0 ? kGifStopped : kGifOk;
}

}  // namespace tw
