// Photos from today's phones on the image page: eight of 48 megapixels and
// one of 108, all inside the program's limits, compress in one run started
// with a real click, each smaller and whole at its own size; a 20000 x 20000
// picture beside them is refused when listed, and the failed-files dialog
// gives the reason after its name. Prints the run's time and the program's
// peak resident memory.
#include <Magick++.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/e2e/E2eSession.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/image/ImageTestEnv.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Photo {
  std::string title;
  std::size_t width, height;
};

// The peak resident memory of a running process, in MiB (VmHWM); -1 when
// it cannot be read.
long PeakResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long kib = -1;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> kib;
      break;
    }
    status.ignore(1 << 12, '\n');
  }
  return kib < 0 ? -1 : kib / 1024;
}

// The width and height of the bounding box of what is drawn in a region of a
// screenshot: every pixel unlike the region's top-left one (its background).
std::pair<int, int> InkExtent(const std::string& png, const Rect& region) {
  const std::string rgb = RegionPixels(png, region);
  const int width = region.right - region.left;
  if (width <= 0 || rgb.size() < 3) return {0, 0};
  const int height = static_cast<int>(rgb.size() / 3) / width;
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (rgb.compare(static_cast<std::size_t>(y * width + x) * 3, 3, rgb, 0, 3) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? std::pair{0, 0} : std::pair{right - left + 1, bottom - top + 1};
}

class BigPhotosE2e : public Session {};

TEST_F(BigPhotosE2e, EightOf48AndOneOf108MegapixelsCompressInOneRunAndAnOversizedOneIsRefusedAsTooLarge) {
  const auto made = Clock::now();
  twtest::ImageCacheDir();  // the picture library, started as the program starts it
  const fs::path folder = fs::path(Root()) / "phone";
  fs::create_directory(folder);
  std::vector<Photo> photos{{"p108", 12000, 9000}};
  twtest::WriteBigJpeg(folder / "p108.jpg", 12000, 9000);
  twtest::WriteBigJpeg(folder / "p48-0.jpg", 8000, 6000);
  photos.push_back({"p48-0", 8000, 6000});
  for (int i = 1; i < 8; ++i) {
    photos.push_back({"p48-" + std::to_string(i), 8000, 6000});
    fs::copy_file(folder / "p48-0.jpg", folder / (photos.back().title + ".jpg"));
  }
  // A short name, so that what follows it in the dialog's row is most of it.
  twtest::WriteBytes(folder / "x.png", twtest::BlackPng(20000, 20000));
  std::cout << "fixtures made in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - made).count() << " ms\n";

  const std::string list = WriteList({tw::Utf8ToWideLossy(folder.string())});
  Program& program = Start({"compressimage", list}, {"TW_REPORT_ELEMENTS=1"});

  // Listing refuses the oversized picture: the failed-files dialog names it
  // with its reason, a row of text several times as wide as it is tall (the
  // name alone would be under three).
  const std::string failed = WaitForWindow("^Tip$");
  ASSERT_FALSE(failed.empty()) << "no failed-files dialog for the oversized picture";
  ASSERT_TRUE(WaitForLog(program, "element itemFileName "));
  const auto dialog = WindowGeometry(failed);
  ASSERT_TRUE(dialog);
  const auto elements = Elements(program);
  ASSERT_TRUE(elements.count("itemFileName") && elements.count("btn_ok"));
  const Rect cellOnScreen = OnScreen(elements.at("itemFileName"), *dialog);
  const std::string refusedShot = Root() + "/refused.png";
  std::pair<int, int> ink{0, 0};
  for (int tries = 0; tries < 40 && (ink.second == 0 || ink.first < 4 * ink.second); ++tries) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(Screenshot(refusedShot));
    ink = InkExtent(refusedShot, cellOnScreen);
  }
  EXPECT_GT(ink.second, 0) << "the refused file's row is blank";
  EXPECT_GE(ink.first, 4 * ink.second) << "\"x.png\" shows no reason beside it: ink " << ink.first << "x" << ink.second;
  ClickElement(program, *dialog, "btn_ok");
  ASSERT_TRUE(WaitForWindowGone(failed)) << "the failed-files dialog stays";

  // The listing has ended; one click on the start button runs the photos.
  const std::string main = WaitForMainWindow();
  ASSERT_FALSE(main.empty());
  ASSERT_TRUE(WaitForLog(program, "element btn_img_convert "));
  const auto rect = WindowGeometry(main);
  ASSERT_TRUE(rect);
  const auto started = Clock::now();
  ClickElement(program, *rect, "btn_img_convert");

  const std::string tip = WaitForWindow("^Tip$", 600000);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
  const long peakMiB = PeakResidentMiB(program.pid);
  std::cout << "run: " << seconds << " s from the click to the summary; program's peak resident memory "
            << peakMiB << " MiB\n";
  RecordProperty("run_seconds", static_cast<int>(seconds));
  RecordProperty("peak_resident_mib", static_cast<int>(peakMiB));
  ASSERT_FALSE(tip.empty()) << "no summary";
  // Nine such photos at once take about 4 GiB of pixels alone; the budget
  // keeps them to 1.5 GiB, beside which the program (and a sanitizer's
  // bookkeeping) needs well under 2 GiB.
  EXPECT_GT(peakMiB, 0);
  EXPECT_LT(peakMiB, 3584);
  const std::string shot = Root() + "/summary.png";
  ASSERT_TRUE(Screenshot(shot));
  if (const auto tipRect = WindowGeometry(tip)) {
    // The tip's blue button is drawn.
    EXPECT_GT(ColorPixels(shot, 0x01, 0x7F, 0xFF, *tipRect), 100);
  }

  std::map<std::string, std::string> decodedWhole;  // output bytes, by source size
  for (const Photo& photo : photos) {
    SCOPED_TRACE(photo.title);
    const std::string out = PageOutputOf(folder.string(), photo.title, "jpg");
    ASSERT_FALSE(out.empty()) << "no output";
    EXPECT_LT(twtest::FileSize(out), twtest::FileSize((folder / (photo.title + ".jpg")).string()));
    // Decoded whole, not only its header read (from memory: the library's
    // policy here, the program's, keeps it off other files). The copies of
    // one photo give the same bytes, which decode alike.
    const std::string bytes = twtest::ReadBytes(out);
    const std::string size = std::to_string(photo.width) + "x" + std::to_string(photo.height);
    if (decodedWhole.count(size) && decodedWhole[size] == bytes) continue;
    Magick::Image decoded;
    ASSERT_NO_THROW(decoded.read(Magick::Blob(bytes.data(), bytes.size())));
    EXPECT_EQ(decoded.columns(), photo.width);
    EXPECT_EQ(decoded.rows(), photo.height);
    decodedWhole[size] = bytes;
  }
  EXPECT_TRUE(PageOutputOf(folder.string(), "x", "png").empty());
}

}  // namespace
}  // namespace e2e
