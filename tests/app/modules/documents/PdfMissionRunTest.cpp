// The PDF page's manager running real Ghostscript rewrites of PDF files made
// here: outcomes on disk and in the items, failure and cancel mid-run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <vector>

#include "app/core/text/SizeFormat.h"
#include "app/modules/documents/CGhostscriptRunner.h"
#include "app/ui/missions/COfficeMissionManager.h"
#include "tests/app/ui/missions/MissionMailbox.h"
#include "platform/base/TextCodec.h"
#include "platform/ghostscript/GsHelperPath.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace tw::shell;

// Turns the narrow UTF-8 test paths into the wide strings that items and the factory take.
std::wstring W(const std::string& s) { return tw::Utf8ToWideLossy(s); }

// A PDF rewrite into the output folder as "<title>.out.pdf"; the outcome
// goes into the item the way the PDF page's missions leave it.
class PdfMission : public CPOfficeMission {
 public:
  // Output goes to "<folder>/<title>.out.pdf". Progress is stored straight into the item's atomic
  // percent. The failure code and message are written under the item's mutex, because other
  // threads read them as a pair.
  PdfMission(OfficeItemPtr it, std::wstring outputFolder)
      : CPOfficeMission(std::move(it)), output_(outputFolder + L"/" + item->title + L".out.pdf") {
    runner_.SetProgressCallback([this](double percent, int, int) { item->percent.store(percent); });
    runner_.SetFailureCallback([this](int code, const std::wstring& message, const std::wstring&) {
      std::lock_guard lock(item->mutex);
      item->code = code;
      item->errorText = message;
    });
  }

  // The output path is recorded before the rewrite starts; the run then decides the item's final
  // state from the cancel flag and the failure code.
  int Run() override {
    {
      std::lock_guard lock(item->mutex);
      item->outputPath = output_;
    }
    runner_.Run(item->path, output_, 1, 72);
    // runState 2 marks the run as finished whatever its outcome; the success and failure cases
    // both expect it.
    item->runState.exchange(2);
    bool cancelled = false;
    {
      std::lock_guard lock(mutex_);
      cancelled = cancelled_;
    }
    std::lock_guard lock(item->mutex);
    std::error_code ec;
    // Cancelled or failed runs delete their partial output. The error_code form keeps a missing
    // file from throwing.
    if (cancelled || item->code != 0) {
      std::filesystem::remove(std::filesystem::path(output_), ec);
      item->outputPath.clear();
    }
    // A cancel overrides the code -1 that Cancel wrote, so the item returns to idle: code 0, no
    // message, status and runState 0, percent 0.
    if (cancelled) {
      item->code = 0;
      item->errorText.clear();
      item->status.exchange(0);
      item->runState.exchange(0);
      item->percent.store(0);
    } else if (item->code != 0) {
      // Status 3 marks failure and status 2 success; the list draws "Failed" and "100 %" for them.
      item->status.exchange(3);
    } else {
      item->status.exchange(2);
      item->percent.store(100);
      item->resultSizeText = FormatFileSize(std::filesystem::file_size(std::filesystem::path(output_), ec));
    }
    return 0;
  }

  // A finished item (status 2) is left alone but still reports true. Otherwise cancelled_ is set
  // under mutex_ before the runner's flag, so when the interrupted run returns, Run already sees
  // it was a cancel.
  bool Cancel() override {
    std::lock_guard lock(mutex_);
    if (item->status.load() == 2) return true;
    cancelled_ = true;
    item->status.exchange(0);
    item->runState.exchange(0);
    {
      std::lock_guard itemLock(item->mutex);
      item->code = -1;
      item->errorText = L"用户停止";
    }
    runner_.SetCancelFlag();
    return true;
  }

 private:
  std::wstring output_;
  CGhostscriptRunner runner_;
  std::mutex mutex_;
  // Read by Run after the runner returns and written by Cancel from another thread.
  bool cancelled_ = false;  // guarded by mutex_
};

// Gives every item its own PdfMission writing into the same output folder.
class PdfFactory : public CPPDFMissionCreateFactory {
 public:
  explicit PdfFactory(std::wstring folder) : folder_(std::move(folder)) {}
  std::unique_ptr<CPOfficeMission> CreateMission(const OfficeItemPtr& item) override {
    return std::make_unique<PdfMission>(item, folder_);
  }

 private:
  std::wstring folder_;
};

using Mailbox = twtest::MissionMailbox;
using Post = twtest::MissionPost;

class PdfMissions : public ::testing::Test {
 protected:
  // Points the runner at the helper built with the tests. TearDown clears it again so later tests
  // do not inherit it.
  void SetUp() override { tw::SetGhostscriptHelperPath(twtest::BinaryDir() + "/bin/" + tw::kGsHelperName); }
  void TearDown() override { tw::SetGhostscriptHelperPath(""); }

  // Builds an input PDF with the system Ghostscript. Flate-encoded colour images keep the pictures
  // lossless, so the /screen rewrite has data to shrink.
  std::string MakePdf(const std::string& postscript, const std::string& name) {
    const std::string ps = dir_ / (name + ".ps");
    twtest::WriteFile(ps, postscript);
    EXPECT_TRUE(twtest::RunProgram({"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                                    "-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode",
                                    "-sOutputFile=" + dir_ / name, ps}));
    return dir_ / name;
  }
  OfficeItemPtr Item(const std::string& path) { return std::make_shared<CPOfficeItem>(W(path), OfficeItemKind::Pdf); }

  twtest::TempDir dir_;
  twtest::TempDir out_;
};

// Two pages with a noisy picture each at 107 dpi: /screen at 72 dpi makes them smaller.
const char* kNoisePs =
    "/W 800 def /H 800 def /row W 3 mul string def\n"
    "1 1 2 { pop gsave 36 36 translate 540 540 scale\n"
    "  W H 8 [W 0 0 H neg 0 H] { 0 1 W 3 mul 1 sub { row exch rand -12 bitshift 255 and put } for row }\n"
    "  false 3 colorimage grestore showpage } for\n";

// Eight pages with one huge picture each: small on disk, slow to rewrite.
const char* kHugePs =
    "/W 6000 def /H 6000 def /row W 3 mul string def\n"
    "0 1 W 3 mul 1 sub { row exch dup 7 mul 255 and put } for\n"
    "1 1 8 { pop gsave 36 36 translate 540 540 scale\n"
    "  W H 8 [W 0 0 H neg 0 H] { row } false 3 colorimage grestore showpage } for\n";

// Three inputs: a real PDF, a plain text file and the first 300 bytes of the real PDF.
TEST_F(PdfMissions, RewritesRealFilesAndReportsEachOutcome) {
  const std::string noise = MakePdf(kNoisePs, "noise.pdf");
  const std::string junk = dir_ / "junk.pdf";
  twtest::WriteFile(junk, "this is no PDF at all\n");
  const std::string truncated = dir_ / "cut.pdf";
  twtest::WriteFile(truncated, twtest::ReadFile(noise).substr(0, 300));
  std::vector<OfficeItemPtr> items = {Item(noise), Item(junk), Item(truncated)};
  PdfFactory f(W(out_.Path()));
  Mailbox box;
  CPDFMissionManager m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); });
  m.StartAll(items);
  const auto posts = box.WaitAllDone();
  // Four posts: one per item in list order, then one more that the loop does not inspect.
  ASSERT_EQ(posts.size(), 4u);
  const tw::WPARAM expected[] = {kMissionSucceeded, kMissionFailed, kMissionFailed};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(posts[i].w, expected[i]) << i;
    // Each post's l value carries the seq of its item, which matches posts to items.
    EXPECT_EQ(MissionDoneSeq(posts[i].l), items[i]->seq);
    EXPECT_EQ(items[i]->runState.load(), 2);
    EXPECT_EQ(items[i]->status.load(), i == 0 ? 2 : 3);
  }
  const std::string out = out_ / "noise.out.pdf";
  EXPECT_EQ(twtest::ReadFile(out).substr(0, 5), "%PDF-");
  EXPECT_LT(twtest::FileSize(out), twtest::FileSize(noise));
  EXPECT_EQ(items[0]->percent.load(), 100.0);
  // Failed runs leave nothing behind.
  EXPECT_EQ(twtest::ListDir(out_.Path()), (std::vector<std::string>{"noise.out.pdf"}));
  // code and errorText are guarded by the item's mutex.
  std::lock_guard lock(items[1]->mutex);
  EXPECT_NE(items[1]->code, 0);
  EXPECT_FALSE(items[1]->errorText.empty());
}

// The large input is needed so the run lasts long enough to be interrupted after it has reported
// progress.
TEST_F(PdfMissions, CancelMidRunLeavesNoOutputAndTheItemIdle) {
  const std::string huge = MakePdf(kHugePs, "huge.pdf");
  auto item = Item(huge);
  PdfFactory f(W(out_.Path()));
  Mailbox box;
  CPDFMissionManager m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); });
  // Passing the item's current runState lets the manager decide what the call means: here it
  // starts the conversion.
  m.ConvertOne(item, item->runState.load());
  // A Ghostscript that fails at once never reports progress: the deadline
  // fails the test instead of hanging the suite.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (item->percent.load() == 0 && item->runState.load() == 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GT(item->percent.load(), 0.0) << "the conversion reported no progress while it ran";
  // Called again while runState is 1, the same entry point cancels the running conversion.
  m.ConvertOne(item, item->runState.load());
  const auto posts = box.WaitAllDone();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].w, kMissionCancelled);
  EXPECT_EQ(item->status.load(), 0);
  EXPECT_EQ(item->runState.load(), 0);
  EXPECT_TRUE(twtest::ListDir(out_.Path()).empty());
  std::lock_guard lock(item->mutex);
  // Run clears the -1 that Cancel wrote, so a cancelled item ends with code 0.
  EXPECT_EQ(item->code, 0);
  EXPECT_EQ(item->outputPath, L"");
}

}  // namespace
