/*
 * Runs CGhostscriptRunner end to end against the built helper program on small PDFs that
 * /usr/bin/gs makes from PostScript on first use and keeps in a suite-wide temporary folder. Each
 * test builds a fresh runner, binds a Recorder to its progress, failure and result callbacks, and
 * runs it to completion on the test's thread; only the cancel test runs it on a worker so it can
 * set the cancel flag mid-run. A success is one result with code 0, a last progress of 100% with
 * page equal to total, and an output starting "%PDF-". A failure is one failure report and no
 * result, and whether the reserved output survives depends on whether the input was refused before
 * the interpreter started.
 */
#include "tests/support/TestPaths.h"
#include "app/modules/documents/CGhostscriptRunner.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <thread>

#include "platform/base/TextCodec.h"
#include "platform/base/UniqueFd.h"
#include "platform/ghostscript/GsHelperPath.h"
#include "tests/support/TestFiles.h"

using namespace tw::modules::documents;

namespace {

using twtest::TempDir;

// Three pages of text.
const char* kTextPs =
    "/Helvetica findfont 24 scalefont setfont\n"
    "1 1 3 { 72 700 moveto (Page ) show 3 string cvs show showpage } for\n";

// Six pages, each a large picture of noise: images the presets resample.
const char* kNoisePs =
    "/W 1000 def /H 1000 def /row W 3 mul string def\n"
    "1 1 6 { pop gsave 36 36 translate 540 540 scale\n"
    "  W H 8 [W 0 0 H neg 0 H] { 0 1 W 3 mul 1 sub { row exch rand -12 bitshift 255 and put } for row }\n"
    "  false 3 colorimage grestore showpage } for\n";

// One page with a smooth picture of 2000 x 2000 pixels on 7.5 inches.
const char* kSmoothPs =
    "/W 2000 def /H 2000 def /row W 3 mul string def\n"
    "0 1 W 3 mul 1 sub { row exch dup 255 and put } for\n"
    "gsave 36 36 translate 540 540 scale\n"
    "W H 8 [W 0 0 H neg 0 H] { row } false 3 colorimage grestore showpage\n";

// Eight pages with one huge picture each: small on disk, slow to rewrite.
const char* kHugePs =
    "/W 6000 def /H 6000 def /row W 3 mul string def\n"
    "0 1 W 3 mul 1 sub { row exch dup 7 mul 255 and put } for\n"
    "1 1 8 { pop gsave 36 36 translate 540 540 scale\n"
    "  W H 8 [W 0 0 H neg 0 H] { row } false 3 colorimage grestore showpage } for\n";

// The runner takes wide paths; the lossy conversion keeps the non-ASCII test names.
std::wstring W(const std::string& s) { return tw::Utf8ToWideLossy(s); }

struct Progress {
  double percent;
  int page, total;
};
struct Outcome {
  int code;
  std::wstring message, input;
  bool operator==(const Outcome&) const = default;
};

// Everything a runner reported, from any thread.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Progress> progress;
  std::vector<Outcome> failures, results;

  // Each callback captures this, so the Recorder must outlive every run of the runner it is bound
  // to.
  void Bind(CGhostscriptRunner& runner) {
    runner.SetProgressCallback([this](double p, int page, int total) {
      std::lock_guard lock(mutex);
      progress.push_back({p, page, total});
      changed.notify_all();
    });
    runner.SetFailureCallback([this](int c, const std::wstring& m, const std::wstring& i) {
      std::lock_guard lock(mutex);
      failures.push_back({c, m, i});
    });
    runner.SetResultCallback([this](int c, const std::wstring& m, const std::wstring& i) {
      std::lock_guard lock(mutex);
      results.push_back({c, m, i});
    });
  }
};

class CGhostscriptRunnerRun : public ::testing::Test {
 protected:
  // The helper path is process-wide, so it is set once here and cleared in TearDownTestSuite.
  static void SetUpTestSuite() {
    tw::SetGhostscriptHelperPath(twtest::BinaryDir() + "/bin/" + tw::kGsHelperName);
    fixtures_ = new TempDir;
  }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
    // The cached paths point into the deleted folder; clearing them makes Fixture build the PDFs
    // again if the suite runs again in this process.
    textPdf_.clear();
    noisePdf_.clear();
    smoothPdf_.clear();
    hugePdf_.clear();
    tw::SetGhostscriptHelperPath("");
  }

  // Writes the PostScript next to the PDF and converts it with pdfwrite; the extra options go
  // before the output name so they apply to this conversion. A failed conversion only records a
  // failure and still returns the path.
  static std::string MakePdf(const std::string& postscript, const std::string& name,
                             std::vector<std::string> extra = {}) {
    const std::string ps = *fixtures_ / (name + ".ps");
    twtest::WriteFile(ps, postscript);
    std::vector<std::string> argv{"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("-sOutputFile=" + *fixtures_ / name);
    argv.push_back(ps);
    EXPECT_TRUE(twtest::RunProgram(argv)) << name;
    return *fixtures_ / name;
  }

  // Runs with a fresh runner and returns what it reported.
  void Run(const std::string& in, const std::string& out, int preset, int dpi, Recorder& rec) {
    // The runner is destroyed when Run returns, so no callback reaches rec afterwards.
    CGhostscriptRunner runner;
    rec.Bind(runner);
    runner.Run(W(in), W(out), preset, dpi);
  }

  void ExpectSuccess(const Recorder& rec, const std::string& in, const std::string& out, int pages) {
    EXPECT_TRUE(rec.failures.empty()) << (rec.failures.empty() ? 0 : rec.failures[0].code);
    // Exactly one result, with code 0 and the input path; Outcome compares code, message and
    // input.
    EXPECT_EQ(rec.results, (std::vector<Outcome>{{0, L"压缩成功", W(in)}}));
    ASSERT_FALSE(rec.progress.empty());
    EXPECT_EQ(rec.progress.back().percent, 100.0);
    EXPECT_EQ(rec.progress.back().page, pages);
    EXPECT_EQ(rec.progress.back().total, pages);
    EXPECT_EQ(twtest::ReadFile(out).substr(0, 5), "%PDF-");
  }

  // Inputs are made on first use: CTest runs every test in a process of its own.
  static const std::string& Fixture(std::string& path, const char* postscript, const char* name,
                                    std::vector<std::string> extra = {}) {
    // An empty path means the fixture has not been made yet in this process.
    if (path.empty()) path = MakePdf(postscript, name, std::move(extra));
    return path;
  }
  static const std::string& TextPdf() { return Fixture(textPdf_, kTextPs, "text.pdf"); }
  static const std::string& NoisePdf() {
    // With automatic filtering off and Flate chosen, the pictures are stored lossless, so any size
    // change comes from the preset's resampling.
    return Fixture(noisePdf_, kNoisePs, "noise.pdf", {"-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode"});
  }
  static const std::string& SmoothPdf() {
    return Fixture(smoothPdf_, kSmoothPs, "smooth.pdf", {"-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode"});
  }
  static const std::string& HugePdf() {
    return Fixture(hugePdf_, kHugePs, "huge.pdf",
                   {"-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode", "-dDownsampleColorImages=false"});
  }

  static TempDir* fixtures_;
  static std::string textPdf_, noisePdf_, smoothPdf_, hugePdf_;
  TempDir dir_;
};

TempDir* CGhostscriptRunnerRun::fixtures_ = nullptr;
std::string CGhostscriptRunnerRun::textPdf_, CGhostscriptRunnerRun::noisePdf_, CGhostscriptRunnerRun::smoothPdf_,
    CGhostscriptRunnerRun::hugePdf_;

TEST_F(CGhostscriptRunnerRun, EveryPresetAndResolutionGivesTheWholeDocument) {
  // 9 lies outside the other presets and must still produce the whole document.
  for (int preset : {0, 1, 2, 3, 4, 9}) {
    for (int dpi : {40, 600}) {
      SCOPED_TRACE(testing::Message() << "preset " << preset << " dpi " << dpi);
      const std::string out = dir_ / ("out" + std::to_string(preset) + "_" + std::to_string(dpi) + ".pdf");
      twtest::WriteFile(out, "");  // the name arrives reserved
      Recorder rec;
      Run(TextPdf(), out, preset, dpi, rec);
      ExpectSuccess(rec, TextPdf(), out, 3);
    }
  }
}

TEST_F(CGhostscriptRunnerRun, ResolutionReachesTheImages) {
  auto sizeAt = [&](int dpi) {
    const std::string out = dir_ / ("s" + std::to_string(dpi) + ".pdf");
    Recorder rec;
    Run(SmoothPdf(), out, 1, dpi, rec);
    ExpectSuccess(rec, SmoothPdf(), out, 1);
    return twtest::FileSize(out);
  };
  // The picture has 267 pixels per inch; /screen brings it down to the resolution.
  EXPECT_LT(sizeAt(40) * 10, sizeAt(300));
}

TEST_F(CGhostscriptRunnerRun, ProgressRisesPageByPageTo100) {
  Recorder rec;
  const std::string out = dir_ / "out.pdf";
  Run(NoisePdf(), out, 1, 150, rec);
  ExpectSuccess(rec, NoisePdf(), out, 6);
  // Six per-page reports, then the final 100% one that ExpectSuccess checks: page 3 of 6, for
  // example, reports 50%.
  ASSERT_EQ(rec.progress.size(), 7u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rec.progress[i].page, i + 1);
    EXPECT_FLOAT_EQ(rec.progress[i].percent, (i + 1) * 100.0f / 6.0f);
  }
}

TEST_F(CGhostscriptRunnerRun, CancelInTheMiddleEndsAtOnceWithoutOutput) {
  Recorder rec;
  CGhostscriptRunner runner;
  rec.Bind(runner);
  const std::string out = dir_ / "out.pdf", in = HugePdf();
  // The run goes on a worker so this thread can cancel it while pages are still being written.
  std::thread worker([&] { runner.Run(W(in), W(out), 1, 40); });
  {
    std::unique_lock lock(rec.mutex);
    // Two reports mean at least the first page is done; the run is waited on for up to 60 seconds.
    ASSERT_TRUE(rec.changed.wait_for(lock, std::chrono::seconds(60), [&] { return rec.progress.size() >= 2; }));
  }
  const auto cancelled = std::chrono::steady_clock::now();
  runner.SetCancelFlag();
  worker.join();
  // Cancelling must end the run within a second, report code -1 as a result rather than a failure,
  // and leave no output file.
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(1));
  EXPECT_LT(rec.progress.back().percent, 100.0);
  EXPECT_TRUE(rec.failures.empty());
  EXPECT_EQ(rec.results, (std::vector<Outcome>{{-1, L"用户退出", W(HugePdf())}}));
  EXPECT_FALSE(twtest::Exists(out));
}

TEST_F(CGhostscriptRunnerRun, BadInputsFailCleanly) {
  const std::string encrypted = MakePdf(kTextPs, "enc.pdf", {"-sOwnerPassword=o", "-sUserPassword=u", "-dEncryptionR=3",
                                                            "-dKeyLength=128"});
  const std::string text = twtest::ReadFile(TextPdf());
  const std::string truncated = dir_ / "truncated.pdf";
  // The first 600 bytes of the three-page text PDF.
  twtest::WriteFile(truncated, text.substr(0, 600));
  // Cut inside the first picture: the pages are found again, but not drawn whole.
  const std::string noise = twtest::ReadFile(NoisePdf());
  const std::string cutPicture = dir_ / "cut-picture.pdf";
  // The first third of the noise PDF, which ends inside its first picture.
  twtest::WriteFile(cutPicture, noise.substr(0, noise.size() / 3));
  // Whole pages, but the end is gone: what else went is not known.
  const std::string endless = dir_ / "endless.pdf";
  // Only the last 40 bytes are dropped.
  twtest::WriteFile(endless, text.substr(0, text.size() - 40));
  const std::string postscript = dir_ / "program.pdf";
  // Starts as PostScript, though "%PDF-1.7" appears later in the file; it must still be refused as
  // an unknown format.
  twtest::WriteFile(postscript, std::string("%!PS\n") + kTextPs + "%PDF-1.7\n");
  const std::string empty = dir_ / "empty.pdf";
  twtest::WriteFile(empty, "");
  // A FIFO in a PDF's place, with no writer: opening it for reading would wait.
  const std::string fifo = dir_ / "fifo.pdf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir_ / "folder.pdf";
  // A folder with a PDF's name must be refused without being opened as a document.
  std::filesystem::create_directory(folder);

  struct Case {
    std::string input;
    int code;
    const wchar_t* message;
    bool outputKept;  // refused before the interpreter: the reserved file stays
  } cases[] = {
      {dir_ / "missing.pdf", CGhostscriptRunner::kInputError, L"输入文件错误", true},
      // No document of the kind, or no file to read: said as every page says it.
      {postscript, CGhostscriptRunner::kInputError, L"无法识别该文件格式", true},
      {empty, CGhostscriptRunner::kInputError, L"无法识别该文件格式", true},
      {fifo, CGhostscriptRunner::kInputError, L"文件无法读取或写入", true},
      {folder, CGhostscriptRunner::kInputError, L"文件无法读取或写入", true},
      // The failure names its cause: locked, or cut.
      {encrypted, CGhostscriptRunner::kNoPages, L"受密码保护", false},
      {truncated, CGhostscriptRunner::kNoPages, L"文件已损坏或不完整", false},
      {cutPicture, CGhostscriptRunner::kPageLost, L"文件已损坏或不完整", false},
      {endless, CGhostscriptRunner::kSourceCut, L"文件已损坏或不完整", false},
  };
  // Each case starts with a fresh empty reserved output, the state in which the runner receives
  // its output name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string out = dir_ / "out.pdf";
    twtest::WriteFile(out, "");
    Recorder rec;
    // Each bad input must give only a failure, never a result.
    Run(c.input, out, 1, 72, rec);
    EXPECT_TRUE(rec.results.empty());
    EXPECT_EQ(rec.failures, (std::vector<Outcome>{{c.code, c.message, W(c.input)}}));
    EXPECT_EQ(twtest::Exists(out), c.outputKept);
  }
}

TEST_F(CGhostscriptRunnerRun, PathsWithBlanksNonAsciiAndPercent) {
  const std::string folder = dir_ / "a b ü 文 100%";
  std::filesystem::create_directory(folder);
  const std::string in = folder + "/in %d 50% ü.pdf";
  // Ghostscript reads %d in an output name as a page number; the listing below proves no per-page
  // files or altered names were written.
  const std::string out = folder + "/out %d %s %%.pdf";
  std::filesystem::copy_file(TextPdf(), in);
  Recorder rec;
  Run(in, out, 2, 150, rec);
  ExpectSuccess(rec, in, out, 3);
  EXPECT_EQ(twtest::ListDir(folder), (std::vector<std::string>{"in %d 50% ü.pdf", "out %d %s %%.pdf"}));
}

// The reserved file is the one written: the name is never free for another
// writer during the run.
TEST_F(CGhostscriptRunnerRun, TheReservedFileIsWrittenOver) {
  const std::string out = dir_ / "out.pdf";
  twtest::WriteFile(out, "");
  const std::string keep = dir_ / "keep";
  // The hard link shares the reserved file's inode, so keep still points at it if out is replaced.
  ASSERT_EQ(::link(out.c_str(), keep.c_str()), 0);
  Recorder rec;
  Run(TextPdf(), out, 1, 72, rec);
  ExpectSuccess(rec, TextPdf(), out, 3);
  struct stat written {}, reserved {};
  ASSERT_EQ(::stat(out.c_str(), &written), 0);
  ASSERT_EQ(::stat(keep.c_str(), &reserved), 0);
  // The same inode means the runner wrote into the reserved file instead of putting a new file in
  // its place.
  EXPECT_EQ(written.st_ino, reserved.st_ino);
}

// An output that cannot be checked, here a pipe, though nothing failed to
// write: a failure of its own, not a full disk.
TEST_F(CGhostscriptRunnerRun, AnOutputThatFailsTheCheckWithoutAFailedWriteIsNoFullDisk) {
  const std::string out = dir_ / "out.pdf";
  ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
  // Opened for reading first, so that the writer is not kept waiting; three
  // pages of text fit in the pipe's buffer.
  const tw::UniqueFd pipe(::open(out.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_GE(pipe.Get(), 0);
  Recorder rec;
  Run(TextPdf(), out, 1, 72, rec);
  char head[5] = {};
  // The written PDF head is still in the pipe, so writing succeeded although the output check
  // failed.
  ASSERT_EQ(::read(pipe.Get(), head, sizeof head), 5);
  EXPECT_EQ(std::string(head, 5), "%PDF-");
  EXPECT_TRUE(rec.results.empty());
  EXPECT_EQ(rec.failures, (std::vector<Outcome>{{CGhostscriptRunner::kOutputCut, L"压缩失败", W(TextPdf())}}));
  // The FIFO in the output's place is removed after the failure.
  EXPECT_FALSE(twtest::Exists(out));
}

TEST_F(CGhostscriptRunnerRun, MissingHelperIsAFailureAndTheOutputGoes) {
  tw::SetGhostscriptHelperPath("/nonexistent/twgsrun");
  const std::string out = dir_ / "out.pdf";
  twtest::WriteFile(out, "");
  Recorder rec;
  Run(TextPdf(), out, 1, 72, rec);
  // Restored right after the run and before any check, so later tests in this process get the real
  // helper.
  tw::SetGhostscriptHelperPath(twtest::BinaryDir() + "/bin/" + tw::kGsHelperName);
  EXPECT_EQ(rec.failures, (std::vector<Outcome>{{CGhostscriptRunner::kHelperLost, L"创建压缩实例错误", W(TextPdf())}}));
  EXPECT_TRUE(rec.results.empty());
  // The reserved output is removed, since no document was written.
  EXPECT_FALSE(twtest::Exists(out));
}

}  // namespace
