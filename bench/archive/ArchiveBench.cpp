// Compares the 7-Zip front with the 7zz program on one folder, in one run:
// compress to 7z (LZMA2, level 5) and to zip (deflate, level 5) with the same
// thread count, then extract each archive. Prints time ratios (ours / 7zz)
// and size ratios; then the same through the archive engine front the jobs
// use (FileBit7zHandle), to show the job-level cost; last the jobs
// themselves, compress-here and extract-here (FileCompressAction and
// FileUnCompressAction with no windows), against 7zz with the same format,
// level and the library's own thread choice on both sides; and an
// extract-here over its own result answered "skip all", against the first.
// Usage: archive_bench <folder> [threads] [rounds]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/archive/FileBit7zHandle.h"
#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/FileUnCompressAction.h"
#include "platform/base/TextCodec.h"
#include "platform/process/ProcessSpawn.h"
#include "platform/sevenzip/ArchiveCompressor.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"

namespace {

namespace fs = std::filesystem;
using tw::sevenzip::ArchiveCompressor;
using tw::sevenzip::ArchiveReader;
using tw::sevenzip::InFormat;
namespace Formats = tw::sevenzip::Formats;

// The reference tool by absolute path, its output to /dev/null.
constexpr const char* k7zz = "/usr/bin/7zz";

bool RunTool(const std::vector<std::string>& args) {
  tw::SpawnOptions options;
  options.program = k7zz;
  options.argv = args;
  options.out = tw::kNullStream;
  pid_t pid = 0;
  if (tw::SpawnProcess(options, pid) != 0) return false;
  int exitCode = 0;
  return tw::WaitProcess(pid, exitCode) && exitCode == 0;
}

// Best time of several rounds; prepare runs before each round, untimed.
double Time(int rounds, const std::function<void()>& prepare, const std::function<bool()>& work) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    if (!work()) {
      std::fprintf(stderr, "a step failed\n");
      std::exit(1);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds < best) best = seconds;
  }
  return best;
}

// The archive engine front: level 5, solid 7z, all item decisions "output".
double HandleCompress(const char* type, const std::string& folder, const std::string& archive, int rounds) {
  return Time(rounds, [&] { fs::remove_all(archive); }, [&] {
    FileBit7zHandle handle;
    bool failed = false;
    handle.SetErrorCallback([&](int, const std::wstring&, std::wstring) { failed = true; });
    handle.level = 5;
    handle.solid = std::string(type) == "7z";
    handle.Compress({tw::Utf8ToWideLossy(folder)}, tw::Utf8ToWideLossy(archive),
                    std::string(type) == "7z" ? Format7z : FormatZip);
    return !failed;
  });
}

double HandleExtract(const std::string& archive, const std::string& out, int rounds) {
  return Time(rounds, [&] { fs::remove_all(out); }, [&] {
    FileBit7zHandle handle;
    bool failed = false;
    handle.SetErrorCallback([&](int, const std::wstring&, std::wstring) { failed = true; });
    handle.SetItemCallback([](ExtractItemData) { return static_cast<int>(OutputGroup); });
    handle.ExtractItems(tw::Utf8ToWideLossy(archive), tw::Utf8ToWideLossy(out), tw::Utf8ToWideLossy(out + "-temp"));
    return !failed;
  });
}

void Compare(const char* label, const InFormat& format, const char* type, const std::string& folder,
             const std::string& work, unsigned threads, int rounds) {
  const std::string ours = work + "/ours." + type;
  const std::string theirs = work + "/7zz." + type;
  auto clean = [&](const std::string& path) { return [path] { fs::remove_all(path); }; };
  const double oursCompress = Time(rounds, clean(ours), [&] {
    try {
      ArchiveCompressor compressor(format);
      compressor.Options().level = 5;
      compressor.Options().threads = threads;
      compressor.Options().solid = format == Formats::SevenZip;  // 7zz writes solid 7z by default
      compressor.Compress({tw::Utf8ToWideLossy(folder)}, tw::Utf8ToWideLossy(ours));
      return true;
    } catch (const tw::sevenzip::ArchiveError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return false;
    }
  });
  const double theirCompress = Time(rounds, clean(theirs), [&] {
    return RunTool({"7zz", "a", std::string("-t") + type, "-mx=5", "-mmt=" + std::to_string(threads), theirs, folder});
  });
  const std::string oursOut = work + "/ours-out", theirOut = work + "/7zz-out";
  const double oursExtract = Time(rounds, clean(oursOut), [&] {
    try {
      ArchiveReader(tw::Utf8ToWideLossy(ours), format).Extract(tw::Utf8ToWideLossy(oursOut));
      return true;
    } catch (const tw::sevenzip::ArchiveError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return false;
    }
  });
  const double theirExtract = Time(rounds, clean(theirOut), [&] {
    return RunTool({"7zz", "x", "-y", "-mmt=" + std::to_string(threads), "-o" + theirOut, theirs});
  });
  const double oursSize = static_cast<double>(fs::file_size(ours));
  const double theirSize = static_cast<double>(fs::file_size(theirs));
  std::printf("%-4s compress %.3fs vs %.3fs  time ratio %.3f  size ratio %.4f (%.0f vs %.0f bytes)\n", label,
              oursCompress, theirCompress, oursCompress / theirCompress, oursSize / theirSize, oursSize, theirSize);
  std::printf("%-4s extract  %.3fs vs %.3fs  time ratio %.3f\n", label, oursExtract, theirExtract,
              oursExtract / theirExtract);
  // The handle uses the library's own thread choice, as the jobs do.
  const std::string handled = work + "/handle." + type;
  const double handleCompress = HandleCompress(type, folder, handled, rounds);
  const double handleExtract = HandleExtract(handled, work + "/handle-out", rounds);
  std::printf("%-4s handle   compress ratio %.3f  extract ratio %.3f  size ratio %.4f\n", label,
              handleCompress / theirCompress, handleExtract / theirExtract,
              static_cast<double>(fs::file_size(handled)) / theirSize);
}

// The jobs' windows, absent: nothing is asked and nothing is shown.
class NoWindows : public ArchiveJobUi {
 public:
  void PostToMain(tw::UINT, tw::WPARAM, tw::LPARAM) override {}
  std::wstring AskPassword(const ArchivePasswordRequest&) override { return L""; }
  NameConflictChoice AskNameConflict(const std::wstring&, const std::wstring&) override {
    return NameConflictChoice::Cancel;
  }
  void SelectInFileManager(const std::wstring&) override {}
  void OpenFolder(const std::wstring&) override {}
  bool ShowsFinishView() const override { return true; }
};

// Answers every question with "skip all".
class SkipAllWindows : public NoWindows {
 public:
  NameConflictChoice AskNameConflict(const std::wstring&, const std::wstring&) override {
    return NameConflictChoice::SkipAll;
  }
};

bool Succeeded(JobProgress& progress, bool hadError) {
  for (const auto& error : progress.Errors()) {
    std::fprintf(stderr, "%s: %s\n", tw::WideToUtf8Lossy(error.path).c_str(), tw::WideToUtf8Lossy(error.text).c_str());
  }
  return !hadError;
}

// Compress-here writes "<title>.zip" beside its source at level 1 (deflate,
// not solid), so it works on a copy of the folder; extract-here unpacks
// beside the archive.
void CompareJobs(const std::string& folder, const std::string& work, int rounds) {
  const std::string title = fs::path(folder).filename().string();
  const std::string copy = work + "/jobs-src/" + title;
  fs::create_directories(work + "/jobs-src");
  fs::create_directories(work + "/jobs");
  fs::copy(folder, copy, fs::copy_options::recursive);
  const std::string made = work + "/jobs-src/" + title + ".zip";
  const std::string ours = work + "/jobs/" + title + ".zip";
  const std::string theirs = work + "/7zz-jobs.zip";
  const double oursCompress = Time(rounds, [&] { fs::remove_all(made); }, [&] {
    FileCompressAction job(std::make_shared<NoWindows>());
    FileCompressParam record;
    record.mode = 5;
    job.Start({tw::Utf8ToWideLossy(copy)}, record);
    job.Wait();
    return Succeeded(job.Progress(), job.HadError()) && fs::exists(made);
  });
  fs::rename(made, ours);
  const double theirCompress = Time(rounds, [&] { fs::remove_all(theirs); }, [&] {
    return RunTool({"7zz", "a", "-tzip", "-mx=1", theirs, copy});
  });
  const std::string oursOut = work + "/jobs/" + title, theirOut = work + "/7zz-jobs-out";
  const double oursExtract = Time(rounds, [&] { fs::remove_all(oursOut); }, [&] {
    FileUnCompressAction job(std::make_shared<NoWindows>());
    FileUnCompressParam record;
    record.mode = 2;
    job.Start({tw::Utf8ToWideLossy(ours)}, record);
    job.Wait();
    return Succeeded(job.Progress(), job.HadError()) && fs::is_directory(oursOut);
  });
  const double theirExtract = Time(rounds, [&] { fs::remove_all(theirOut); }, [&] {
    return RunTool({"7zz", "x", "-y", "-o" + theirOut, theirs});
  });
  const double oursSize = static_cast<double>(fs::file_size(ours));
  const double theirSize = static_cast<double>(fs::file_size(theirs));
  std::printf("jobs compress-here %.3fs vs %.3fs  time ratio %.3f  size ratio %.4f (%.0f vs %.0f bytes)\n",
              oursCompress, theirCompress, oursCompress / theirCompress, oursSize / theirSize, oursSize, theirSize);
  std::printf("jobs extract-here  %.3fs vs %.3fs  time ratio %.3f\n", oursExtract, theirExtract,
              oursExtract / theirExtract);
}

// A solid 7z whose files sit at its top, extracted beside itself, then again
// over that result: after the first "skip all" every later conflict is
// decided in the one extraction pass, so the second run is no slower than
// the first (deciding them one by one decodes the solid block again each time).
void CompareSkipAll(const std::string& work, int rounds) {
  const std::string flat = work + "/flat", out = work + "/skipall";
  const std::string archive = out + "/top.7z";
  fs::create_directories(flat);
  fs::create_directories(out);
  // 1,500 files of 30 KB of text each.
  std::vector<std::string> args = {"7zz", "a", "-ms=on", "-mx=5", archive};
  std::string text;
  for (int i = 0; text.size() < 30000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + " of the bench\n";
  for (int i = 0; i < 1500; ++i) {
    const std::string name = flat + "/f" + std::to_string(i) + ".txt";
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (!f) std::exit(1);
    std::fprintf(f, "%d\n%s", i, text.c_str());
    std::fclose(f);
    args.push_back(name);
  }
  if (!RunTool(args)) std::exit(1);
  const auto extract = [&](std::shared_ptr<ArchiveJobUi> ui) {
    FileUnCompressAction job(std::move(ui));
    FileUnCompressParam record;
    record.mode = 2;
    job.Start({tw::Utf8ToWideLossy(archive)}, record);
    job.Wait();
    return Succeeded(job.Progress(), job.HadError());
  };
  const auto clear = [&] {
    for (const auto& entry : fs::directory_iterator(out))
      if (entry.path() != archive) fs::remove_all(entry.path());
  };
  const double fresh = Time(rounds, clear, [&] { return extract(std::make_shared<NoWindows>()); });
  const double skipped = Time(rounds, [] {}, [&] { return extract(std::make_shared<SkipAllWindows>()); });
  std::printf("jobs extract-here over itself, skip all %.3fs vs fresh %.3fs  time ratio %.3f\n", skipped, fresh,
              skipped / fresh);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [threads] [rounds]\n", argv[0]);
    return 2;
  }
  const std::string folder = fs::absolute(argv[1]).string();
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::stoul(argv[2])) : std::thread::hardware_concurrency();
  const int rounds = argc > 3 ? std::stoi(argv[3]) : 3;
  std::string work = (fs::temp_directory_path() / "tw-archive-bench-XXXXXX").string();
  if (!mkdtemp(work.data())) return 1;
  std::printf("folder %s, %u threads, best of %d rounds\n", folder.c_str(), threads, rounds);
  if (!std::getenv("TW_BENCH_JOBS_ONLY")) {
    Compare("7z", Formats::SevenZip, "7z", folder, work, threads, rounds);
    Compare("zip", Formats::Zip, "zip", folder, work, threads, rounds);
  }
  // The jobs keep their temporary folders below the data folder: a private one here.
  setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
  CompareJobs(folder, work, rounds);
  CompareSkipAll(work, rounds);
  fs::remove_all(work);
  return 0;
}
