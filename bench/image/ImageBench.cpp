// Compresses a folder of pictures with the image engine in each mode and with
// ImageMagick's `convert` at the same settings, in one run, and prints the
// size and time ratios (engine / convert; below 1 means the engine wins).
//
// Usage: bench_image [-v] [folder]   (without a folder a set of pictures is
// made; -v prints every picture)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/text/TextUtil.h"
#include "app/modules/imagegif/CiCmpsParam.h"
#include "app/modules/imagegif/CiImgCompressor.h"
#include "app/modules/imagegif/CiImgItem.h"
#include "platform/image/CMagickRuntime.h"
#include "platform/image/CPictureEncoder.h"
#include "platform/image/ImageLibrary.h"
#include "bench/image/ConvertRun.h"

using namespace tw::core;
using namespace tw::modules::imagegif;

namespace fs = std::filesystem;

namespace {

using benchimage::RunConvert;

void MakePictures(const fs::path& dir) {
  fs::create_directories(dir);
  const struct {
    const char* name;
    std::vector<std::string> args;
  } pictures[] = {
      {"photo1.jpg", {"-size", "2400x1600", "-seed", "11", "plasma:fractal", "-blur", "0x1", "-quality", "95"}},
      {"photo2.jpg", {"-size", "1920x1280", "-seed", "12", "plasma:green-yellow", "-quality", "92"}},
      {"photo3.jpg", {"-size", "3000x2000", "-seed", "13", "plasma:", "-attenuate", "0.3", "+noise", "Gaussian",
                      "-quality", "90"}},
      {"shot.png", {"-size", "1600x900", "xc:#f0f0f0", "-fill", "#30508c", "-draw", "rectangle 0,0 1600,40",
                    "-fill", "#202020", "-draw", "rectangle 80,100 900,120", "-draw", "rectangle 80,160 1200,180",
                    "-fill", "#d0d8e0", "-draw", "rectangle 0,40 60,900"}},
      {"alpha.png", {"-size", "1024x1024", "-seed", "14", "plasma:", "(", "-size", "1024x1024", "radial-gradient:",
                     ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite"}},
      {"pic.bmp", {"-size", "1280x960", "-seed", "15", "plasma:fractal", "-type", "TrueColor"}},
  };
  for (const auto& p : pictures) {
    std::vector<std::string> args{"convert"};
    args.insert(args.end(), p.args.begin(), p.args.end());
    args.push_back((dir / p.name).string());
    if (!RunConvert(args)) std::fprintf(stderr, "cannot make %s\n", p.name);
  }
}

struct Mode {
  const char* name;
  CiCmpsParam settings;
};

std::vector<Mode> Modes() {
  std::vector<Mode> modes;
  for (int q : {0, 1, 2}) {
    Mode m{q == 0 ? "fast/normal" : q == 1 ? "fast/maximum" : "fast/original", CiCmpsParam()};
    m.settings.fast_quality = q;
    modes.push_back(m);
  }
  Mode ratio{"ratio 30, 50%", CiCmpsParam()};
  ratio.settings.mode = 1;
  ratio.settings.ratio_quality = 30;
  ratio.settings.ratio_size = 0.5;
  modes.push_back(ratio);
  Mode pixel{"pixel 800x600", CiCmpsParam()};
  pixel.settings.mode = 2;
  pixel.settings.pixel_width = 800;
  pixel.settings.pixel_height = 600;
  modes.push_back(pixel);
  Mode size{"size 200 KB", CiCmpsParam()};
  size.settings.mode = 3;
  size.settings.filesize = 204800;
  modes.push_back(size);
  return modes;
}

CiImgItem ReadItem(const fs::path& path) {
  CiImgItem item;
  item.path = Utf8ToWide(path.string());
  tw::image::IImgConvert* convert = tw::image::CrceateImgConvert();
  tw::image::ImgInfo info;
  if (convert->ReadInfo(&info, path.c_str(), 0, 0)) {
    item.width = info.width;
    item.height = info.height;
    item.format = Utf8ToWide(info.formatName);
    item.infoLoaded = 1;
  }
  tw::image::ReleaseImgConvert(convert);
  return item;
}

// The same settings for `convert`, taken from the engine's own parameters.
std::vector<std::string> ConvertArgs(const CiImgCompressor& engine, const CiImgItem& item, const fs::path& in,
                                     const fs::path& out) {
  const bool png = item.format == L"PNG";
  const bool bmp = item.format == L"BMP";
  const tw::image::ImgZipParam& p = png ? engine.GetPngParam() : engine.GetJpegBmpParam();
  std::vector<std::string> args{"convert", in.string(), "-auto-orient", "-strip"};
  if (p.width > 0 || p.height > 0) {
    const long w = p.width > 0 ? p.width : item.width;
    const long h = p.height > 0 ? p.height : item.height;
    args.insert(args.end(), {"-resize", std::to_string(w) + "x" + std::to_string(h) + "!"});
  }
  if (bmp) {
    args.push_back("BMP3:" + out.string());
  } else if (png) {
    const int colors = tw::image::CPictureEncoder::PaletteColorsForQuality(p.quality, p.maxColors);
    if (colors > 0) args.insert(args.end(), {"-dither", "FloydSteinberg", "-colors", std::to_string(colors)});
    args.insert(args.end(), {"-quality", "95", "-define", "png:exclude-chunks=date,time", "PNG:" + out.string()});
  } else {
    args.insert(args.end(), {"-sampling-factor", "2x2,1x1,1x1", "-quality", std::to_string(std::max(p.quality, 1))});
    args.push_back("JPEG:" + out.string());
  }
  return args;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::temp_directory_path() / ("tw-bench-image-" + std::to_string(::getpid()));
  const fs::path cache = work / "cache";
  fs::create_directories(cache);
  bool verbose = false;
  fs::path input;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-v") verbose = true;
    else input = argv[i];
  }
  if (input.empty()) {
    input = work / "pictures";
    MakePictures(input);
  }
  tw::image::CMagickRuntime::SearchOwnPolicyFirst(cache.string());
  if (tw::image::OnInitMagick("/proc/self/exe", cache.c_str()) != 0) {
    std::fprintf(stderr, "the picture library did not start\n");
    return 1;
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(input)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::printf("%zu pictures in %s\n\n", files.size(), input.c_str());
  std::printf("%-16s %12s %12s %8s %9s %9s %8s\n", "mode", "engine B", "convert B", "size", "engine s", "convert s",
              "time");
  double allOurs = 0, allTheirs = 0;
  for (const Mode& mode : Modes()) {
    std::uintmax_t oursBytes = 0, theirsBytes = 0;
    std::chrono::steady_clock::duration oursTime{}, theirsTime{};
    for (const fs::path& file : files) {
      const CiImgItem item = ReadItem(file);
      if (item.infoLoaded == 0) continue;
      const std::string ext = WideToUtf8(CiImgCompressor::OutputExtension(item.format));
      const fs::path ours = work / ("ours." + ext);
      const fs::path theirs = work / ("theirs." + ext);
      fs::remove(ours);
      std::FILE* reserve = std::fopen(ours.c_str(), "wb");
      if (reserve) std::fclose(reserve);

      CiImgCompressor engine;
      engine.Prepare(mode.settings, item, nullptr);
      auto start = std::chrono::steady_clock::now();
      const bool ok = engine.Compress(item.path, Utf8ToWide(ours.string()), item.format);
      oursTime += std::chrono::steady_clock::now() - start;

      std::vector<std::string> args = ConvertArgs(engine, item, file, theirs);
      if (mode.settings.mode == 3 && item.format != L"PNG" && item.format != L"BMP") {
        args.insert(args.end() - 1, {"-define", "jpeg:extent=" + std::to_string(mode.settings.filesize)});
      }
      start = std::chrono::steady_clock::now();
      const bool theirsOk = RunConvert(args);
      theirsTime += std::chrono::steady_clock::now() - start;
      if (!theirsOk) std::fprintf(stderr, "convert failed on %s\n", file.c_str());
      // A failed or no-gain result leaves the source as the answer.
      const std::uintmax_t source = fs::file_size(file);
      oursBytes += ok ? fs::file_size(ours) : source;
      const std::uintmax_t theirSize = theirsOk ? fs::file_size(theirs) : source;
      theirsBytes += mode.settings.mode >= 2 ? theirSize : std::min(theirSize, source);
      if (verbose) {
        std::printf("  %-12s source %9ju engine %9ju%s convert %9ju\n", file.filename().c_str(), source,
                    ok ? static_cast<std::uintmax_t>(fs::file_size(ours)) : source, ok ? "" : " (kept)", theirSize);
      }
    }
    allOurs += Seconds(oursTime);
    allTheirs += Seconds(theirsTime);
    std::printf("%-16s %12ju %12ju %8.3f %9.2f %9.2f %8.3f\n", mode.name, oursBytes, theirsBytes,
                theirsBytes ? static_cast<double>(oursBytes) / theirsBytes : 0.0, Seconds(oursTime),
                Seconds(theirsTime), Seconds(theirsTime) > 0 ? Seconds(oursTime) / Seconds(theirsTime) : 0.0);
  }
  std::printf("\nall modes: time ratio %.3f\n", allTheirs > 0 ? allOurs / allTheirs : 0.0);
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
