// Runs 500 pictures through the image page's tasks (its task pool with the
// default worker count, reporting to a window as the page's do) and through
// ImageMagick's `convert` at the same quality with as many parallel
// processes, and prints the time ratio (tasks / convert; at most 1.0 is the
// aim) and the size ratio (tasks / convert; at most 1.0 is the aim).
// With --big the pictures are eight 48-megapixel photos and one of 108
// megapixels, and it prints the page's peak resident memory against the
// picture memory budget as well.
//
// Usage: bench_image_page [count | --big]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/core/text/TextUtil.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/imagegif/CiImgCompressor.h"
#include "app/modules/imagegif/image/CiTaskCenter.h"
#include "app/modules/imagegif/image/CiTaskNotify.h"
#include "app/modules/imagegif/image/ImageTasks.h"
#include "platform/image/CMagickRuntime.h"
#include "platform/image/ImageLibrary.h"
#include "bench/image/ConvertRun.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::modules::imagegif;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using benchimage::RunConvert;

std::uintmax_t FolderBytes(const fs::path& dir) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

// Photo-like JPEGs of each size, `copies` of each, in `in`.
bool MakeSources(const fs::path& root, const std::vector<std::pair<std::string, int>>& kinds,
                 std::vector<fs::path>& sources) {
  int seed = 20;
  for (const auto& [size, copies] : kinds) {
    const fs::path made = root / ("kind" + std::to_string(seed) + ".jpg");
    // Drawn small and enlarged: plasma at full size would take minutes.
    const std::string enlarged = size.empty() ? "100%" : size + "!";
    const std::string drawn = size.empty() ? std::to_string(800 + (seed - 20) * 40) + "x" +
                                                 std::to_string(600 + (seed - 20) * 30)
                                           : "1000x750";
    if (!RunConvert({"convert", "-size", drawn, "-seed", std::to_string(seed), "plasma:fractal", "-blur", "0x1",
                     "-resize", enlarged, "-quality", "95", made.string()})) {
      std::fprintf(stderr, "cannot make the pictures (is ImageMagick installed?)\n");
      return false;
    }
    for (int i = 0; i < copies; ++i) {
      const fs::path p = root / "in" / ("photo" + std::to_string(sources.size()) + ".jpg");
      fs::copy_file(made, p);
      sources.push_back(p);
    }
    ++seed;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool big = argc > 1 && std::string(argv[1]) == "--big";
  const int asked = argc > 1 && !big ? std::max(1, std::atoi(argv[1])) : 500;
  char tmpl[] = "/tmp/bench-image-page-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl;
  for (const char* d : {"in", "page", "ref", "cache", "data", "policy"}) fs::create_directories(root / d);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  if (big) {
    // The system's policy leaves `convert` too little room to draw them.
    FILE* policy = std::fopen((root / "policy" / "policy.xml").c_str(), "w");
    if (policy == nullptr) return 1;
    std::fputs("<policymap><policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>"
               "<policy domain=\"resource\" name=\"disk\" value=\"8GiB\"/></policymap>\n",
               policy);
    std::fclose(policy);
    ::setenv("MAGICK_CONFIGURE_PATH", (root / "policy").c_str(), 1);
  }
  tw::image::OnInitMagick("bench", (root / "cache").c_str());

  // Ten camera-like photos, each copied under many names; or the big ones.
  std::vector<std::pair<std::string, int>> kinds;
  if (big) {
    kinds = {{"8000x6000", 8}, {"12000x9000", 1}};
  } else {
    constexpr int kKinds = 10;
    for (int k = 0; k < kKinds; ++k) kinds.emplace_back("", asked / kKinds + (k < asked % kKinds ? 1 : 0));
  }
  std::vector<fs::path> sources;
  if (!MakeSources(root, kinds, sources)) return 1;
  const int count = static_cast<int>(sources.size());

  // The tasks, as the page runs them: information read on loading, then one run.
  int done = 0, failed = 0;
  bool drained = false;
  const tw::HWND window = tw::CreateMessageWindow(L"ImagePageBench", L"", [&](tw::HWND h, tw::UINT m, tw::WPARAM w, tw::LPARAM l) -> tw::LRESULT {
    if (m == UM_IMG_FILE_DONE) {
      ++done;
      if (reinterpret_cast<const CiTaskNotify*>(w)->result != 0) ++failed;
      return 0;
    }
    if (m == UM_TASK_QUEUE_DRAINED) drained = true;
    return tw::DefWindowProc(h, m, w, l);
  });
  CiTaskCenter center;
  for (const fs::path& p : sources) {
    CiImgItem item;
    item.SetPath(Utf8ToWide(p.string()));
    center.List().Set(item);
    LoadImageInfo(center, item.path, nullptr, true);
  }
  center.RunSettings().outputType = 1;
  center.RunSettings().outputDir = Utf8ToWide((root / "page").string()) + L"/";
  const int workers = CiTaskCenter::DefaultWorkerCount();
  const auto t0 = Clock::now();
  StartAllCompressions(center, true, window);
  while (!(drained && done >= count)) {
    tw::PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double pageSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);  // before any `convert` child runs
  const double peakMiB = usage.ru_maxrss / 1024.0;

  // `convert` at the quality the engine chose, as many processes at once as the pool's workers.
  CiImgCompressor engine;
  engine.Prepare(center.RunSettings(), center.List().GetAt(0), nullptr);
  const std::string quality = std::to_string(std::max(engine.GetJpegBmpParam().quality, 1));
  std::atomic<int> next{0};
  const auto t1 = Clock::now();
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (int i; (i = next++) < count;) {
        const fs::path& in = sources[static_cast<std::size_t>(i)];
        if (!RunConvert({"convert", in.string(), "-auto-orient", "-strip", "-sampling-factor", "2x2,1x1,1x1",
                         "-quality", quality, "JPEG:" + (root / "ref" / in.filename()).string()}))
          std::fprintf(stderr, "convert failed on %s\n", in.c_str());
      }
    });
  }
  for (std::thread& t : pool) t.join();
  const double refSeconds = std::chrono::duration<double>(Clock::now() - t1).count();

  const double pageBytes = static_cast<double>(FolderBytes(root / "page"));
  const double refBytes = static_cast<double>(FolderBytes(root / "ref"));
  std::printf("image page: %d pictures, %d workers, quality %s, failed %d\n", count, workers, quality.c_str(), failed);
  std::printf("  tasks %.3f s, convert %.3f s, time ratio %.3f\n", pageSeconds, refSeconds, pageSeconds / refSeconds);
  std::printf("  tasks %.0f B, convert %.0f B, size ratio %.3f\n", pageBytes, refBytes, pageBytes / refBytes);
  std::printf("  peak resident %.0f MiB, picture memory budget %.0f MiB\n", peakMiB,
              tw::image::CMagickRuntime::kMemoryBudget / 1048576.0);
  tw::DestroyWindow(window);
  std::error_code ec;
  fs::remove_all(root, ec);
  return failed == 0 ? 0 : 2;
}
