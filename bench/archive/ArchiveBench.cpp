// Compares the 7-Zip front with the 7zz program, in one run, on two trees:
// a copy of the given folder as the front stores it (see CopyAsStored) and a
// tree of 100,000 small files that the bench makes (and deletes). For each:
// compress to 7z (LZMA2, level 5) and to zip (deflate, level 5) with the same
// thread count, then extract each archive; the two sides' rounds alternate.
// Prints time ratios (ours / 7zz) and size ratios; then the same through the
// archive engine front the jobs use (FileBit7zHandle), to show the job-level
// cost; last the jobs themselves, compress-here and extract-here
// (FileCompressAction and FileUnCompressAction with no windows), against 7zz
// with the same format, level and the library's own thread choice on both
// sides; an extract-here over its own result answered "skip all", against
// the first; and a bzip2 stream of one file under an archive's name and
// under a plain one, against 7zz. Where strace is installed, each extraction
// is run once more under it, on both sides, and the system calls per item
// are printed.
// Usage: archive_bench <folder> [threads] [rounds]
//        archive_bench --bzip2 [rounds]   (the bzip2 stream pair alone)
// (archive_bench --extract <7z|zip> <archive> <output folder> and
// archive_bench --extract-here <archive> are one extraction each, the steps
// that run under strace.)
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/archive/FileBit7zHandle.h"
#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/FileUnCompressAction.h"
#include "platform/base/TextCodec.h"
#include "platform/process/ProcessSpawn.h"
#include "platform/sevenzip/ArchiveCompressor.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"

using namespace tw::archive;

namespace {

namespace fs = std::filesystem;
using tw::sevenzip::ArchiveCompressor;
using tw::sevenzip::ArchiveReader;
using tw::sevenzip::InFormat;
namespace Formats = tw::sevenzip::Formats;

// The reference tool and the tracer by absolute path, their output to /dev/null.
constexpr const char* k7zz = "/usr/bin/7zz";
constexpr const char* kStrace = "/usr/bin/strace";

bool Run(const char* program, const std::vector<std::string>& args) {
  tw::SpawnOptions options;
  options.program = program;
  options.argv = args;
  options.out = tw::kNullStream;
  pid_t pid = 0;
  if (tw::SpawnProcess(options, pid) != 0) return false;
  int exitCode = 0;
  return tw::WaitProcess(pid, exitCode) && exitCode == 0;
}

bool RunTool(const std::vector<std::string>& args) { return Run(k7zz, args); }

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

// The best times of two sides whose rounds alternate (A B A B ...), so that a
// change in the machine's load falls on both.
std::pair<double, double> TimePair(int rounds, const std::function<void()>& prepareA,
                                   const std::function<bool()>& workA, const std::function<void()>& prepareB,
                                   const std::function<bool()>& workB) {
  double a = 1e300, b = 1e300;
  for (int i = 0; i < rounds; ++i) {
    a = std::min(a, Time(1, prepareA, workA));
    b = std::min(b, Time(1, prepareB, workB));
  }
  return {a, b};
}

// A folder to compare on and its number of entries, itself included: each
// is one archive item.
struct Tree {
  std::string path;
  std::size_t items = 0;
};

// The given folder as the front stores it: links to files as their files,
// links to folders left out. 7zz follows links to folders, so on the folder
// itself the two sides would pack different sets of files (a system folder
// gains such links as packages are installed).
void CopyAsStored(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    std::error_code e;
    if (entry.is_directory(e)) {
      if (!entry.is_symlink()) CopyAsStored(entry.path(), target);
    } else if (entry.is_regular_file(e)) {
      fs::copy_file(entry.path(), target, e);  // through a link to the file
    }
    if (e) std::fprintf(stderr, "not copied: %s (%s)\n", entry.path().c_str(), e.message().c_str());
  }
}

Tree MeasureTree(const std::string& path) {
  Tree tree{path, 1};
  for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator(); ++it) ++tree.items;
  return tree;
}

// 100 folders of 1,000 text files each, 20 to 2,000 bytes of words: the
// per-item cost of extraction outweighs the codec's here.
Tree MakeSmallFileTree(const std::string& path) {
  static const char* const kWords[] = {"static", "const", "int", "return", "struct", "void", "char", "unsigned",
                                       "if", "else", "for", "while", "size_t", "define", "include", "namespace"};
  std::mt19937 random(44);
  std::string text;
  for (int top = 0; top < 10; ++top) {
    for (int sub = 0; sub < 10; ++sub) {
      const fs::path folder = fs::path(path) / ("d" + std::to_string(top)) / ("s" + std::to_string(sub));
      fs::create_directories(folder);
      for (int n = 0; n < 1000; ++n) {
        const std::size_t size = 20 + random() % 1981;
        text.clear();
        while (text.size() < size) text += std::string(kWords[random() % 16]) + (random() % 8 ? " " : "\n");
        text.resize(size);
        std::ofstream(folder / ("f" + std::to_string(n) + ".txt"), std::ios::binary) << text;
      }
    }
  }
  return MeasureTree(path);
}

// The calls strace -c counted for the whole command, or -1.
long CountSyscalls(const std::vector<std::string>& command, const std::string& work) {
  if (access(kStrace, X_OK) != 0) return -1;
  const std::string report = work + "/strace.txt";
  std::vector<std::string> args = {"strace", "-f", "-c", "-o", report, "--"};
  args.insert(args.end(), command.begin(), command.end());
  if (!Run(kStrace, args)) return -1;
  // The last line: "100.00 <seconds> <usecs/call> <calls> [<errors>] total".
  std::ifstream in(report);
  std::string line, last;
  while (std::getline(in, line))
    if (line.find("total") != std::string::npos) last = line;
  fs::remove(report);
  std::istringstream fields(last);
  std::string percent, seconds, perCall;
  long calls = -1;
  fields >> percent >> seconds >> perCall >> calls;
  return fields ? calls : -1;
}

// The tool's argument vector with its argv[0] replaced by its path.
std::vector<std::string> WithProgram(const char* program, std::vector<std::string> args) {
  args.front() = program;
  return args;
}

void PrintSyscalls(const char* label, const Tree& tree, long ours, long theirs) {
  if (ours < 0 || theirs < 0) return;
  const double items = static_cast<double>(tree.items);
  std::printf("%-4s extract  syscalls/item %.1f vs %.1f\n", label, static_cast<double>(ours) / items,
              static_cast<double>(theirs) / items);
}

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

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

bool ExtractWithReader(const std::string& archive, const InFormat& format, const std::string& out) {
  try {
    ArchiveReader(tw::Utf8ToWideLossy(archive), format).Extract(tw::Utf8ToWideLossy(out));
    return true;
  } catch (const tw::sevenzip::ArchiveError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
}

void Compare(const char* label, const InFormat& format, const char* type, const Tree& tree, const std::string& work,
             unsigned threads, int rounds) {
  const std::string& folder = tree.path;
  const std::string ours = work + "/ours." + type;
  const std::string theirs = work + "/7zz." + type;
  auto clean = [&](const std::string& path) { return [path] { fs::remove_all(path); }; };
  const auto [oursCompress, theirCompress] = TimePair(rounds, clean(ours), [&] {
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
  }, clean(theirs), [&] {
    return RunTool({"7zz", "a", std::string("-t") + type, "-mx=5", "-mmt=" + std::to_string(threads), theirs, folder});
  });
  const std::string oursOut = work + "/ours-out", theirOut = work + "/7zz-out";
  const std::vector<std::string> theirExtractArgs = {"7zz", "x", "-y", "-mmt=" + std::to_string(threads),
                                                     "-o" + theirOut, theirs};
  const auto [oursExtract, theirExtract] =
      TimePair(rounds, clean(oursOut), [&] { return ExtractWithReader(ours, format, oursOut); }, clean(theirOut),
               [&] { return RunTool(theirExtractArgs); });
  const double oursSize = static_cast<double>(fs::file_size(ours));
  const double theirSize = static_cast<double>(fs::file_size(theirs));
  std::printf("%-4s compress %.3fs vs %.3fs  time ratio %.3f  size ratio %.4f (%.0f vs %.0f bytes)\n", label,
              oursCompress, theirCompress, oursCompress / theirCompress, oursSize / theirSize, oursSize, theirSize);
  std::printf("%-4s extract  %.3fs vs %.3fs  time ratio %.3f\n", label, oursExtract, theirExtract,
              oursExtract / theirExtract);
  fs::remove_all(oursOut);
  fs::remove_all(theirOut);
  const long oursCalls = CountSyscalls({SelfPath(), "--extract", type, ours, oursOut}, work);
  const long theirCalls = CountSyscalls(WithProgram(k7zz, theirExtractArgs), work);
  PrintSyscalls(label, tree, oursCalls, theirCalls);
  fs::remove_all(oursOut);
  fs::remove_all(theirOut);
  // The handle uses the library's own thread choice, as the jobs do.
  const std::string handled = work + "/handle." + type;
  const double handleCompress = HandleCompress(type, folder, handled, rounds);
  const double handleExtract = HandleExtract(handled, work + "/handle-out", rounds);
  std::printf("%-4s handle   compress ratio %.3f  extract ratio %.3f  size ratio %.4f\n", label,
              handleCompress / theirCompress, handleExtract / theirExtract,
              static_cast<double>(fs::file_size(handled)) / theirSize);
  for (const std::string& path : {ours, theirs, handled, work + "/handle-out", work + "/handle-out-temp"})
    fs::remove_all(path);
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

// Extract-here: unpacks beside the archive.
bool ExtractHere(const std::string& archive) {
  FileUnCompressAction job(std::make_shared<NoWindows>());
  FileUnCompressParam record;
  record.mode = 2;
  job.Start({tw::Utf8ToWideLossy(archive)}, record);
  job.Wait();
  return Succeeded(job.Progress(), job.HadError());
}

// Compress-here writes "<title>.zip" beside its source at level 1 (deflate,
// not solid), so it works on a copy of the folder; extract-here unpacks
// beside the archive.
void CompareJobs(const Tree& tree, const std::string& work, int rounds) {
  const std::string& folder = tree.path;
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
  const std::vector<std::string> theirExtractArgs = {"7zz", "x", "-y", "-o" + theirOut, theirs};
  const double oursExtract = Time(rounds, [&] { fs::remove_all(oursOut); }, [&] {
    return ExtractHere(ours) && fs::is_directory(oursOut);
  });
  const double theirExtract = Time(rounds, [&] { fs::remove_all(theirOut); }, [&] {
    return RunTool(theirExtractArgs);
  });
  const double oursSize = static_cast<double>(fs::file_size(ours));
  const double theirSize = static_cast<double>(fs::file_size(theirs));
  std::printf("jobs compress-here %.3fs vs %.3fs  time ratio %.3f  size ratio %.4f (%.0f vs %.0f bytes)\n",
              oursCompress, theirCompress, oursCompress / theirCompress, oursSize / theirSize, oursSize, theirSize);
  std::printf("jobs extract-here  %.3fs vs %.3fs  time ratio %.3f\n", oursExtract, theirExtract,
              oursExtract / theirExtract);
  fs::remove_all(oursOut);
  fs::remove_all(theirOut);
  const long oursCalls = CountSyscalls({SelfPath(), "--extract-here", ours}, work);
  const long theirCalls = CountSyscalls(WithProgram(k7zz, theirExtractArgs), work);
  if (oursCalls >= 0 && theirCalls >= 0)
    std::printf("jobs extract-here  syscalls/item %.1f vs %.1f\n",
                static_cast<double>(oursCalls) / static_cast<double>(tree.items),
                static_cast<double>(theirCalls) / static_cast<double>(tree.items));
  for (const std::string& path : {oursOut, theirOut, ours, theirs, work + "/jobs-src"}) fs::remove_all(path);
}

void CompareAll(const Tree& tree, const std::string& work, unsigned threads, int rounds) {
  std::printf("folder %s (%zu items), %u threads, best of %d rounds\n", tree.path.c_str(), tree.items, threads,
              rounds);
  if (!std::getenv("TW_BENCH_JOBS_ONLY")) {
    Compare("7z", Formats::SevenZip, "7z", tree, work, threads, rounds);
    Compare("zip", Formats::Zip, "zip", tree, work, threads, rounds);
  }
  CompareJobs(tree, work, rounds);
}

// One extraction for the tracer: "--extract <7z|zip> <archive> <output>" or
// "--extract-here <archive>".
int ExtractOnce(int argc, char** argv) {
  const std::string mode = argv[1];
  if (mode == "--extract-here" && argc == 3) return ExtractHere(argv[2]) ? 0 : 1;
  if (mode != "--extract" || argc != 5) return 2;
  const std::string type = argv[2];
  return ExtractWithReader(argv[3], type == "7z" ? Formats::SevenZip : Formats::Zip, argv[4]) ? 0 : 1;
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

// A bzip2 stream of 100 MB of random bytes under an archive's name and
// under a plain one: both are the one file they hold, each decompressed
// once, so both take about 7zz's time.
void CompareBzip2Streams(const std::string& work, int rounds) {
  const std::string folder = work + "/bzip2";
  fs::create_directories(folder);
  {
    std::ofstream out(folder + "/fake.iso", std::ios::binary);
    std::mt19937_64 random(58);
    std::vector<std::uint64_t> block(1 << 17);
    for (int i = 0; i < 100; ++i) {
      for (auto& word : block) word = random();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
  }
  fs::copy_file(folder + "/fake.iso", folder + "/fake.bin");
  for (const char* name : {"fake.iso", "fake.bin"}) {
    const std::string source = folder + "/" + name, archive = source + ".bz2";
    if (!RunTool({"7zz", "a", "-bso0", "-tbzip2", "-mx=1", archive, source})) std::exit(1);
    const std::string ours = folder + "/ours", theirs = folder + "/theirs";
    const auto [oursTime, theirTime] = TimePair(
        rounds, [&] { fs::remove_all(ours); },
        [&] {
          FileBit7zHandle handle;
          bool failed = false;
          handle.SetErrorCallback([&](int, const std::wstring&, std::wstring) { failed = true; });
          handle.Extract(tw::Utf8ToWideLossy(archive), tw::Utf8ToWideLossy(ours));
          return !failed && fs::file_size(ours + "/" + name) == fs::file_size(source);
        },
        [&] { fs::remove_all(theirs); },
        [&] { return RunTool({"7zz", "x", "-bso0", "-y", "-o" + theirs, archive}); });
    std::printf("bzip2 %s.bz2 extract %.3fs vs %.3fs  time ratio %.3f\n", name, oursTime, theirTime,
                oursTime / theirTime);
  }
  fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [threads] [rounds]\n", argv[0]);
    return 2;
  }
  if (std::string(argv[1]).rfind("--extract", 0) == 0) return ExtractOnce(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known, also into a file
  std::string work = (fs::temp_directory_path() / "tw-archive-bench-XXXXXX").string();
  if (!mkdtemp(work.data())) return 1;
  if (std::string(argv[1]) == "--bzip2") {
    CompareBzip2Streams(work, argc > 2 ? std::stoi(argv[2]) : 3);
    fs::remove_all(work);
    return 0;
  }
  const std::string folder = fs::absolute(argv[1]).string();
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::stoul(argv[2])) : std::thread::hardware_concurrency();
  const int rounds = argc > 3 ? std::stoi(argv[3]) : 3;
  // The jobs keep their temporary folders below the data folder: a private
  // one here, inherited by the traced runs.
  setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
  const std::string copy = work + "/given/" + fs::path(folder).filename().string();
  CopyAsStored(folder, copy);
  CompareAll(MeasureTree(copy), work, threads, rounds);
  fs::remove_all(work + "/given");
  const std::string small = work + "/small/tree";
  CompareAll(MakeSmallFileTree(small), work, threads, rounds);
  CompareSkipAll(work, rounds);
  CompareBzip2Streams(work, rounds);
  fs::remove_all(work);
  return 0;
}
