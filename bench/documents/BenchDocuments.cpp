// Compares the Ghostscript runner and the PDF page's mission with the gs
// program, and the GIF optimiser entry with the gifsicle program, on the
// same inputs and the same arguments. Inputs are made at start in a
// temporary folder. Prints the median time of each side and their ratio
// (ours / reference; 1.00 means no overhead), and for the missions the
// ratio of the output sizes. Then the Office package engine against 7zz and
// convert and pngquant (OfficeBench.cpp); "bench_documents office" runs that
// part alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/modules/documents/CGhostscriptRunner.h"
#include "app/modules/documents/GhostscriptArgs.h"
#include "app/modules/documents/pdf/CPDFCompressMission.h"
#include "app/modules/documents/pdf/PdfPreset.h"
#include "app/modules/documents/settings/CPDFOutParam.h"
#include "bench/documents/BenchRun.h"
#include "bench/documents/OfficeBench.h"
#include "platform/base/TextCodec.h"
#include "platform/gifopt/GifsicleMain.h"

using namespace tw::modules::documents;

namespace {

// Each side runs at least this often, and short cases more, up to the cap,
// so that a median of quick runs is not noise.
constexpr int kMinRounds = 5;
constexpr int kMaxRounds = 41;
constexpr double kBudgetMs = 3000;

using bench::Run;

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

double TimeMs(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  if (!work()) {
    std::fprintf(stderr, "a run failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Rounds alternate between the two sides so that drift in machine load hits both.
void Compare(const char* name, const std::function<bool()>& ours, const std::function<bool()>& reference) {
  std::vector<double> a, b;
  a.push_back(TimeMs(ours));
  b.push_back(TimeMs(reference));
  const int rounds = std::clamp(static_cast<int>(kBudgetMs / std::max(1.0, b[0])), kMinRounds, kMaxRounds);
  for (int i = 1; i < rounds; ++i) {
    a.push_back(TimeMs(ours));
    b.push_back(TimeMs(reference));
  }
  const double ma = Median(a), mb = Median(b);
  std::printf("%-34s %10.1f %10.1f %7.3f\n", name, ma, mb, ma / mb);
}

struct Pdf {
  const char* name;
  std::string postscript;
  std::vector<std::string> extra;
};

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/twbench.XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  if (argc > 1 && std::string(argv[1]) == "office") {
    const bool ok = BenchOffice(dir);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ok ? 0 : 1;
  }

  const std::vector<Pdf> pdfs = {
      {"text", "/Helvetica findfont 24 scalefont setfont\n"
               "1 1 30 { 72 700 moveto (Page ) show 3 string cvs show showpage } for\n", {}},
      {"noise", "/W 1000 def /H 1000 def /row W 3 mul string def\n"
                "1 1 6 { pop gsave 36 36 translate 540 540 scale\n"
                "  W H 8 [W 0 0 H neg 0 H] { 0 1 W 3 mul 1 sub { row exch rand -12 bitshift 255 and put } for row }\n"
                "  false 3 colorimage grestore showpage } for\n",
       {"-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode"}},
      {"huge", "/W 6000 def /H 6000 def /row W 3 mul string def\n"
               "0 1 W 3 mul 1 sub { row exch dup 7 mul 255 and put } for\n"
               "1 1 2 { pop gsave 36 36 translate 540 540 scale\n"
               "  W H 8 [W 0 0 H neg 0 H] { row } false 3 colorimage grestore showpage } for\n",
       {"-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode", "-dDownsampleColorImages=false"}},
  };
  std::printf("%-34s %10s %10s %7s\n", "case", "ours ms", "ref ms", "ratio");
  for (const auto& pdf : pdfs) {
    const std::string ps = dir + "/" + pdf.name + ".ps", in = dir + "/" + pdf.name + ".pdf";
    Write(ps, pdf.postscript);
    std::vector<std::string> make{"gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite"};
    make.insert(make.end(), pdf.extra.begin(), pdf.extra.end());
    make.insert(make.end(), {"-sOutputFile=" + in, ps});
    if (!Run("/usr/bin/gs", make)) return 1;
    for (auto [preset, dpi] : {std::pair{1, 40}, std::pair{0, 150}}) {
      const std::string ours = dir + "/ours.pdf", ref = dir + "/ref.pdf";
      std::vector<std::string> refArgs;
      for (const auto& a : BuildGhostscriptArgs(tw::Utf8ToWideLossy(in), tw::Utf8ToWideLossy(ref), preset, dpi))
        refArgs.push_back(CGhostscriptRunner::ToUtf8(a));
      refArgs[0] = "gs";  // with standard input empty, the program ends after the file as the runner does
      const std::string name = std::string("pdf ") + pdf.name + " preset " + std::to_string(preset) + " dpi " +
                               std::to_string(dpi);
      Compare(
          name.c_str(),
          [&] {
            CGhostscriptRunner runner;
            bool ok = false;
            runner.SetResultCallback([&](int code, const std::wstring&, const std::wstring&) { ok = code == 0; });
            runner.Run(tw::Utf8ToWideLossy(in), tw::Utf8ToWideLossy(ours), preset, dpi);
            return ok;
          },
          [&] { return Run("/usr/bin/gs", refArgs); });
    }
    // The whole mission at each quick level: output folder, free name,
    // rewrite and the no-gain rule, against gs with the level's arguments.
    tw::modules::documents::CPDFOutParam settings(tw::Utf8ToWideLossy(dir + "/pdf.ini"));
    settings.outputType = 1;
    settings.outputdir = tw::Utf8ToWideLossy(dir + "/missions/");
    for (int level = 0; level < 3; ++level) {
      settings.model = 0;
      settings.level = level;
      const tw::modules::documents::PdfPreset p = tw::modules::documents::PdfPresetOf(0, level, settings.ratio);
      const std::string ref = dir + "/ref.pdf";
      std::vector<std::string> refArgs;
      for (const auto& a : BuildGhostscriptArgs(tw::Utf8ToWideLossy(in), tw::Utf8ToWideLossy(ref), p.preset, p.resolution))
        refArgs.push_back(CGhostscriptRunner::ToUtf8(a));
      refArgs[0] = "gs";
      std::uintmax_t oursSize = 0;
      const std::string name = std::string("mission ") + pdf.name + " level " + std::to_string(level);
      Compare(
          name.c_str(),
          [&] {
            auto item = std::make_shared<tw::ui::CPOfficeItem>(tw::Utf8ToWideLossy(in), tw::ui::OfficeItemKind::Pdf);
            tw::modules::documents::CPDFCompressMission mission(item, settings);
            mission.Run();
            std::lock_guard lock(item->mutex);
            std::error_code e;
            oursSize = std::filesystem::file_size(tw::WideToUtf8Lossy(item->outputPath), e);
            std::filesystem::remove(tw::WideToUtf8Lossy(item->outputPath), e);
            return item->status.load() == 2;
          },
          [&] { return Run("/usr/bin/gs", refArgs); });
      std::error_code e;
      const auto refSize = std::filesystem::file_size(ref, e);
      std::printf("%-34s %10ju %10ju %7.3f  (bytes)\n", name.c_str(), oursSize, refSize,
                  refSize ? static_cast<double>(oursSize) / static_cast<double>(refSize) : 0.0);
    }
  }

  const std::string small = dir + "/small.gif", four = dir + "/four.gif", large = dir + "/large.gif";
  if (!Run("/usr/bin/convert", {"convert", "-size", "320x240", "xc:", "xc:", "xc:", "xc:", "+noise", "Random", "-delay",
                                "5", "-loop", "0", small}) ||
      !Run("/usr/bin/convert", {"convert", "-size", "640x480", "xc:", "xc:", "xc:", "xc:", "+noise", "Random", "-delay",
                                "5", "-loop", "0", four}))
    return 1;
  std::vector<std::string> merge{"gifsicle", "--merge"};
  for (int i = 0; i < 10; ++i) merge.push_back(four);
  merge.insert(merge.end(), {"-o", large});
  if (!Run("/usr/bin/gifsicle", merge)) return 1;

  struct Gif {
    const char* name;
    std::vector<std::string> args;  // without "-o" and the output
  } gifs[] = {
      {"gif small -U resize colors", {"gifsicle", "-U", "--resize", "160x120", small, "--colors=32", "-O3"}},
      {"gif large resize colors", {"gifsicle", "--resize", "320x240", large, "--colors=64", "-O3"}},
      {"gif large keep colours", {"gifsicle", "--resize", "640x480", large, "-O3"}},
  };
  for (const auto& gif : gifs) {
    auto ours = gif.args, ref = gif.args;
    ours.insert(ours.end(), {"-o", dir + "/ours.gif"});
    ref.insert(ref.end(), {"-o", dir + "/ref.gif"});
    Compare(
        gif.name, [&] { return tw::GifsicleMain(nullptr, nullptr, ours) == tw::kGifOk; },
        [&] { return Run(tw::kGifsicleProgram, ref); });
  }

  const bool office = BenchOffice(dir);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return office ? 0 : 1;
}
