// A run on the image page killed with SIGKILL while it writes, as an
// out-of-memory kill or a power cut ends it: every file left under a
// result's name is a whole picture, and the next run, started and clicked as
// a person does, leaves no part of the killed run behind and no "_1" copy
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

constexpr int kPhotos = 24;
constexpr const char* kSize = "2400x1600";

std::string Title(int i) { return "photo" + std::to_string(100 + i); }

// Whether a file is a whole JPEG at the photos' size: the decoder's warnings
// (a cut file) count as failures.
bool WholePicture(const std::string& path) {
  const auto info = RunCapture({"/usr/bin/identify", "-regard-warnings", "-format", "%m %wx%h", path}, 60000);
  return info && *info == std::string("JPEG ") + kSize;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Listing(const std::string& folder) { return RunCapture({"/bin/ls", "-la", folder}).value_or(""); }

class OutputsAfterKillE2e : public Session {
 protected:
  // Starts the image page on the folder's photos and clicks its start button.
  Program& StartRun(const std::string& folder) {
    std::vector<std::wstring> photos;
    for (int i = 0; i < kPhotos; ++i) photos.push_back(tw::Utf8ToWideLossy(folder + "/" + Title(i) + ".jpg"));
    const std::string list = WriteList(photos);
    Program& program = Start({"compressimage", list}, {"TW_REPORT_ELEMENTS=1"});
    const std::string main = WaitForMainWindow();
    EXPECT_FALSE(main.empty());
    EXPECT_TRUE(WaitForLog(program, "element btn_img_convert "));
    EXPECT_TRUE(WaitForNoMask(program, 120000)) << "the loading dialog stays";
    const auto rect = WindowGeometry(main);
    EXPECT_TRUE(rect);
    if (rect) ClickElement(program, *rect, "btn_img_convert");
    return program;
  }
};

TEST_F(OutputsAfterKillE2e, NoBrokenResultAfterKillAndNoLeftoverAfterTheNextRun) {
  const std::string folder = Root() + "/photos";
  const std::string out = folder + "/TollwickZip";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // Noise keeps the coder busy: the run lasts long enough to be cut.
  const std::string first = folder + "/" + Title(0) + ".jpg";
  ASSERT_TRUE(RunCapture({"/usr/bin/convert", "-size", kSize, "xc:gray", "+noise", "Random", "-quality", "97", first},
                         120000));
  for (int i = 1; i < kPhotos; ++i) fs::copy_file(first, folder + "/" + Title(i) + ".jpg");

  Program& killed = StartRun(folder);
  ASSERT_FALSE(HasFailure());
  // Killed once the run has begun writing, a moment later.
  for (int i = 0; i < 600 && Entries(out).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(Entries(out).empty()) << "the run never wrote";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
  ASSERT_TRUE(WaitExit(killed, 10000));

  int whole = 0;
  for (const std::string& name : Entries(out)) {
    if (name.front() == '.') continue;  // not a result's name
    EXPECT_TRUE(WholePicture(out + "/" + name)) << name << " is not whole\n" << Listing(out);
    ++whole;
  }
  EXPECT_LT(whole, kPhotos) << "the kill came after the run";

  // The next run: the killed run's parts go, every photo gets a whole
  // output, and a "_1" copy stands only beside a whole earlier result.
  StartRun(folder);
  ASSERT_FALSE(HasFailure());
  EXPECT_FALSE(WaitForWindow("^Tip$", 600000).empty()) << "the run did not end";
  const std::vector<std::string> names = Entries(out);
  for (const std::string& name : names) {
    EXPECT_NE(name.front(), '.') << "left over: " << name << "\n" << Listing(out);
    EXPECT_TRUE(name.front() == '.' || WholePicture(out + "/" + name)) << name << "\n" << Listing(out);
  }
  for (int i = 0; i < kPhotos; ++i) {
    EXPECT_TRUE(twtest::Exists(out + "/" + Title(i) + ".jpg")) << Title(i) << "\n" << Listing(out);
  }
  EXPECT_LE(names.size(), static_cast<std::size_t>(kPhotos + whole)) << Listing(out);
}

}  // namespace
}  // namespace e2e
