// Runs 50 animated GIFs through the GIF page's missions (its controller and
// mission manager, one worker as the page has) and through gifsicle at the
// same options with as many parallel processes (one), and prints the time
// ratio (page / gifsicle; at most 1.0 is the aim) and whether every output
// is byte-identical.
//
// Usage: bench_gif_page [count]
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "app/modules/imagegif/gif/CGGifCompressControler.h"
#include "app/modules/imagegif/gif/GifOptions.h"
#include "platform/process/ProcessSpawn.h"
#include "tests/app/modules/imagegif/gif/GifSamples.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool RunGifsicle(const std::vector<std::string>& args) {
  tw::SpawnOptions options;
  options.program = "/usr/bin/gifsicle";
  options.argv = args;
  pid_t pid = 0;
  if (tw::SpawnProcess(options, pid) != 0) return false;
  int exitCode = 0;
  return tw::WaitProcess(pid, exitCode) && exitCode == 0;
}

struct Source {
  fs::path path;
  twtest::GifSample sample;
};

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 50;
  char tmpl[] = "/tmp/bench-gif-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl;
  fs::create_directories(root / "in");
  fs::create_directories(root / "ref");
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);

  std::vector<Source> sources;
  for (int i = 0; i < count; ++i) {
    twtest::GifSample s{160 + (i % 5) * 40, 120 + (i % 3) * 30, 7, 6 + i % 5, i % 2 == 1};
    const fs::path p = root / "in" / ("anim" + std::to_string(i) + ".gif");
    std::ofstream(p, std::ios::binary) << twtest::MakeGifSample(s);
    sources.push_back({p, s});
  }

  // The page's missions.
  std::mutex mutex;
  std::condition_variable cv;
  bool allDone = false;
  tw::modules::imagegif::CGGifCompressControler controller(
      [&](tw::UINT, tw::WPARAM, tw::LPARAM l) {
        if (l != tw::ui::kMissionsAllDone) return;
        std::lock_guard lock(mutex);
        allDone = true;
        cv.notify_all();
      },
      tw::Utf8ToWideLossy((root / "gif.ini").string()));
  std::vector<tw::ui::InfoItemPtr> items;
  for (const auto& s : sources) {
    auto item = std::make_shared<tw::ui::CPInfoItem>(tw::Utf8ToWideLossy(s.path.string()));
    std::lock_guard lock(item->mutex);
    item->width = s.sample.width;
    item->height = s.sample.height;
    item->frameCount = s.sample.frames;
    item->analysed = true;
    items.push_back(item);
  }
  const auto t0 = Clock::now();
  controller.StartAll(items);
  {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return allDone; });
  }
  const double pageSeconds = std::chrono::duration<double>(Clock::now() - t0).count();

  // gifsicle at the same options, one process at a time.
  const auto& settings = controller.Settings();
  const auto t1 = Clock::now();
  for (const auto& s : sources) {
    tw::modules::imagegif::GifArgsInput in;
    in.input = s.path.string();
    in.output = (root / "ref" / s.path.filename()).string();
    in.targetWidth = tw::modules::imagegif::GifTargetSide(s.sample.width, settings.pixratio);
    in.targetHeight = tw::modules::imagegif::GifTargetSide(s.sample.height, settings.pixratio);
    in.colors = tw::modules::imagegif::GifColorCount(settings.compresslevel, tw::modules::imagegif::ReadGifColorSizeBits(
                                                                     tw::Utf8ToWideLossy(s.path.string())));
    in.unoptimise = tw::modules::imagegif::GifUnoptimise(s.sample.width, s.sample.height, s.sample.frames);
    if (!RunGifsicle(tw::modules::imagegif::BuildGifArgs(in))) std::fprintf(stderr, "gifsicle failed on %s\n", in.input.c_str());
  }
  const double refSeconds = std::chrono::duration<double>(Clock::now() - t1).count();

  int identical = 0;
  for (const auto& item : items) {
    std::string output;
    {
      std::lock_guard lock(item->mutex);
      output = tw::WideToUtf8Lossy(item->outputPath);
    }
    const fs::path ref = root / "ref" / fs::path(item->path).filename();
    if (!output.empty() && ReadAll(output) == ReadAll(ref)) ++identical;
  }
  std::printf("GIF page: %d files, page %.3f s, gifsicle %.3f s, ratio %.3f, identical %d/%d\n", count, pageSeconds,
              refSeconds, pageSeconds / refSeconds, identical, count);
  std::error_code ec;
  fs::remove_all(root, ec);
  return identical == count ? 0 : 2;
}
