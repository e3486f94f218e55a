// The reference side does the engine's work with the usual tools: it unpacks
// each document with 7zz, recompresses each picture as the engine does
// (convert at the engine's JPEG quality with 4:2:0 sampling and no
// metadata; pngquant with the engine's palette size for PNG), keeps a
// picture only when it is not larger, and packs with 7zz at the engine's zip
// level. The sides alternate, three rounds each, and the best wall and CPU
// time of each step (unpack, pictures, pack) and of the whole is printed.
// Sets: the bench's made-up documents, and, where python3-skimage's sample
// photographs are installed, a photo-rich document and a deck of them. Last
// the PNG palette step alone against pngquant on the same pictures.
#include "bench/documents/OfficeBench.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/modules/documents/office/COfficeZipEngine.h"
#include "app/modules/documents/office/OfficePicture.h"
#include "app/modules/documents/office/OfficeStrength.h"
#include "bench/documents/BenchRun.h"
#include "platform/base/TextCodec.h"
#include "platform/image/CPictureEncoder.h"
#include "platform/image/ImageLibrary.h"

namespace {

namespace fs = std::filesystem;
constexpr int kDocuments = 20;
constexpr int kStrength = 50;
constexpr int kRounds = 3;
constexpr const char* kSamples = "/usr/lib/python3/dist-packages/skimage/data";

bool Exec(const std::string& program, std::vector<std::string> argv) { return bench::Run(program, std::move(argv)); }

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// CPU seconds of this process (every thread) or of its waited-for children.
double Cpu(int who) {
  rusage u{};
  ::getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall and CPU seconds of unpack, pictures, pack and the whole.
struct Steps {
  std::array<double, 4> wall{};
  std::array<double, 4> cpu{};
};

void KeepBest(Steps& best, const Steps& round, bool first) {
  for (int i = 0; i < 4; ++i) {
    best.wall[i] = first ? round.wall[i] : std::min(best.wall[i], round.wall[i]);
    best.cpu[i] = first ? round.cpu[i] : std::min(best.cpu[i], round.cpu[i]);
  }
}

// A package from a folder tree, as an Office program would store it.
bool Pack(const fs::path& tree, const fs::path& out) {
  return Exec("/usr/bin/7zz", {"7zz", "a", "-tzip", "-mx=6", "-bso0", out.string(), (tree / "*").string()});
}

void ContentTypes(const fs::path& tree) {
  Write(tree / "[Content_Types].xml",
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"jpeg\" "
        "ContentType=\"image/jpeg\"/><Default Extension=\"png\" ContentType=\"image/png\"/></Types>");
}

// One Word document with two made-up photos and a screenshot-like picture.
bool MakeDocument(const fs::path& tree, const fs::path& out, int n) {
  ContentTypes(tree);
  Write(tree / "word/document.xml", "<?xml version=\"1.0\"?><document><body>" + std::string(20000, 'x') + "</body></document>");
  const fs::path media = tree / "word/media";
  fs::create_directories(media);
  const std::string seed = std::to_string(n + 1);
  return Exec("/usr/bin/env", {"env", "convert", "-seed", seed, "-size", "1200x900", "plasma:", "-quality", "92",
                               (media / "image1.jpeg").string()}) &&
         Exec("/usr/bin/env", {"env", "convert", "-seed", seed, "-size", "800x600", "plasma:red-blue", "-quality", "95",
                               (media / "image2.jpeg").string()}) &&
         Exec("/usr/bin/env", {"env", "convert", "-size", "640x480", "gradient:white-navy", "-draw",
                               "rectangle 40,40 300,200", (media / "image3.png").string()}) &&
         Pack(tree, out);
}

// Real photographs: as JPEGs in a Word document, as PNGs in a slide deck.
bool MakePhotoDocuments(const fs::path& root, std::vector<fs::path>& documents) {
  const char* photos[] = {"astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png", "rocket.jpg",
                          "hubble_deep_field.jpg", "logo.png", "retina.jpg"};
  const fs::path word = root / "photo-tree/word", deck = root / "deck-tree/ppt";
  ContentTypes(root / "photo-tree");
  ContentTypes(root / "deck-tree");
  Write(word / "document.xml", "<?xml version=\"1.0\"?><document><body>" + std::string(5000, 'p') + "</body></document>");
  Write(deck / "presentation.xml", "<?xml version=\"1.0\"?><presentation/>");
  fs::create_directories(word / "media");
  fs::create_directories(deck / "media");
  int n = 0;
  for (const char* photo : photos) {
    const fs::path source = fs::path(kSamples) / photo;
    if (!fs::exists(source)) continue;
    ++n;
    const std::string name = "image" + std::to_string(n);
    if (!Exec("/usr/bin/env", {"env", "convert", source.string(), "-quality", "92",
                               (word / "media" / (name + ".jpeg")).string()}) ||
        !Exec("/usr/bin/env", {"env", "convert", source.string(), (deck / "media" / (name + ".png")).string()}))
      return false;
  }
  if (n == 0) return true;
  documents = {root / "in-photos" / "photos.docx", root / "in-photos" / "deck.pptx"};
  fs::create_directories(root / "in-photos");
  return Pack(root / "photo-tree", documents[0]) && Pack(root / "deck-tree", documents[1]);
}

// The reference side for one document, its steps added to `steps`.
bool Reference(const fs::path& source, const fs::path& work, const fs::path& out, Steps& steps) {
  const int jpegQuality = tw::modules::documents::OfficePictureQuality(kStrength, false);
  const int colors = tw::image::CPictureEncoder::PaletteColorsForQuality(
      tw::modules::documents::OfficePictureQuality(kStrength, true), 256);
  const int level = tw::modules::documents::OfficeZipLevel(kStrength);
  fs::remove_all(work);
  fs::remove(out);
  const double t0 = Now(), c0 = Cpu(RUSAGE_CHILDREN);
  if (!Exec("/usr/bin/7zz", {"7zz", "x", "-y", "-bso0", "-o" + work.string(), source.string()})) return false;
  const double t1 = Now(), c1 = Cpu(RUSAGE_CHILDREN);
  for (const auto& entry : fs::recursive_directory_iterator(work)) {
    const fs::path p = entry.path();
    if (p.parent_path().filename() != "media" || !entry.is_regular_file()) continue;
    const fs::path temp = p.parent_path() / ("new_" + p.filename().string());
    const bool png = p.extension() == ".png";
    const bool ok = png ? Exec("/usr/bin/pngquant", {"pngquant", "--strip", "--force", "--output", temp.string(),
                                                      std::to_string(colors), p.string()})
                        : Exec("/usr/bin/env", {"env", "convert", p.string(), "-auto-orient", "-strip", "-sampling-factor",
                                                "2x2,1x1,1x1", "-quality", std::to_string(jpegQuality), temp.string()});
    if (ok && fs::file_size(temp) <= fs::file_size(p))
      fs::rename(temp, p);
    else
      fs::remove(temp);
  }
  const double t2 = Now(), c2 = Cpu(RUSAGE_CHILDREN);
  if (!Exec("/usr/bin/7zz", {"7zz", "a", "-tzip", "-mx=" + std::to_string(level), "-bso0", out.string(),
                             (work / "*").string()}))
    return false;
  const double t3 = Now(), c3 = Cpu(RUSAGE_CHILDREN);
  const std::array<double, 4> wall{t1 - t0, t2 - t1, t3 - t2, t3 - t0}, cpu{c1 - c0, c2 - c1, c3 - c2, c3 - c0};
  for (int i = 0; i < 4; ++i) {
    steps.wall[i] += wall[i];
    steps.cpu[i] += cpu[i];
  }
  return true;
}

// The engine over all documents, its steps read from its progress: 2 to 5
// is the unpacking, 10 to 90 the pictures, 90 to 100 the packing.
bool Ours(const std::vector<fs::path>& sources, const fs::path& outFolder, Steps& steps) {
  bool failed = false;
  tw::modules::documents::COfficeZipEngine engine;
  engine.SetFailure([&](int code, const std::wstring& message, const std::wstring&) {
    std::fprintf(stderr, "engine failure %d %s\n", code, tw::WideToUtf8Lossy(message).c_str());
    failed = true;
  });
  struct Mark {
    double wall, cpu;
  };
  Mark at2{}, at5{}, at10{}, at90{};
  engine.SetJobProgress([&](double percent, int, int, const std::wstring&) {
    const Mark now{Now(), Cpu(RUSAGE_SELF)};
    if (percent == 2) at2 = now;
    else if (percent == 5) at5 = now;
    else if (percent == 10) at10 = now;
    else if (percent == 90 && at90.wall < at10.wall) at90 = now;
    else if (percent == 100) {
      const double wall[3] = {at5.wall - at2.wall, at90.wall - at10.wall, now.wall - at90.wall};
      const double cpu[3] = {at5.cpu - at2.cpu, at90.cpu - at10.cpu, now.cpu - at90.cpu};
      for (int i = 0; i < 3; ++i) {
        steps.wall[i] += wall[i];
        steps.cpu[i] += cpu[i];
      }
    }
  });
  engine.SetStrength(kStrength);
  for (const auto& s : sources) {
    fs::remove(outFolder / s.filename());
    engine.AddJob(tw::Utf8ToWideLossy(s.string()), tw::Utf8ToWideLossy((outFolder / s.filename()).string()));
  }
  const double t0 = Now(), c0 = Cpu(RUSAGE_SELF);
  engine.Run();
  steps.wall[3] = Now() - t0;
  steps.cpu[3] = Cpu(RUSAGE_SELF) - c0;
  return !failed;
}

void PrintSteps(const char* set, const Steps& ours, const Steps& ref) {
  const char* names[] = {"unpack", "pictures", "pack", "total"};
  for (int i = 0; i < 4; ++i) {
    const std::string name = std::string("office ") + set + " " + names[i] + " (s)";
    std::printf("%-34s %10.2f %10.2f %7.3f   cpu %8.2f %8.2f %7.3f\n", name.c_str(), ours.wall[i], ref.wall[i],
                ref.wall[i] > 0 ? ours.wall[i] / ref.wall[i] : 0.0, ours.cpu[i], ref.cpu[i],
                ref.cpu[i] > 0 ? ours.cpu[i] / ref.cpu[i] : 0.0);
  }
}

bool CompareSet(const char* set, const std::vector<fs::path>& sources, const fs::path& root) {
  const fs::path ours = root / "ours" / set, ref = root / "ref" / set;
  fs::create_directories(ours);
  fs::create_directories(ref);
  Steps bestOurs, bestRef;
  for (int round = 0; round < kRounds; ++round) {
    Steps o, r;
    if (!Ours(sources, ours, o)) return false;
    for (const auto& s : sources)
      if (!Reference(s, root / "refwork" / s.stem(), ref / s.filename(), r)) {
        std::fprintf(stderr, "the reference side failed on %s\n", s.c_str());
        return false;
      }
    KeepBest(bestOurs, o, round == 0);
    KeepBest(bestRef, r, round == 0);
  }
  PrintSteps(set, bestOurs, bestRef);
  std::uintmax_t inSize = 0, ourSize = 0, refSize = 0;
  for (const auto& s : sources) {
    inSize += fs::file_size(s);
    ourSize += fs::file_size(ours / s.filename());
    refSize += fs::file_size(ref / s.filename());
  }
  const std::string name = std::string("office ") + set + " bytes";
  std::printf("%-34s %10ju %10ju %7.3f  (sources %ju)\n", name.c_str(), ourSize, refSize,
              static_cast<double>(ourSize) / static_cast<double>(refSize), inSize);
  return true;
}

// The PNG step alone: the image library's kind 1 at the engine's quality
// against pngquant with the same palette size, picture by picture.
void ComparePngStep(const std::vector<fs::path>& pngs, const fs::path& work) {
  if (pngs.empty()) return;
  const int quality = tw::modules::documents::OfficePictureQuality(kStrength, true);
  const int colors = tw::image::CPictureEncoder::PaletteColorsForQuality(quality, 256);
  double bestOurs = 1e300, bestRef = 1e300, cpuOurs = 1e300, cpuRef = 1e300;
  std::uintmax_t ourBytes = 0, refBytes = 0;
  for (int round = 0; round < kRounds; ++round) {
    double wall = 0, cpu = 0;
    ourBytes = 0;
    for (const auto& p : pngs) {
      tw::image::ImgZipParam param;
      param.Reset();
      param.quality = quality;
      std::unique_ptr<tw::image::IImgZip> zip(tw::image::CreateImgZip(tw::image::kImgZipPng));
      zip->SetParam(param);
      const fs::path out = work / "ours-step.png";
      const double t0 = Now(), c0 = Cpu(RUSAGE_SELF);
      if (zip->Compress(p.c_str(), out.c_str()) != 0) std::fprintf(stderr, "%s\n", zip->GetErrorText());
      wall += Now() - t0;
      cpu += Cpu(RUSAGE_SELF) - c0;
      ourBytes += fs::file_size(out);
    }
    bestOurs = std::min(bestOurs, wall);
    cpuOurs = std::min(cpuOurs, cpu);
    wall = cpu = 0;
    refBytes = 0;
    for (const auto& p : pngs) {
      const fs::path out = work / "ref-step.png";
      const double t0 = Now(), c0 = Cpu(RUSAGE_CHILDREN);
      Exec("/usr/bin/pngquant", {"pngquant", "--strip", "--force", "--output", out.string(), std::to_string(colors),
                                 p.string()});
      wall += Now() - t0;
      cpu += Cpu(RUSAGE_CHILDREN) - c0;
      refBytes += fs::file_size(out);
    }
    bestRef = std::min(bestRef, wall);
    cpuRef = std::min(cpuRef, cpu);
  }
  std::printf("%-34s %10.2f %10.2f %7.3f   cpu %8.2f %8.2f %7.3f\n", "png step vs pngquant (s)", bestOurs, bestRef,
              bestOurs / bestRef, cpuOurs, cpuRef, cpuOurs / cpuRef);
  std::printf("%-34s %10ju %10ju %7.3f\n", "png step bytes", ourBytes, refBytes,
              static_cast<double>(ourBytes) / static_cast<double>(refBytes));
}

}  // namespace

bool BenchOffice(const std::string& dir) {
  const fs::path root = fs::path(dir) / "office";
  // The engine's job folders and the image library's cache go below here.
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  if (!tw::modules::documents::EnsureImageLibrary()) return false;
  std::vector<fs::path> sources;
  std::vector<fs::path> pngs;
  for (int i = 0; i < kDocuments; ++i) {
    sources.push_back(root / "in" / ("doc" + std::to_string(i) + ".docx"));
    if (!MakeDocument(root / "tree" / std::to_string(i), sources.back(), i)) {
      std::fprintf(stderr, "could not make %s\n", sources.back().c_str());
      return false;
    }
  }
  pngs.push_back(root / "tree" / "0" / "word/media/image3.png");
  std::printf("%-34s %10s %10s %7s\n", "office step", "ours", "ref", "ratio");
  if (!CompareSet("20 docx", sources, root)) return false;

  std::vector<fs::path> photos;
  if (!MakePhotoDocuments(root, photos)) return false;
  if (photos.empty()) {
    std::printf("(no sample photographs: install python3-skimage for the photo sets)\n");
  } else {
    if (!CompareSet("photos", {photos[0]}, root) || !CompareSet("deck", {photos[1]}, root)) return false;
    for (const auto& entry : fs::directory_iterator(root / "deck-tree/ppt/media")) pngs.push_back(entry.path());
  }
  std::sort(pngs.begin(), pngs.end());
  ComparePngStep(pngs, root);
  return true;
}
