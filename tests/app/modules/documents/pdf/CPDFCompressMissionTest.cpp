// The PDF page's missions with real Ghostscript rewrites of PDF files made
// here: outcomes on disk and in the items for every strength and for bad
// input, output names, the no-gain rule, and stops at any point.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/FailCause.h"
#include "app/modules/documents/pdf/CPDFCompressController.h"
#include "app/modules/documents/pdf/CPDFCompressMission.h"
#include "platform/ghostscript/GsHelperPath.h"
#include "tests/app/modules/documents/pdf/PdfSamples.h"
#include "tests/app/ui/missions/MissionMailbox.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestPaths.h"

using namespace tw::core;
using namespace tw::modules::documents;
using namespace tw::ui;

namespace {

// A temporary home with work and out folders and a controller whose messages go to mailbox. SetUp
// points the Ghostscript helper at the built binary; TearDown clears the helper path and the
// global subfolder flag so the next test starts plain.
class PdfMission : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    tw::SetGhostscriptHelperPath(twtest::BinaryDir() + "/bin/" + tw::kGsHelperName);
    work = root / "work";
    out = root / "out";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(out);
    controller = std::make_unique<CPDFCompressController>(
        [this](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { mailbox.Deliver(m, w, l); }, W(root / "pdf.ini"));
    // outputType 1 sends results to outputdir, here out with a trailing slash. Tests that want
    // results in the subfolder beside the source set 0 instead.
    controller->Settings().outputType = 1;
    controller->Settings().outputdir = W(out) + L"/";
  }
  void TearDown() override {
    // The controller is destroyed first, while the helper path is still set.
    controller.reset();
    tw::SetGhostscriptHelperPath("");
    // doneCreatDir is process-wide and some tests turn it on, so it is reset here.
    GlobalSetting::Instance().doneCreatDir = false;
    TempHome::TearDown();
  }

  OfficeItemPtr Item(const std::filesystem::path& path) { return Item(W(path)); }
  static OfficeItemPtr Item(const std::wstring& path) {
    return std::make_shared<CPOfficeItem>(path, OfficeItemKind::Pdf);
  }
  OfficeItemPtr Sample(const char* postscript, const std::string& name,
                       const std::vector<std::string>& extra = {}) {
    EXPECT_TRUE(twtest::MakePdf(postscript, (work / name).string(), extra)) << name;
    return Item(work / name);
  }
  // The posts of the run that ended last.
  std::vector<twtest::MissionPost> Run(const std::vector<OfficeItemPtr>& items) {
    controller->StartAll(items);
    // runs counts StartAll calls and is passed to WaitAllDone. The mailbox keeps every post, so
    // slicing from seen keeps only this run's posts, and seen then moves to the end.
    auto all = mailbox.WaitAllDone(++runs);
    std::vector<twtest::MissionPost> latest(all.begin() + static_cast<long>(seen), all.end());
    seen = all.size();
    return latest;
  }
  // The document as another writer linearizes it.
  std::string Linearized(const std::string& pdf) {
    twtest::WriteFile((root / "plain.pdf").string(), pdf);
    // mutool clean -l writes a linearized copy of the plain file.
    EXPECT_TRUE(twtest::RunProgram(
        {"/usr/bin/mutool", "clean", "-l", (root / "plain.pdf").string(), (root / "linearized.pdf").string()}));
    return twtest::ReadFile((root / "linearized.pdf").string());
  }
  static std::string Output(const OfficeItemPtr& item) {
    // Item fields are read under the item's mutex, as the mission's thread writes them.
    std::lock_guard lock(item->mutex);
    return tw::WideToUtf8Lossy(item->outputPath);
  }
  static std::wstring ErrorText(const OfficeItemPtr& item) {
    std::lock_guard lock(item->mutex);
    return item->errorText;
  }
  static int Code(const OfficeItemPtr& item) {
    std::lock_guard lock(item->mutex);
    return item->code;
  }

  std::filesystem::path work, out;
  twtest::MissionMailbox mailbox;
  std::unique_ptr<CPDFCompressController> controller;
  size_t runs = 0, seen = 0;
};

// For each sample and each of the six settings, one run gives two posts, the item's success and
// the run's end. The run leaves out/name with the same page count and no more bytes than the
// source.
TEST_F(PdfMission, EveryStrengthGivesAReadableOutputNoBiggerThanTheSource) {
  struct Doc {
    const char* ps;
    const char* name;
    int pages;
  } const docs[] = {{twtest::kTextPs, "text.pdf", 3},
                    {twtest::kPicturePs, "pictures.pdf", 2},
                    {twtest::kManyPagesPs, "many.pdf", 40}};
  struct Strength {
    int model, level, ratio;
  } const strengths[] = {{0, 0, 50}, {0, 1, 50}, {0, 2, 50}, {1, 1, 10}, {1, 1, 35}, {1, 1, 100}};
  for (const auto& d : docs) {
    auto item = Sample(d.ps, d.name);
    ASSERT_EQ(twtest::PdfPageCount((work / d.name).string()), d.pages);
    for (const auto& s : strengths) {
      SCOPED_TRACE(std::string(d.name) + " model " + std::to_string(s.model) + " level " + std::to_string(s.level) +
                   " ratio " + std::to_string(s.ratio));
      controller->Settings().model = s.model;
      controller->Settings().level = s.level;
      controller->Settings().ratio = s.ratio;
      const auto posts = Run({item});
      ASSERT_EQ(posts.size(), 2u);
      EXPECT_EQ(posts[0].w, kMissionSucceeded);
      // Across these tests, status 2 is a success, 3 a failure and 0 untouched; runState 2 is
      // finished and 0 idle.
      EXPECT_EQ(item->status.load(), 2);
      EXPECT_EQ(item->runState.load(), 2);
      EXPECT_EQ(item->percent.load(), 100.0);
      const std::string output = Output(item);
      EXPECT_EQ(output, (out / d.name).string());
      EXPECT_EQ(twtest::PdfPageCount(output), d.pages);
      EXPECT_LE(twtest::FileSize(output), twtest::FileSize((work / d.name).string()));
      // Removing the output lets the next strength write the plain name again, which the name
      // check needs.
      std::filesystem::remove(output);
    }
  }
  // The noisy pictures really shrink at the quick levels.
  controller->Settings().model = 0;
  controller->Settings().level = 0;
  auto pictures = Item(work / "pictures.pdf");
  Run({pictures});
  EXPECT_LT(twtest::FileSize(Output(pictures)), twtest::FileSize((work / "pictures.pdf").string()) / 2);
}

TEST_F(PdfMission, NoGainLeavesAnExactCopyOfTheSourceAndCountsAsDone) {
  twtest::WriteFile((work / "tiny.pdf").string(), twtest::TinyPdf());
  ASSERT_EQ(twtest::PdfPageCount((work / "tiny.pdf").string()), 1);
  auto item = Item(work / "tiny.pdf");
  const auto posts = Run({item});
  EXPECT_EQ(posts[0].w, kMissionSucceeded);
  EXPECT_EQ(item->status.load(), 2);
  EXPECT_EQ(item->percent.load(), 100.0);
  EXPECT_EQ(twtest::ReadFile(Output(item)), twtest::TinyPdf());
  std::lock_guard lock(item->mutex);
  // Equal size texts show the row reports no saving.
  EXPECT_EQ(item->resultSizeText, item->sizeText);
}

TEST_F(PdfMission, OutputNamesKeepTheExtensionAndGoToTheSubfolderUnderAFreeName) {
  // With outputType 0 and doneCreatDir set, results go to a subfolder beside the source. The
  // second run finds Report.PDF taken and gets Report_1.PDF, keeping the upper-case extension.
  controller->Settings().outputType = 0;
  GlobalSetting::Instance().doneCreatDir = true;
  auto item = Sample(twtest::kTextPs, "Report.PDF");
  Run({item});
  EXPECT_EQ(Output(item), (work / "TollwickZip/Report.PDF").string());
  Run({item});
  EXPECT_EQ(Output(item), (work / "TollwickZip/Report_1.PDF").string());
  EXPECT_EQ(twtest::PdfPageCount(Output(item)), 3);
}

TEST_F(PdfMission, BadInputEndsAsAFailedRowWithNoOutput) {
  ASSERT_TRUE(twtest::MakePdf(twtest::kPicturePs, (root / "whole.pdf").string()));
  const std::string whole = twtest::ReadFile((root / "whole.pdf").string());
  std::string flippedHead = whole;
  // Inverting the first eight bytes leaves the file with no PDF header.
  for (size_t i = 0; i < 8; ++i) flippedHead[i] = static_cast<char>(~flippedHead[i]);
  std::string flippedXref = whole;
  // The last 200 bytes are scrambled; this file is kept back for the separate repair case at the
  // end.
  for (size_t i = flippedXref.size() - 200; i < flippedXref.size(); ++i)
    flippedXref[i] = static_cast<char>(flippedXref[i] ^ 0x5A);
  // The first third of a whole file, cut mid-document.
  twtest::WriteFile((work / "truncated.pdf").string(), whole.substr(0, whole.size() / 3));
  twtest::WriteFile((work / "flipped-head.pdf").string(), flippedHead);
  twtest::WriteFile((work / "empty.pdf").string(), "");
  twtest::WriteFile((work / "text.pdf").string(), "%PDF-1.7\nthis is no document\n");
  twtest::WriteFile((work / "postscript.pdf").string(), "%!PS\n(hello) print showpage\n");
  // PdfPageCount returns -1 for this sample, which confirms the password keeps a plain reader out.
  auto encrypted = Sample(twtest::kTextPs, "encrypted.pdf", {"-sUserPassword=secret", "-sOwnerPassword=owner"});
  ASSERT_EQ(twtest::PdfPageCount((work / "encrypted.pdf").string()), -1);
  // A FIFO carries a PDF name but holds no data, and opening one for reading blocks until a writer
  // appears.
  ASSERT_EQ(::mkfifo((work / "fifo.pdf").c_str(), 0600), 0);
  twtest::WriteFile((work / "gone.pdf").string(), whole);
  auto vanished = Item(work / "gone.pdf");
  // The item is made while the file exists and the file is removed afterwards, so the mission
  // meets a path that vanished.
  std::filesystem::remove(work / "gone.pdf");
  // The name holds bytes that are not valid UTF-8.
  const std::string badName = (work / "bad\xff\xfename.pdf").string();
  twtest::WriteFile(badName, whole);

  std::vector<OfficeItemPtr> items = {Item(work / "truncated.pdf"), Item(work / "flipped-head.pdf"),
                                      Item(work / "empty.pdf"),      Item(work / "text.pdf"),
                                      Item(work / "postscript.pdf"), encrypted,
                                      Item(work / "fifo.pdf"),       vanished,
                                      Item(badName),                 Item(W(work).append(L"/x\xD800.pdf"))};
  const auto posts = Run(items);
  // One failure post per item plus one closing post for the run.
  ASSERT_EQ(posts.size(), items.size() + 1);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(items[i]->path));
    EXPECT_EQ(posts[i].w, kMissionFailed);
    EXPECT_EQ(items[i]->status.load(), 3);
    EXPECT_EQ(items[i]->runState.load(), 2);
    EXPECT_NE(Code(items[i]), 0);
    EXPECT_FALSE(ErrorText(items[i]).empty());
    EXPECT_EQ(Output(items[i]), "");
  }
  // The vanished file gets its own fixed input-error text rather than a generic cause.
  EXPECT_EQ(ErrorText(vanished), L"输入文件错误");
  // No failure, whatever its cause, leaves a partial file in out.
  EXPECT_TRUE(twtest::ListDir(out.string()).empty());

  // Bytes flipped near the end: Ghostscript may rebuild the file; either a
  // readable output or a failure with nothing left.
  twtest::WriteFile((work / "flipped-xref.pdf").string(), flippedXref);
  auto repaired = Item(work / "flipped-xref.pdf");
  Run({repaired});
  // Either outcome passes. A success has to be whole with both pages, and a failure has to leave
  // nothing.
  if (repaired->status.load() == 2)
    EXPECT_EQ(twtest::PdfPageCount(Output(repaired)), 2);
  else
    EXPECT_TRUE(twtest::ListDir(out.string()).empty());
}

TEST_F(PdfMission, AnOutputFolderThatCannotBeMadeFailsBeforeGhostscript) {
  twtest::WriteFile((root / "file").string(), "x");
  // A folder cannot be made under a regular file, so creating the output folder fails.
  controller->Settings().outputdir = W(root / "file/sub");
  auto item = Sample(twtest::kTextPs, "a.pdf");
  // The mission runs directly on this thread, without the controller, so Run's return value can be
  // checked.
  CPDFCompressMission mission(item, controller->Settings());
  EXPECT_EQ(mission.Run(), kPdfMissionNoOutput);
  EXPECT_EQ(item->status.load(), 3);
  EXPECT_EQ(item->runState.load(), 2);
  // Code -3 and the output-path text mark this failure; percent still at 0 shows the rewrite never
  // began.
  EXPECT_EQ(Code(item), -3);
  EXPECT_EQ(ErrorText(item), L"输出路径错误");
  EXPECT_EQ(item->percent.load(), 0.0);
}

// A full disk, as a file-size limit that Ghostscript inherits: the row
// fails and nothing is left.
TEST_F(PdfMission, AFullDiskFailsTheRowAndLeavesNothing) {
  auto pictures = Sample(twtest::kPicturePs, "pictures.pdf");
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which kills by default. Ignoring it makes the write
  // fail with EFBIG instead, and the ignored disposition and the limit both carry over to the
  // Ghostscript child.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  // Only the soft limit drops, to 4096 bytes, so setrlimit can raise it back to before.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  CPDFCompressMission mission(pictures, controller->Settings());
  mission.Run();
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(pictures->status.load(), 3);
  EXPECT_NE(Code(pictures), 0);
  EXPECT_FALSE(ErrorText(pictures).empty());
  EXPECT_EQ(Output(pictures), "");
  EXPECT_TRUE(twtest::ListDir(out.string()).empty());
}

// The output beside its source on a nearly full disk: Ghostscript ends
// without error after its device failed to write the file; the row fails
// for want of room and nothing is left in the output folder.
TEST_F(PdfMission, ANearlyFullDiskFailsTheRowForWantOfRoomAndLeavesNothing) {
  const auto disk = work / "disk";
  std::filesystem::create_directories(disk);
  // The test is skipped with FullDisk's reason when the small disk cannot be mounted.
  twtest::FullDisk full(disk.string(), 8 << 20);
  if (!full.Mounted()) GTEST_SKIP() << full.Error();
  controller->Settings().outputType = 0;
  GlobalSetting::Instance().doneCreatDir = true;
  // The sample is written before the disk is filled, so the source itself is whole.
  auto pictures = Sample(twtest::kPicturePs, "disk/pictures.pdf");
  ASSERT_TRUE(full.Fill(45 << 10)) << full.Error();

  CPDFCompressMission mission(pictures, controller->Settings());
  mission.Run();
  EXPECT_EQ(pictures->status.load(), 3);
  EXPECT_EQ(ErrorText(pictures), FailCauseText(FailCause::NoRoom));
  EXPECT_EQ(Output(pictures), "");
  EXPECT_TRUE(twtest::ListDir((disk / "TollwickZip").string()).empty());
  // The source still reads as two pages, so the failure touched only the output.
  EXPECT_EQ(twtest::PdfPageCount((disk / "pictures.pdf").string()), 2);
}

// Cut documents fail as damaged, with nothing under the result's name:
// Ghostscript rebuilds what is left, often with every page and larger than
// the cut file (these pictures do not shrink), but what the cut took is not
// known. A cut that takes only part of the end of file marker loses nothing.
TEST_F(PdfMission, ACutDocumentFailsAsDamagedUnlessNothingIsLost) {
  const twtest::PagedPdf photos = twtest::MakePagedPdf(6, false);
  const twtest::PagedPdf annotated = twtest::MakePagedPdf(14, true);
  const std::string updated = twtest::WithUpdate(photos.bytes);
  const std::string packed = twtest::WithObjectStreams(photos);
  const std::string linearized = Linearized(photos.bytes);
  // The offsets hold object positions with the table's position last. In photos, three leading
  // objects are followed by three per page, so offsets[3 + 3*3] starts page 4 and offsets[3 + 3*5]
  // starts page 6. In annotated, the third and second from last entries are taken as the last
  // annotation and the last appearance.
  const std::size_t lastAppearance = annotated.offsets[annotated.offsets.size() - 2];
  struct Cut {
    const char* name;
    std::string bytes;
    int pages;
    std::size_t at;
    bool refused;
  } const cuts[] = {
      {"photos-30", photos.bytes, 6, photos.bytes.size() * 30 / 100, true},
      {"photos-60", photos.bytes, 6, photos.bytes.size() * 60 / 100, true},
      {"photos-90", photos.bytes, 6, photos.bytes.size() * 90 / 100, true},
      {"photos-99", photos.bytes, 6, photos.bytes.size() * 99 / 100, true},
      {"photos-before-page-4", photos.bytes, 6, photos.offsets[3 + 3 * 3], true},
      {"photos-before-page-6", photos.bytes, 6, photos.offsets[3 + 3 * 5], true},
      {"photos-before-table", photos.bytes, 6, photos.offsets.back(), true},
      {"photos-last-10-gone", photos.bytes, 6, photos.bytes.size() - 10, true},
      {"photos-last-40-gone", photos.bytes, 6, photos.bytes.size() - 40, true},
      {"photos-in-end-marker", photos.bytes, 6, photos.bytes.size() - 3, false},
      {"updated-last-40-gone", updated, 6, updated.size() - 40, true},
      {"object-streams-last-10-gone", packed, 6, packed.size() - 10, true},
      {"object-streams-last-40-gone", packed, 6, packed.size() - 40, true},
      // A reader may still find its way through the first page's table at
      // the start, but the end is gone as in any other cut.
      {"linearized-last-10-gone", linearized, 6, linearized.size() - 10, true},
      {"linearized-last-40-gone", linearized, 6, linearized.size() - 40, true},
      {"annotated-90", annotated.bytes, 14, annotated.bytes.size() * 90 / 100, true},
      {"annotated-99", annotated.bytes, 14, annotated.bytes.size() * 99 / 100, true},
      {"annotated-before-last-annotation", annotated.bytes, 14, annotated.offsets[annotated.offsets.size() - 3], true},
      {"annotated-before-last-appearance", annotated.bytes, 14, lastAppearance, true},
      {"annotated-in-last-appearance", annotated.bytes, 14, annotated.bytes.find("endstream", lastAppearance), true},
      {"annotated-before-table", annotated.bytes, 14, annotated.offsets.back(), true},
      {"annotated-last-10-gone", annotated.bytes, 14, annotated.bytes.size() - 10, true},
      {"annotated-last-40-gone", annotated.bytes, 14, annotated.bytes.size() - 40, true},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.name);
    const std::string name = std::string(cut.name) + ".pdf";
    twtest::WriteFile((work / name).string(), cut.bytes.substr(0, cut.at));
    auto item = Item(work / name);
    Run({item});
    if (cut.refused) {
      EXPECT_EQ(item->status.load(), 3);
      EXPECT_EQ(ErrorText(item), FailCauseText(FailCause::Damaged));
      EXPECT_EQ(Output(item), "");
    } else {
      EXPECT_EQ(item->status.load(), 2);
      EXPECT_EQ(twtest::PdfPageCount(Output(item)), cut.pages);
      std::filesystem::remove(Output(item));
    }
    // Out has to be empty after every cut, since the success branch removes its output.
    EXPECT_TRUE(twtest::ListDir(out.string()).empty());
  }
}

// Whole documents that Ghostscript reads with a repair, or that other
// writers lay out their own way, succeed with every page.
TEST_F(PdfMission, WholeDocumentsOfEveryLayoutSucceedWithEveryPage) {
  const twtest::PagedPdf photos = twtest::MakePagedPdf(6, false);
  const std::string& whole = photos.bytes;
  const struct {
    const char* name;
    std::string bytes;
    int pages;
  } docs[] = {
      {"junk-before-header", "junk before the header\n" + whole, 6},
      {"garbage-after-end", whole + "garbage after the end\n", 6},
      // Beyond where Ghostscript looks for the end: it rebuilds the table.
      {"kilobytes-of-garbage-after-end", whole + std::string(3000, 'g'), 6},
      {"no-end-marker", whole.substr(0, whole.rfind("%%EOF")), 6},
      {"updated", twtest::WithUpdate(whole), 6},
      {"linearized", Linearized(whole), 6},
      {"object-streams", twtest::WithObjectStreams(photos), 6},
      // References to objects the file lacks: Ghostscript says so and draws
      // every page.
      {"dangling-information", twtest::MakePagedPdf(6, false, {"/Info 900 0 R", ""}).bytes, 6},
      {"dangling-unused-font", twtest::MakePagedPdf(6, false, {"", "/Font << /F9 900 0 R >>"}).bytes, 6},
  };
  for (const auto& doc : docs) {
    SCOPED_TRACE(doc.name);
    const std::string name = std::string(doc.name) + ".pdf";
    twtest::WriteFile((work / name).string(), doc.bytes);
    auto item = Item(work / name);
    Run({item});
    EXPECT_EQ(item->status.load(), 2);
    EXPECT_EQ(Code(item), 0);
    EXPECT_EQ(ErrorText(item), L"");
    // Pages are counted with Poppler, a reader other than Ghostscript, so each success has to open
    // outside the tool that wrote it.
    EXPECT_EQ(twtest::PopplerPageCount(Output(item)), doc.pages);
    std::filesystem::remove(Output(item));
  }
}

TEST_F(PdfMission, AStopMidRunLeavesNoOutputAndTheItemIdle) {
  auto item = Sample(twtest::kHugePs, "huge.pdf");
  // With the item idle, ConvertOne starts it; the second call, made while runState is 1, stops it.
  controller->ConvertOne(item, item->runState.load());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits up to 60 seconds for the first progress, so the stop lands mid-rewrite rather than
  // before Ghostscript starts.
  while (item->percent.load() == 0 && item->runState.load() == 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(item->percent.load(), 0.0) << "the rewrite reported no progress while it ran";
  controller->ConvertOne(item, item->runState.load());
  const auto posts = mailbox.WaitAllDone();
  ASSERT_EQ(posts.size(), 2u);
  // A cancel returns the item to untouched: status, runState and percent 0, no code, no text and
  // no output path.
  EXPECT_EQ(posts[0].w, kMissionCancelled);
  EXPECT_EQ(item->status.load(), 0);
  EXPECT_EQ(item->runState.load(), 0);
  EXPECT_EQ(item->percent.load(), 0.0);
  EXPECT_TRUE(twtest::ListDir(out.string()).empty());
  EXPECT_EQ(Code(item), 0);
  EXPECT_EQ(ErrorText(item), L"");
  EXPECT_EQ(Output(item), "");
}

TEST_F(PdfMission, AStopBeforeTheRunOrAfterItsEndActsAccordingly) {
  auto item = Sample(twtest::kTextPs, "a.pdf");
  {
    CPDFCompressMission mission(item, controller->Settings());
    // Cancel before Run returns true, and Run then returns 0 without starting, leaving the item
    // idle and out empty.
    EXPECT_TRUE(mission.Cancel());
    EXPECT_EQ(mission.Run(), 0);
    EXPECT_EQ(item->status.load(), 0);
    EXPECT_EQ(item->runState.load(), 0);
    EXPECT_TRUE(twtest::ListDir(out.string()).empty());
  }
  CPDFCompressMission mission(item, controller->Settings());
  ASSERT_EQ(mission.Run(), 0);
  const std::string output = Output(item);
  ASSERT_TRUE(twtest::Exists(output));
  EXPECT_TRUE(mission.Cancel());  // too late: the result stays
  EXPECT_EQ(item->status.load(), 2);
  EXPECT_EQ(Output(item), output);
  EXPECT_TRUE(twtest::Exists(output));
}

}  // namespace
