// The reference side unpacks each document with 7zz, recompresses each
// picture with convert at the engine's quality (keeping it only when it is
// smaller, as the engine does) and packs with 7zz at the engine's zip level.
#include "bench/documents/OfficeBench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/modules/documents/office/COfficeZipEngine.h"
#include "app/modules/documents/office/OfficeStrength.h"
#include "bench/documents/BenchRun.h"
#include "platform/base/TextCodec.h"

namespace {

namespace fs = std::filesystem;
constexpr int kDocuments = 20;
constexpr int kStrength = 50;

bool Exec(const std::string& program, std::vector<std::string> argv) { return bench::Run(program, std::move(argv)); }

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// One Word document with two photos and a screenshot-like picture.
bool MakeDocument(const fs::path& tree, const fs::path& out, int n) {
  Write(tree / "[Content_Types].xml",
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"jpeg\" "
        "ContentType=\"image/jpeg\"/><Default Extension=\"png\" ContentType=\"image/png\"/></Types>");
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
         Exec("/usr/bin/7zz", {"7zz", "a", "-tzip", "-mx=6", "-bso0", out.string(), (tree / "*").string()});
}

// The reference side for one document.
bool Reference(const fs::path& source, const fs::path& work, const fs::path& out, int quality, int level) {
  if (!Exec("/usr/bin/7zz", {"7zz", "x", "-y", "-bso0", "-o" + work.string(), source.string()})) return false;
  for (const auto& entry : fs::recursive_directory_iterator(work / "word/media")) {
    const fs::path p = entry.path();
    const fs::path temp = p.parent_path() / ("new_" + p.filename().string());
    if (!Exec("/usr/bin/env", {"env", "convert", p.string(), "-quality", std::to_string(quality), temp.string()}))
      return false;
    if (fs::file_size(temp) < fs::file_size(p))
      fs::rename(temp, p);
    else
      fs::remove(temp);
  }
  return Exec("/usr/bin/7zz", {"7zz", "a", "-tzip", "-mx=" + std::to_string(level), "-bso0", out.string(),
                               (work / "*").string()});
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

bool BenchOffice(const std::string& dir) {
  const fs::path root = fs::path(dir) / "office";
  // The engine's job folders and the image library's cache go below here.
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  std::vector<fs::path> sources;
  for (int i = 0; i < kDocuments; ++i) {
    sources.push_back(root / "in" / ("doc" + std::to_string(i) + ".docx"));
    if (!MakeDocument(root / "tree" / std::to_string(i), sources.back(), i)) {
      std::fprintf(stderr, "could not make %s\n", sources.back().c_str());
      return false;
    }
  }
  fs::create_directories(root / "ours");
  fs::create_directories(root / "ref");

  bool failed = false;
  tw::shell::COfficeZipEngine engine;
  engine.SetFailure([&](int code, const std::wstring& message, const std::wstring&) {
    std::fprintf(stderr, "engine failure %d %s\n", code, tw::WideToUtf8Lossy(message).c_str());
    failed = true;
  });
  engine.SetStrength(kStrength);
  for (const auto& s : sources) engine.AddJob(tw::Utf8ToWideLossy(s.string()), tw::Utf8ToWideLossy((root / "ours" / s.filename()).string()));
  auto start = std::chrono::steady_clock::now();
  engine.Run();
  const double ours = Seconds(start);
  if (failed) return false;

  const int quality = tw::shell::OfficePictureQuality(kStrength, false);
  const int level = tw::shell::OfficeZipLevel(kStrength);
  start = std::chrono::steady_clock::now();
  for (const auto& s : sources)
    if (!Reference(s, root / "refwork" / s.stem(), root / "ref" / s.filename(), quality, level)) {
      std::fprintf(stderr, "the reference side failed on %s\n", s.c_str());
      return false;
    }
  const double ref = Seconds(start);

  std::uintmax_t inSize = 0, ourSize = 0, refSize = 0;
  for (const auto& s : sources) {
    inSize += fs::file_size(s);
    ourSize += fs::file_size(root / "ours" / s.filename());
    refSize += fs::file_size(root / "ref" / s.filename());
  }
  std::printf("%-34s %10.1f %10.1f %7.3f\n", "office 20 docx strength 50 (s)", ours, ref, ours / ref);
  std::printf("%-34s %10ju %10ju %7.3f  (sources %ju)\n", "office 20 docx bytes", ourSize, refSize,
              static_cast<double>(ourSize) / static_cast<double>(refSize), inSize);
  return true;
}
