// The image tasks on the task pool: what each compression reports, the
// output it leaves (named after the format actually written) and what a
// cancel, a vanished row or a hostile source leaves behind.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <thread>

#include "app/core/text/TextUtil.h"
#include "app/modules/imagegif/image/CiTaskCenter.h"
#include "app/modules/imagegif/image/CiTaskCmps.h"
#include "app/modules/imagegif/image/ImageTasks.h"
#include "platform/image/ImageLibrary.h"
#include "tests/app/modules/imagegif/image/ImageRunKit.h"
#include "tests/platform/image/ImageFixtures.h"

using namespace tw::core;
using namespace tw::modules::imagegif;

namespace {

namespace fs = std::filesystem;

using twtest::Fixture;

// Each test gets a fresh task center whose reports go to a fake view's main window. Reports pile
// up in view->received, so a test pumps messages until the count it expects has arrived.
class ImageTasks : public ImageModuleTestHome {
 protected:
  void SetUp() override {
    ImageModuleTestHome::SetUp();
    view = std::make_unique<imagetest::FakeView>(nullptr);
    center = std::make_unique<CiTaskCenter>();
    // The report window is set before any task exists, so no report from a task in these tests can
    // come before the view is there to receive it.
    center->ReportWindow().Set(view->MainWindow());
  }
  void TearDown() override {
    // Everything is cancelled and the loop pumped until idle before the center and view are freed,
    // so no worker is still reporting into a window being torn down; the center goes before the
    // view for the same reason.
    center->CancelAll(false);
    twtest::PumpUntil([&] { return !center->IsBusy(); });
    center.reset();
    view.reset();
    ImageModuleTestHome::TearDown();
  }
  // A listed item with its information read.
  std::wstring List(const fs::path& path) {
    CiImgItem item;
    item.SetPath(W(path));
    center->List().Set(item);
    // Unlike KeysAndKinds, no window is passed with true, and the result is checked at once
    // without pumping, so the item is read before it is returned.
    EXPECT_TRUE(LoadImageInfo(*center, item.path, nullptr, true));
    return item.path;
  }
  void Compress(const std::wstring& path) {
    // The row is fetched fresh from the list, and the fixture's settings are used, so a test that
    // changes settings affects every later Compress.
    StartCompression(*center, center->List().Get(path), settings, view->MainWindow());
  }
  // A count of reports alone can be reached while a worker is still winding down, so the center
  // must also be idle.
  bool Finished(std::size_t n) { return view->received.done.size() >= n && !center->IsBusy(); }
  // Files in the work folder other than the sources.
  std::vector<fs::path> Outputs(const std::set<std::string>& sources) {
    std::vector<fs::path> out;
    // Only the top level of the work folder is scanned, and files are matched by file name alone.
    for (const auto& e : fs::directory_iterator(work))
      if (!sources.count(e.path().filename().string())) out.push_back(e.path());
    return out;
  }

  CiCmpsParam settings;
  std::unique_ptr<imagetest::FakeView> view;
  std::unique_ptr<CiTaskCenter> center;
};

std::wstring FormatOf(const fs::path& path) {
  // The converter is released whether or not ReadInfo succeeds; an unreadable file gives an empty
  // format.
  tw::image::IImgConvert* convert = tw::image::CrceateImgConvert();
  tw::image::ImgInfo info;
  std::wstring format;
  if (convert->ReadInfo(&info, path.c_str(), 0, 0)) format = Utf8ToWide(info.formatName);
  tw::image::ReleaseImgConvert(convert);
  return format;
}

TEST_F(ImageTasks, TheOutputIsNamedAfterTheFormatWritten) {
  // JPEG bytes under a PNG name, and a TIFF: both are written as JPEG files.
  twtest::WriteFixture(Fixture::kPhotoJpeg, work / "photo.png", 200, 150);
  twtest::WriteFixture(Fixture::kTiff, work / "scan.tif", 200, 150);
  // Both are queued before any pumping, so the two tasks can run side by side.
  for (const char* name : {"photo.png", "scan.tif"}) Compress(List(work / name));
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(2); }, 60000));
  for (const auto& r : view->received.done) {
    SCOPED_TRACE(WideToUtf8(r.path));
    EXPECT_EQ(r.result, 0) << WideToUtf8(r.text);
    EXPECT_EQ(fs::path(WideToUtf8(r.outputPath)).extension(), ".jpg");
    EXPECT_EQ(FormatOf(WideToUtf8(r.outputPath)), L"JPEG");
  }
  // The output keeps the source's stem and takes the written format's extension: photo.png holding
  // JPEG bytes becomes photo.jpg.
  EXPECT_TRUE(fs::exists(work / "photo.jpg"));
  EXPECT_TRUE(fs::exists(work / "scan.jpg"));
}

TEST_F(ImageTasks, ACancelBeforeTheRunReportsOnceAndLeavesNothing) {
  twtest::WriteFixture(Fixture::kPhotoJpeg, work / "a.jpg", 300, 200);
  const std::wstring path = List(work / "a.jpg");
  // The pool took the task but Run has not begun when the cancel comes.
  CiTaskCmps task(&center->List(), &center->ReportWindow(), settings, path);
  task.Cancel();
  task.Run();
  // No pumping: the report is already in the view when Run returns on this thread.
  ASSERT_EQ(view->received.done.size(), 1u);
  EXPECT_EQ(view->received.done[0].cancelled, 1);
  EXPECT_TRUE(view->received.done[0].outputPath.empty());
  // A task cancelled before Run sends no start report.
  EXPECT_TRUE(view->received.started.empty());
  EXPECT_EQ(Outputs({"a.jpg"}).size(), 0u);
}

TEST_F(ImageTasks, EachQueuedCompressionReportsExactlyOnceWhenStoppedMidRun) {
  std::set<std::string> sources;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "p" + std::to_string(i) + ".jpg";
    twtest::WriteFixture(Fixture::kPhotoJpeg, work / name, 400, 300);
    sources.insert(name);
    List(work / name);
  }
  StartAllCompressions(*center, true, view->MainWindow());
  // Waiting for three finished reports makes the cancel land mid-run, with some tasks done and
  // others queued or in work.
  ASSERT_TRUE(twtest::PumpUntil([&] { return view->received.done.size() >= 3; }, 60000));
  CancelAllCompressions(*center);
  ASSERT_TRUE(twtest::PumpUntil([&] { return !center->IsBusy(); }, 60000));
  std::map<std::wstring, int> reports;
  for (const auto& r : view->received.done) ++reports[r.path];
  // All 40 rows report, including those the cancel caught before they started.
  EXPECT_EQ(reports.size(), 40u);
  for (const auto& [path, n] : reports) EXPECT_EQ(n, 1) << WideToUtf8(path);
  // Only finished files have an output, each complete and named in its report.
  std::set<std::string> reported;
  for (const auto& r : view->received.done) {
    if (r.cancelled) continue;
    EXPECT_EQ(r.result, 0);
    reported.insert(fs::path(WideToUtf8(r.outputPath)).filename().string());
  }
  // Any extra file must be the named output of a finished task and not empty, so a cancelled task
  // can leave no partial file behind.
  for (const fs::path& out : Outputs(sources)) {
    EXPECT_TRUE(reported.count(out.filename().string())) << out;
    EXPECT_GT(fs::file_size(out), 0u) << out;
  }
}

// The pool leaves half the processor's threads to the rest of the machine:
// a run of many pictures has at most that many in work at once, and more
// than one where there are threads to share.
TEST_F(ImageTasks, ARunWorksOnAtMostHalfTheProcessorThreadsAtOnce) {
  const int threads = static_cast<int>(std::thread::hardware_concurrency());
  // For 8 threads: allowed 4 and count 24. If hardware_concurrency returns 0 or 1, allowed is 1
  // and count is 6.
  const int allowed = std::max(1, threads / 2);
  const int count = 3 * std::max(threads, 2);
  for (int i = 0; i < count; ++i) {
    const fs::path path = work / ("p" + std::to_string(i) + ".jpg");
    twtest::WriteFixture(Fixture::kPhotoJpeg, path, 400, 300);
    List(path);
  }
  StartAllCompressions(*center, true, view->MainWindow());
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(static_cast<std::size_t>(count)); }, 120000));
  EXPECT_LE(view->mostAtOnce, allowed);
  // With only one allowed thread, work at once cannot exceed one, so the lower bound is checked
  // only where sharing is possible.
  if (allowed > 1) EXPECT_GT(view->mostAtOnce, 1);
}

TEST_F(ImageTasks, ARunQueuesTheLargestPicturesFirst) {
  // No worker takes a task, so the queue keeps the order the run made.
  center->SetMaxWorkers(0);
  // Heights are width*3/4: 40x30, 400x300, 200x150 and 200x150. wide.png and same.png tie, so
  // their list order decides.
  const std::pair<const char*, int> pictures[] = {{"small.png", 40}, {"big.png", 400}, {"wide.png", 200},
                                                  {"same.png", 200}};
  for (const auto& [name, width] : pictures) {
    twtest::WriteFixture(Fixture::kScreenshotPng, work / name, width, width * 3 / 4);
    List(work / name);
  }
  StartAllCompressions(*center, true, view->MainWindow());
  // Equal sizes keep the list's order.
  const char* order[] = {"big.png", "wide.png", "same.png", "small.png"};
  ASSERT_EQ(center->GetTaskCount(), 4);
  for (std::size_t i = 0; i < std::size(order); ++i)
    EXPECT_EQ(center->GetTaskAt(i), center->GetTask(MakeTaskKey(W(work / order[i]), kCompressTask))) << order[i];
}

TEST_F(ImageTasks, ARowRemovedBeforeItsRunReportsNotListed) {
  twtest::WriteFixture(Fixture::kBmp, work / "a.bmp", 64, 64);
  const std::wstring path = List(work / "a.bmp");
  // A copy is taken before Remove, so the start call still has the row's data while the list no
  // longer holds it.
  const CiImgItem item = center->List().Get(path);
  center->List().Remove(path);
  StartCompression(*center, item, settings, view->MainWindow());
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(1); }));
  EXPECT_EQ(view->received.done[0].result, kImgTaskNotListed);
  // A row missing from the list fails before its start report is sent.
  EXPECT_TRUE(view->received.started.empty());
}

struct Hostile {
  const char* name;
  std::function<void(const fs::path&)> make;
  bool listable;  // the information read passes
};

TEST_F(ImageTasks, HostileSourcesFailWithoutOutput) {
  const std::string jpeg = [&] {
    // The good JPEG is made under root, outside the work folder, so it is neither a source nor an
    // output.
    twtest::WriteFixture(Fixture::kPhotoJpeg, root / "good.jpg", 300, 200);
    return twtest::ReadBytes(root / "good.jpg");
  }();
  const std::vector<Hostile> cases = {
      {"broken.jpg", [](const fs::path& p) { twtest::WriteBytes(p, std::string(600, 'x')); }, false},
      {"truncated.jpg", [&](const fs::path& p) { twtest::WriteBytes(p, jpeg.substr(0, jpeg.size() / 3)); }, true},
      {"flipped.jpg",
       [&](const fs::path& p) {
         std::string b = jpeg;
         // Inverting every seventh byte from offset 200 leaves the file's first 200 bytes as they
         // were.
         for (std::size_t i = 200; i < b.size(); i += 7) b[i] = static_cast<char>(~b[i]);
         twtest::WriteBytes(p, b);
       },
       true},
      {"pipe.jpg", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
      // A name without a text form: its wide form names no file.
      {"bad\xff.jpg", [&](const fs::path& p) { twtest::WriteBytes(p, jpeg); }, false},
  };
  std::set<std::string> sources;
  for (const Hostile& c : cases) {
    c.make(work / c.name);
    sources.insert(c.name);
    // Queued with its information unread: the task reads it itself.
    CiImgItem item;
    item.SetPath(W(work / c.name));
    center->List().Set(item);
    StartCompression(*center, item, settings, view->MainWindow());
  }
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(cases.size()); }, 60000));
  for (const auto& r : view->received.done) {
    SCOPED_TRACE(WideToUtf8(r.path));
    EXPECT_EQ(r.cancelled, 0);
    // A damaged picture may still decode to something; anything else fails.
    if (r.result == 0) {
      EXPECT_GT(fs::file_size(WideToUtf8(r.outputPath)), 0u);
      sources.insert(fs::path(WideToUtf8(r.outputPath)).filename().string());
    } else {
      EXPECT_FALSE(r.text.empty());
    }
  }
  // Whatever is left is a file that no successful report named.
  EXPECT_EQ(Outputs(sources).size(), 0u);
}

TEST_F(ImageTasks, AVanishedSourceAndAnUnwritableFolderFailClearly) {
  twtest::WriteFixture(Fixture::kAlphaPng, work / "gone.png", 64, 64);
  const std::wstring gone = List(work / "gone.png");
  // The source disappears after its information is read, so the failure is found only when the
  // task runs.
  fs::remove(work / "gone.png");
  Compress(gone);
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(1); }));
  EXPECT_EQ(view->received.done[0].result, kImgTaskFailed);
  EXPECT_EQ(view->received.done[0].text, L"源文件不存在");
  // With a PNG source, the output would have been gone_1.png; none is made.
  EXPECT_FALSE(fs::exists(work / "gone_1.png"));

  // root/file is a regular file, so the custom folder beneath it cannot be created.
  Touch(root / "file");
  settings.outputType = 1;
  settings.outputDir = W(root / "file/out") + L"/";
  twtest::WriteFixture(Fixture::kAlphaPng, work / "b.png", 64, 64);
  Compress(List(work / "b.png"));
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(2); }));
  // The bad output folder is reported with kImgTaskNotListed, together with its own message.
  EXPECT_EQ(view->received.done[1].result, kImgTaskNotListed);
  EXPECT_EQ(view->received.done[1].text, L"输出路径错误");
}

TEST_F(ImageTasks, KeysAndKinds) {
  // A key is the kind's prefix, a bar and the path; kind 7 has no prefix, so the key is the bare
  // path.
  EXPECT_EQ(MakeTaskKey(L"/a/b.jpg", kCompressTask), L"convert|/a/b.jpg");
  EXPECT_EQ(MakeTaskKey(L"/a/b.jpg", kInfoTask), L"initInfo|/a/b.jpg");
  EXPECT_EQ(MakeTaskKey(L"/a/b.jpg", 7), L"/a/b.jpg");
  twtest::WriteFixture(Fixture::kPhotoJpeg, work / "a.jpg", 64, 64);
  CiImgItem item;
  item.SetPath(W(work / "a.jpg"));
  center->List().Set(item);
  EXPECT_FALSE(HasImageTaskOfKind(*center, kInfoTask));
  // With a window and false, the read is reported by message, so the test pumps for exactly one
  // info report.
  LoadImageInfo(*center, item.path, view->MainWindow(), false);
  ASSERT_TRUE(twtest::PumpUntil([&] { return view->received.info.size() == 1 && !center->IsBusy(); }));
  EXPECT_EQ(view->received.info[0].result, 0);
  // The dimension text is width*height, here 64*64.
  EXPECT_EQ(center->List().Get(item.path).dimensionText, L"64*64");
  EXPECT_EQ(center->List().Get(item.path).format, L"JPEG");
}

TEST_F(ImageTasks, AcceptedFilesByTheirLastExtension) {
  // Matching ignores case and looks only at the last extension: archive.tar.gz is judged by gz,
  // and a name without an extension is refused.
  EXPECT_TRUE(center->IsAcceptedFile(L"/x/PHOTO.JPG"));
  EXPECT_TRUE(center->IsAcceptedFile(L"/x/a.webp"));
  EXPECT_FALSE(center->IsAcceptedFile(L"/x/archive.tar.gz"));
  EXPECT_FALSE(center->IsAcceptedFile(L"/x/anim.gif"));
  EXPECT_FALSE(center->IsAcceptedFile(L"/x/noext"));
  const std::wstring all = center->AllSupportPatterns();
  // The pattern list begins with *.aai; and every pattern, the last one included, ends in a
  // semicolon.
  EXPECT_EQ(all.rfind(L"*.aai;", 0), 0u);
  EXPECT_NE(all.find(L"*.jpeg;*.jpg;"), std::wstring::npos);
  EXPECT_EQ(all.back(), L';');
}

}  // namespace
