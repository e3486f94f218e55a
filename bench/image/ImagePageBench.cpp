// Runs 500 pictures through the image page's tasks (its task pool with the
// default worker count, reporting to a window as the page's do) and through
// ImageMagick's `convert` at the same quality with as many parallel
// processes, and prints the time ratio (tasks / convert; at most 1.0 is the
// aim) and the size ratio (tasks / convert; at most 1.0 is the aim).
// With --big the pictures are eight 48-megapixel photos and one of 108
// megapixels, and it prints the page's peak resident memory against the
// picture memory budget as well.
// With --png the pictures are 16 PNGs (photos and screenshots), against
// `pngquant` with the page's palette size over the same files through
// `xargs -P <the page's workers>`, the two alternating, best of 3; it prints the
// processor time of both sides too, which other load on the machine barely
// changes.
// With --small-png they are 16 small PNGs of mixed kinds (palette, grey,
// grey with alpha, RGBA, 16-bit, bilevel, interlaced; 48 to 640 pixels
// wide, 2.7 MB in all), where the time each file and each run costs, not
// the pixels, decides.
//
// Usage: bench_image_page [count | --big | --png | --small-png]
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
#include "platform/image/CPictureEncoder.h"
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

// Eight-bit photos (plasma, enlarged, with a little sensor noise) and
// screenshots (flat panels, lines of text and a photo inset) as PNGs in
// `in`, 16 in all.
bool MakePngSources(const fs::path& root, std::vector<fs::path>& sources) {
  for (int i = 0; i < 8; ++i) {
    const fs::path p = root / "in" / ("photo" + std::to_string(i) + ".png");
    const std::string size = std::to_string(640 + i * 280) + "x" + std::to_string(480 + i * 210) + "!";
    if (!RunConvert({"convert", "-size", "800x600", "-seed", std::to_string(40 + i), "plasma:fractal", "-blur",
                     "0x1", "-resize", size, "-attenuate", "0.1", "+noise", "Gaussian", "-depth", "8", p.string()}))
      return false;
    sources.push_back(p);
  }
  for (int i = 0; i < 8; ++i) {
    const fs::path p = root / "in" / ("screen" + std::to_string(i) + ".png");
    std::vector<std::string> args = {"convert", "-size", std::to_string(1600 + i * 40) + "x" + std::to_string(900 + i * 30),
                                     "gradient:#f4f6fa-#dde3ec", "-fill", "#2b579a", "-draw", "rectangle 0,0 4000,48",
                                     "-fill", "#ffffff", "-draw", "rectangle 40,90 900,860", "-fill", "#e8e8e8",
                                     "-draw", "rectangle 940,90 1560,400", "-font", "DejaVu-Sans", "-pointsize", "15",
                                     "-fill", "#202020"};
    for (int line = 0; line < 34; ++line) {
      args.insert(args.end(), {"-annotate", "+60+" + std::to_string(120 + line * 21),
                               "Line " + std::to_string(line) + " of the report: totals, margins and the notes below"});
    }
    const fs::path inset = root / ("inset" + std::to_string(i) + ".png");
    if (!RunConvert({"convert", "-size", "600x300", "-seed", std::to_string(60 + i), "plasma:fractal", inset.string()}))
      return false;
    args.insert(args.end(),
                {"(", inset.string(), ")", "-geometry", "+950+440", "-composite", "-depth", "8", p.string()});
    if (!RunConvert(args)) return false;
    sources.push_back(p);
  }
  return true;
}

// Sixteen small PNGs of the kinds a test-picture folder holds, drawn from
// two plasma photos: what each is made from, and how it is stored.
bool MakeSmallPngSources(const fs::path& root, std::vector<fs::path>& sources) {
  const std::string small = (root / "small.ppm").string(), mid = (root / "mid.ppm").string();
  if (!RunConvert({"convert", "-size", "200x200", "-seed", "1", "plasma:fractal", "-blur", "0x1", "-resize",
                   "128x128!", "-depth", "8", small}) ||
      !RunConvert({"convert", "-size", "600x600", "-seed", "2", "plasma:fractal", "-blur", "0x1", "-resize",
                   "512x512!", "-attenuate", "0.1", "+noise", "Gaussian", "-depth", "8", mid}))
    return false;
  const auto masked = [](const std::string& from, const std::string& mask, const std::string& size) {
    return std::vector<std::string>{from, "(", "-size", size, mask, ")", "-alpha", "off", "-compose", "CopyOpacity",
                                    "-composite"};
  };
  using Args = std::vector<std::string>;
  const std::vector<std::pair<std::string, Args>> kinds = {
      {"PNG24:rgb128", {small, "-depth", "8"}},
      {"PNG:gray128", {small, "-colorspace", "Gray", "-depth", "8"}},
      {"PNG32:rgba128", masked(small, "radial-gradient:white-black", "128x128")},
      {"PNG48:rgb16_128", {small, "-depth", "16"}},
      {"PNG:gray16_128", {small, "-colorspace", "Gray", "-depth", "16"}},
      {"PNG:la128", [&] {
         Args a = masked(small, "gradient:white-black", "128x128");
         a.insert(a.begin() + 1, {"-colorspace", "Gray"});
         return a;
       }()},
      {"PNG24:rgb512", {mid, "-depth", "8"}},
      {"PNG32:rgba512", masked(mid, "radial-gradient:white-black", "512x512")},
      {"PNG8:pal512", {mid, "-colors", "256"}},
      {"PNG64:rgba16_256", [&] {
         Args a = masked(small, "gradient:white-black", "256x256");
         a.insert(a.begin() + 1, {"-resize", "256x256"});
         a.insert(a.end(), {"-depth", "16"});
         return a;
       }()},
      {"PNG:bilevel640", {"-size", "640x480", "xc:white", "-fill", "black", "-draw", "circle 320,240 400,300",
                          "-draw", "rectangle 20,20 300,60", "-monochrome"}},
      {"PNG24:screen320", {"-size", "320x240", "gradient:#f4f6fa-#dde3ec", "-fill", "#2b579a", "-draw",
                           "rectangle 0,0 320,24", "-fill", "#202020", "-draw", "rectangle 10,50 200,56", "-depth",
                           "8"}},
      {"PNG24:rgb640", {"-size", "640x480", "-seed", "3", "plasma:fractal", "-blur", "0x1", "-attenuate", "0.1",
                        "+noise", "Gaussian", "-depth", "8"}},
      {"PNG48:rgb16_384", {mid, "-resize", "384x384", "-depth", "16"}},
      {"PNG32:icon48", {"-size", "48x48", "-seed", "4", "plasma:fractal", "-depth", "8"}},
      {"PNG24:interlaced256", {small, "-resize", "256x256", "-interlace", "PNG", "-depth", "8"}},
  };
  for (const auto& [target, made] : kinds) {
    const std::size_t colon = target.find(':');
    const fs::path p = root / "in" / (target.substr(colon + 1) + ".png");
    Args args = {"convert"};
    args.insert(args.end(), made.begin(), made.end());
    args.push_back(target.substr(0, colon + 1) + p.string());
    if (!RunConvert(args)) return false;
    sources.push_back(p);
  }
  return true;
}

// Processor time (user and system) of this process or of its ended children.
double ProcessorSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct PageRun {
  double seconds = 0;
  double processorSeconds = 0;
  int failed = 0;
  double peakMiB = 0;
};

// The tasks, as the page runs them: information read on loading, then one run.
PageRun RunPage(const std::vector<fs::path>& sources, const fs::path& outDir, tw::image::ImgZipParam* pngParam,
                tw::image::ImgZipParam* jpegParam) {
  const int count = static_cast<int>(sources.size());
  int done = 0;
  PageRun run;
  bool drained = false;
  const tw::HWND window = tw::CreateMessageWindow(L"ImagePageBench", L"", [&](tw::HWND h, tw::UINT m, tw::WPARAM w, tw::LPARAM l) -> tw::LRESULT {
    if (m == UM_IMG_FILE_DONE) {
      ++done;
      if (reinterpret_cast<const CiTaskNotify*>(w)->result != 0) ++run.failed;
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
  center.RunSettings().outputDir = Utf8ToWide(outDir.string()) + L"/";
  const auto t0 = Clock::now();
  const double processor0 = ProcessorSeconds(RUSAGE_SELF);
  StartAllCompressions(center, true, window);
  while (!(drained && done >= count)) {
    tw::PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  run.processorSeconds = ProcessorSeconds(RUSAGE_SELF) - processor0;
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  run.peakMiB = usage.ru_maxrss / 1024.0;
  tw::DestroyWindow(window);
  // The settings the engine chose, for the reference tool.
  CiImgCompressor engine;
  engine.Prepare(center.RunSettings(), center.List().GetAt(0), nullptr);
  if (pngParam != nullptr) *pngParam = engine.GetPngParam();
  if (jpegParam != nullptr) *jpegParam = engine.GetJpegBmpParam();
  return run;
}

void EmptyFolder(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}

// The PNG modes: the page against pngquant through xargs, alternating, best of 3.
int BenchPng(const fs::path& root, bool small) {
  std::vector<fs::path> sources;
  if (!(small ? MakeSmallPngSources(root, sources) : MakePngSources(root, sources))) {
    std::fprintf(stderr, "cannot make the pictures (is ImageMagick installed?)\n");
    return 1;
  }
  const int count = static_cast<int>(sources.size());
  // As many pngquant processes at once as the page runs tasks.
  const int workers = CiTaskCenter::DefaultWorkerCount();
  const fs::path page = root / "page", ref = root / "ref";
  // pngquant rewrites copies in `ref`, named in this list for xargs.
  const fs::path list = root / "list";
  FILE* f = std::fopen(list.c_str(), "w");
  if (f == nullptr) return 1;
  for (const fs::path& p : sources) std::fprintf(f, "%s\n", (ref / p.filename()).c_str());
  std::fclose(f);

  double bestPage = 1e300, bestRef = 1e300, pagePeak = 0;
  // The least processor time of the rounds.
  double pageProcessor = 1e300, refProcessor = 1e300;
  int failed = 0, colors = 0;
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    EmptyFolder(page);
    tw::image::ImgZipParam pngParam;
    const PageRun run = RunPage(sources, page, &pngParam, nullptr);
    bestPage = std::min(bestPage, run.seconds);
    pageProcessor = std::min(pageProcessor, run.processorSeconds);
    pagePeak = run.peakMiB;
    failed += run.failed;
    colors = tw::image::CPictureEncoder::PaletteColorsForQuality(pngParam.quality, pngParam.maxColors);
    if (colors <= 0) {
      std::fprintf(stderr, "the page's settings keep PNGs lossless; nothing to compare\n");
      return 1;
    }

    EmptyFolder(ref);
    for (const fs::path& p : sources) fs::copy_file(p, ref / p.filename());
    const auto t1 = Clock::now();
    const double children0 = ProcessorSeconds(RUSAGE_CHILDREN);
    // time(1) reports the largest of xargs' children: one pngquant. Its
    // threads wait passively: spinning ones make it many times slower on a
    // busy machine, which would flatter the page.
    if (!benchimage::RunProgram("/usr/bin/env", {"env", "OMP_WAIT_POLICY=PASSIVE", "/usr/bin/time", "-f", "%M", "-o",
                                                 (root / "rss").string(), "xargs", "-a", list.string(), "-P",
                                                 std::to_string(workers), "-n", "1", "/usr/bin/pngquant", "--strip",
                                                 "--force", "--ext", ".png", std::to_string(colors), "--"}))
      std::fprintf(stderr, "pngquant failed\n");
    bestRef = std::min(bestRef, std::chrono::duration<double>(Clock::now() - t1).count());
    refProcessor = std::min(refProcessor, ProcessorSeconds(RUSAGE_CHILDREN) - children0);
  }
  double refPeakMiB = 0;
  if (FILE* rss = std::fopen((root / "rss").c_str(), "r")) {
    long kib = 0;
    if (std::fscanf(rss, "%ld", &kib) == 1) refPeakMiB = kib / 1024.0;
    std::fclose(rss);
  }

  const double pageBytes = static_cast<double>(FolderBytes(page));
  const double refBytes = static_cast<double>(FolderBytes(ref));
  std::printf("image page, %s PNG: %d pictures (%.0f B), %d workers, %d colours, %d pngquant at once, failed %d\n",
              small ? "small" : "large", count, static_cast<double>(FolderBytes(root / "in")), workers, colors,
              workers, failed);
  std::printf("  page %.3f s, pngquant %.3f s, time ratio %.3f (best of %d)\n", bestPage, bestRef,
              bestPage / bestRef, kRounds);
  std::printf("  page %.3f s, pngquant %.3f s of processor time, ratio %.3f\n", pageProcessor, refProcessor,
              pageProcessor / refProcessor);
  std::printf("  page %.0f B, pngquant %.0f B, size ratio %.3f\n", pageBytes, refBytes, pageBytes / refBytes);
  std::printf("  page peak resident %.0f MiB, one pngquant %.0f MiB (x%d at once), picture memory budget %.0f MiB\n",
              pagePeak, refPeakMiB, workers, tw::image::CMagickRuntime::kMemoryBudget / 1048576.0);
  return failed == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool big = argc > 1 && std::string(argv[1]) == "--big";
  const bool smallPng = argc > 1 && std::string(argv[1]) == "--small-png";
  const bool png = smallPng || (argc > 1 && std::string(argv[1]) == "--png");
  const int asked = argc > 1 && !big && !png ? std::max(1, std::atoi(argv[1])) : 500;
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
  {
    // The library reads its policy as it starts; `convert` runs under the
    // search set above only.
    const char* before = std::getenv("MAGICK_CONFIGURE_PATH");
    const std::string saved = before ? before : "";
    tw::image::CMagickRuntime::SearchOwnPolicyFirst((root / "cache").string());
    tw::image::OnInitMagick("bench", (root / "cache").c_str());
    if (before) ::setenv("MAGICK_CONFIGURE_PATH", saved.c_str(), 1);
    else ::unsetenv("MAGICK_CONFIGURE_PATH");
  }
  if (png) {
    const int code = BenchPng(root, smallPng);
    std::error_code ec;
    fs::remove_all(root, ec);
    return code;
  }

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
  const int workers = CiTaskCenter::DefaultWorkerCount();

  tw::image::ImgZipParam jpegParam;
  const PageRun run = RunPage(sources, root / "page", nullptr, &jpegParam);
  const double pageSeconds = run.seconds;  // peak taken before any `convert` child runs

  // `convert` at the quality the engine chose, as many processes at once as the pool's workers.
  const std::string quality = std::to_string(std::max(jpegParam.quality, 1));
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
  std::printf("image page: %d pictures, %d workers, quality %s, failed %d\n", count, workers, quality.c_str(), run.failed);
  std::printf("  tasks %.3f s, convert %.3f s, time ratio %.3f\n", pageSeconds, refSeconds, pageSeconds / refSeconds);
  std::printf("  tasks %.0f B, convert %.0f B, size ratio %.3f\n", pageBytes, refBytes, pageBytes / refBytes);
  std::printf("  peak resident %.0f MiB, picture memory budget %.0f MiB\n", run.peakMiB,
              tw::image::CMagickRuntime::kMemoryBudget / 1048576.0);
  std::error_code ec;
  fs::remove_all(root, ec);
  return run.failed == 0 ? 0 : 2;
}
