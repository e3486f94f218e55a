#pragma once
// The GIF optimiser entry. It runs Debian's gifsicle program as a child
// (absolute path, the argument vector, no shell, standard input from
// /dev/null, error output drained) and calls the progress callback on the
// calling thread every 100 ms with a rising estimate while the child works.
//
// One run at a time per process: a second caller waits, still calling its
// callback with (context, 0, 1) every 100 ms, and may stop while it waits.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// Returns nonzero to ask the run to stop. total is always above 0.
using GifProgressCallback = int (*)(void* context, std::uint64_t done, std::uint64_t total);

// Results of GifsicleMain.
inline constexpr int kGifOk = 0;
inline constexpr int kGifStopped = 1;     // the callback asked to stop; the child was killed
inline constexpr int kGifFailed = 2;      // the optimiser failed or wrote an empty output
inline constexpr int kGifBadArguments = 3;
// The output is not whole for want of room: cut short, or nothing written
// where the disk has no block left.
inline constexpr int kGifIncomplete = 4;

inline constexpr const char* kGifsicleProgram = "/usr/bin/gifsicle";
inline constexpr std::size_t kGifMaxArguments = 100;

// args: gifsicle's command line, args[0] "gifsicle", with "-o" and the output
// path among them; at most kGifMaxArguments. On success the last callback
// call is (context, 1, 1).
int GifsicleMain(void* context, GifProgressCallback progress, const std::vector<std::string>& args);

}  // namespace tw
