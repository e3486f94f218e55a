// A run killed with SIGKILL while it writes, as an out-of-memory kill or a
// power cut ends it, on the image and the video page: every file left under
// a result's name is whole, and the next run, started and clicked as a
// person does, leaves no part of the killed run behind and no "_1" copy
// beside a broken file.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct KilledPage {
  const char* name;
  const char* verb;
  const char* startButton;
  int files;
  const char* sourceExt;
  const char* outputExt;
  std::vector<std::string> makeSource;  // the command, the source's path to follow
};

// Sources that keep the coder busy long enough for the run to be cut.
const KilledPage kPages[] = {
    {"Image", "compressimage", "btn_img_convert", 24, "jpg", "jpg",
     {"/usr/bin/convert", "-size", "2400x1600", "xc:gray", "+noise", "Random", "-quality", "97"}},
    {"Video", "compressvideo", "btn_convert", 4, "mkv", "mp4",
     {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
      "testsrc2=size=1280x720:rate=25:duration=8", "-f", "lavfi", "-i", "sine=duration=8", "-c:v", "libx264",
      "-preset", "ultrafast", "-b:v", "8000k", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"}},
};

std::string Title(int i) { return "file" + std::to_string(100 + i); }

// Whether an output decodes whole: the picture's decoder warnings (a cut
// file) count as failures, and the video must decode to its end.
bool Whole(const KilledPage& page, const std::string& path) {
  if (std::string(page.outputExt) == "jpg") {
    const auto info = RunCapture({"/usr/bin/identify", "-regard-warnings", "-format", "%m %wx%h", path}, 60000);
    return info && *info == "JPEG 2400x1600";
  }
  const auto decoded =
      RunCapture({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-xerror", "-i", path, "-f", "null", "-"}, 120000);
  const auto duration = RunCapture(
      {"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path}, 30000);
  return decoded && duration && duration->rfind("8.", 0) == 0;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Listing(const std::string& folder) { return RunCapture({"/bin/ls", "-la", folder}).value_or(""); }

class OutputsAfterKillE2e : public Session, public ::testing::WithParamInterface<KilledPage> {
 protected:
  // Starts the page on the folder's files and clicks its start button.
  Program& StartRun(const std::string& folder) {
    const KilledPage& page = GetParam();
    std::vector<std::wstring> files;
    for (int i = 0; i < page.files; ++i)
      files.push_back(tw::Utf8ToWideLossy(folder + "/" + Title(i) + "." + page.sourceExt));
    Program& program = Start({page.verb, WriteList(files)}, {"TW_REPORT_ELEMENTS=1"});
    const std::string main = WaitForMainWindow();
    EXPECT_FALSE(main.empty());
    EXPECT_TRUE(WaitForLog(program, std::string("element ") + page.startButton + " "));
    EXPECT_TRUE(WaitForNoMask(program)) << "the loading dialog stays";
    const auto rect = WindowGeometry(main);
    EXPECT_TRUE(rect);
    if (rect) ClickElement(program, *rect, page.startButton);
    return program;
  }
};

TEST_P(OutputsAfterKillE2e, NoBrokenResultAfterKillAndNoLeftoverAfterTheNextRun) {
  const KilledPage& page = GetParam();
  const std::string folder = Root() + "/files";
  const std::string out = folder + "/TollwickZip";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string first = folder + "/" + Title(0) + "." + page.sourceExt;
  std::vector<std::string> make = page.makeSource;
  make.push_back(first);
  ASSERT_TRUE(RunCapture(make, 120000));
  for (int i = 1; i < page.files; ++i) fs::copy_file(first, folder + "/" + Title(i) + "." + page.sourceExt);

  Program& killed = StartRun(folder);
  ASSERT_FALSE(HasFailure());
  // Killed once the run has begun writing, a moment later.
  for (int i = 0; i < 600 && Entries(out).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(Entries(out).empty()) << "the run never wrote";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
  ASSERT_TRUE(WaitExit(killed));

  int whole = 0;
  for (const std::string& name : Entries(out)) {
    if (name.front() == '.') continue;  // not a result's name
    EXPECT_TRUE(Whole(page, out + "/" + name)) << name << " is not whole\n" << Listing(out);
    ++whole;
  }
  EXPECT_LT(whole, page.files) << "the kill came after the run";

  // The next run: the killed run's parts go, every file gets a whole
  // output, and a "_1" copy stands only beside a whole earlier result.
  StartRun(folder);
  ASSERT_FALSE(HasFailure());
  EXPECT_FALSE(WaitForWindow("^Tip$", 600000).empty()) << "the run did not end";
  const std::vector<std::string> names = Entries(out);
  for (const std::string& name : names) {
    EXPECT_NE(name.front(), '.') << "left over: " << name << "\n" << Listing(out);
    EXPECT_TRUE(name.front() == '.' || Whole(page, out + "/" + name)) << name << "\n" << Listing(out);
  }
  for (int i = 0; i < page.files; ++i) {
    const std::string output = Title(i) + "." + page.outputExt;
    EXPECT_TRUE(twtest::Exists(out + "/" + output)) << output << "\n" << Listing(out);
  }
  EXPECT_LE(names.size(), static_cast<std::size_t>(page.files + whole)) << Listing(out);
}

INSTANTIATE_TEST_SUITE_P(Pages, OutputsAfterKillE2e, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<KilledPage>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
