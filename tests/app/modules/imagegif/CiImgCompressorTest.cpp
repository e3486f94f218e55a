/*
 * Tests CiImgCompressor in two steps: Prepare turns the settings and an item's size and format
 * into a PNG block and a JPEG/BMP block of quality, width, height and progress, and Compress then
 * writes a reserved output through the image engine. A failed Compress returns false, leaves a
 * cause in GetErrorText in the program's language and removes the reserved output, while a result
 * that gains nothing keeps the source bytes. Each test calls Prepare before Compress. Helpers fake
 * or really read item information, and MagickOf names the written format from its bytes rather
 * than its file name.
 */
#include <Magick++.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <map>
#include <memory>
#include <vector>

#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/imagegif/CiCmpsParam.h"
#include "app/modules/imagegif/CiImgCompressor.h"
#include "app/modules/imagegif/CiImgItem.h"
#include "tests/app/modules/imagegif/ImageModuleTestHome.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/platform/image/ImageFixtures.h"

using namespace tw::core;
using namespace tw::modules::imagegif;

namespace fs = std::filesystem;
using twtest::Fixture;

namespace {

// Fakes read information with infoLoaded set, for tests that run only Prepare and never touch a
// file.
CiImgItem InfoItem(std::int64_t width, std::int64_t height, const std::wstring& format) {
  CiImgItem item;
  item.width = width;
  item.height = height;
  item.format = format;
  item.infoLoaded = 1;
  return item;
}

// Reads the information the way the image tasks do.
CiImgItem ReadItem(const fs::path& path) {
  // The format starts as unread so a failed ReadInfo stays visible; the convert object is released
  // on both paths.
  CiImgItem item;
  item.path = Utf8ToWide(path.string());
  item.format = L"unread";
  tw::image::IImgConvert* convert = tw::image::CrceateImgConvert();
  tw::image::ImgInfo info;
  if (convert->ReadInfo(&info, path.c_str(), 0, 0)) {
    item.width = info.width;
    item.height = info.height;
    item.format = Utf8ToWide(info.formatName);
    item.infoLoaded = 1;
  }
  tw::image::ReleaseImgConvert(convert);
  return item;
}

// ping reads only the header attributes from the bytes, which is enough to name the written
// format.
std::string MagickOf(const fs::path& path) {
  const std::string bytes = twtest::ReadBytes(path);
  Magick::Image image;
  image.ping(Magick::Blob(bytes.data(), bytes.size()));
  return image.magick();
}

}  // namespace

class CiImgCompressorTest : public ImageModuleTestHome {
 protected:
  // A reserved output, as the task makes it.
  fs::path Reserve(const std::string& name) {
    twtest::WriteBytes(work / name, "");
    return work / name;
  }
};

// Mode 0 follows fast_quality: 1 gives 21, 2 gives 49, 0 or 7 give 35. Mode 1 follows
// ratio_quality, and its rows fit 69 − 0.7 × ratio: 30 gives 48, 10 gives 62, and 99 or more drops
// below zero, held at 0 for PNG and 1 for JPEG. Modes 2, 3 and 9 give 35 here.
TEST_F(CiImgCompressorTest, QualityTableOfEachMode) {
  const struct {
    int mode, fastQuality, ratioQuality;
    int png, jpeg;
  } cases[] = {
      {0, 1, 30, 21, 21}, {0, 0, 30, 35, 35}, {0, 7, 30, 35, 35}, {0, 2, 30, 49, 49}, {1, 0, 30, 48, 48},
      {1, 0, 10, 62, 62}, {1, 0, 99, 0, 1},   {1, 0, 100, 0, 1},  {1, 0, 150, 0, 1},  {2, 2, 10, 35, 35},
      {3, 1, 10, 35, 35}, {9, 1, 10, 35, 35},
  };
  for (const auto& c : cases) {
    CiCmpsParam settings;
    settings.mode = c.mode;
    settings.fast_quality = c.fastQuality;
    settings.ratio_quality = c.ratioQuality;
    CiImgCompressor compressor;
    compressor.Prepare(settings, InfoItem(200, 100, L"JPEG"), nullptr);
    EXPECT_EQ(compressor.GetPngParam().quality, c.png) << c.mode << "/" << c.fastQuality << "/" << c.ratioQuality;
    EXPECT_EQ(compressor.GetJpegBmpParam().quality, c.jpeg) << c.mode << "/" << c.fastQuality << "/" << c.ratioQuality;
  }
}

// −1 means the size is left alone. Mode 1 scales and truncates: 0.333 of 200×100 is 66.6×33.3,
// giving 66×33, and 0.01 of 50×40 is held at 1×1, while 1.0 changes nothing. Mode 2 uses the fixed
// pixels, leaves a side equal to the source at −1 and keeps sizes larger than the source. Modes 0
// and 3 do not resize.
TEST_F(CiImgCompressorTest, DimensionsOfEachMode) {
  const struct {
    int mode;
    double ratio;
    int pixelW, pixelH;
    std::int64_t itemW, itemH;
    int wantW, wantH;
  } cases[] = {
      {0, 0.5, 10, 10, 200, 100, -1, -1},  {1, 0.5, 10, 10, 200, 100, 100, 50}, {1, 1.0, 10, 10, 200, 100, -1, -1},
      {1, 0.01, 10, 10, 50, 40, 1, 1},     {1, 0.333, 0, 0, 200, 100, 66, 33},  {2, 1.0, 200, 50, 200, 100, -1, 50},
      {2, 1.0, 640, 480, 200, 100, 640, 480}, {3, 0.5, 10, 10, 200, 100, -1, -1},
  };
  for (const auto& c : cases) {
    CiCmpsParam settings;
    settings.mode = c.mode;
    settings.ratio_size = c.ratio;
    settings.pixel_width = c.pixelW;
    settings.pixel_height = c.pixelH;
    // A made-up address, only compared, to show that Prepare copies the progress pointer into both
    // blocks.
    tw::image::IMonitorProgress* progress = reinterpret_cast<tw::image::IMonitorProgress*>(0x10);
    CiImgCompressor compressor;
    compressor.Prepare(settings, InfoItem(c.itemW, c.itemH, L"PNG"), progress);
    for (const auto* block : {&compressor.GetPngParam(), &compressor.GetJpegBmpParam()}) {
      EXPECT_EQ(block->width, c.wantW) << c.mode << " " << c.ratio;
      EXPECT_EQ(block->height, c.wantH) << c.mode << " " << c.ratio;
      EXPECT_EQ(block->progress, progress);
    }
  }
}

// For a BMP source in mode 3 the JPEG/BMP block quality is −1 while PNG still gets 35, and the
// written file is BMP3.
TEST_F(CiImgCompressorTest, BmpSourceKeepsTheLibraryQuality) {
  CiCmpsParam settings;
  settings.mode = 3;
  CiImgCompressor compressor;
  compressor.Prepare(settings, InfoItem(64, 48, L"BMP"), nullptr);
  EXPECT_EQ(compressor.GetJpegBmpParam().quality, -1);
  EXPECT_EQ(compressor.GetPngParam().quality, 35);

  twtest::WriteFixture(Fixture::kBmp, work / "pic.bmp", 64, 48);
  const fs::path out = Reserve("pic_out.bmp");
  ASSERT_TRUE(compressor.Compress(W(work / "pic.bmp"), W(out), L"BMP")) << WideToUtf8(compressor.GetErrorText());
  EXPECT_EQ(MagickOf(out), "BMP3");
}

// The output extension follows the read format: PNG and BMP keep their own, while JPEG, GIF, TIFF
// and WebP go to jpg. mislabelled.jpg holds PNG bytes and still goes to png, since ReadItem takes
// the format from the content.
TEST_F(CiImgCompressorTest, EveryKindThroughTheEngine) {
  const struct {
    Fixture kind;
    const char* name;
    const wchar_t* ext;
    const char* magick;
  } cases[] = {
      {Fixture::kPhotoJpeg, "photo.jpg", L"jpg", "JPEG"}, {Fixture::kAlphaPng, "alpha.png", L"png", "PNG"},
      {Fixture::kScreenshotPng, "shot.png", L"png", "PNG"}, {Fixture::kBmp, "pic.bmp", L"bmp", "BMP3"},
      {Fixture::kGif, "anim.gif", L"jpg", "JPEG"},         {Fixture::kTiff, "scan.tiff", L"jpg", "JPEG"},
      {Fixture::kWebp, "web.webp", L"jpg", "JPEG"},        {Fixture::kAlphaPng, "mislabelled.jpg", L"png", "PNG"},
  };
  for (const auto& c : cases) {
    twtest::WriteFixture(c.kind, work / c.name, 320, 240);
    const CiImgItem item = ReadItem(work / c.name);
    ASSERT_EQ(item.infoLoaded, 1) << c.name;
    EXPECT_EQ(CiImgCompressor::OutputExtension(item.format), c.ext) << c.name;
    const fs::path out = Reserve(std::string("out_") + c.name + "." + WideToUtf8(c.ext));
    CiCmpsParam settings;
    settings.mode = 2;  // sizes not compared: every kind yields its own output
    settings.pixel_width = 160;
    settings.pixel_height = 120;
    CiImgCompressor compressor;
    compressor.Prepare(settings, item, nullptr);
    ASSERT_TRUE(compressor.Compress(item.path, W(out), item.format)) << c.name << ": "
                                                                       << WideToUtf8(compressor.GetErrorText());
    EXPECT_EQ(compressor.GetErrorText(), L"");
    EXPECT_EQ(MagickOf(out), c.magick) << c.name;
  }
}

TEST_F(CiImgCompressorTest, NoGainInTheSameFormatKeepsTheSource) {
  // A tiny, already coarse JPEG grows at a higher quality.
  twtest::WriteFixture(Fixture::kPhotoJpeg, work / "seed.jpg", 64, 64);
  {
    const std::string seed = twtest::ReadBytes(work / "seed.jpg");
    Magick::Image photo;
    photo.read(Magick::Blob(seed.data(), seed.size()));
    photo.quality(5);
    photo.magick("JPEG");
    Magick::Blob blob;
    photo.write(&blob);
    const std::string bytes(static_cast<const char*>(blob.data()), blob.length());
    twtest::WriteBytes(work / "SMALL.JPG", bytes);
    twtest::WriteBytes(work / "small.jpeg", bytes);
  }
  CiCmpsParam settings;
  settings.fast_quality = 2;
  const CiImgItem upper = ReadItem(work / "SMALL.JPG");
  CiImgCompressor compressor;
  compressor.Prepare(settings, upper, nullptr);
  const fs::path out = Reserve("SMALL_out.jpg");
  ASSERT_TRUE(compressor.Compress(upper.path, W(out), upper.format)) << WideToUtf8(compressor.GetErrorText());
  // A byte-for-byte copy of the source is expected when the new file would be larger, here with an
  // upper-case JPG extension.
  EXPECT_EQ(twtest::ReadBytes(out), twtest::ReadBytes(work / "SMALL.JPG"));

  // "jpeg" and "jpg" spell one format.
  const CiImgItem jpeg = ReadItem(work / "small.jpeg");
  CiImgCompressor other;
  other.Prepare(settings, jpeg, nullptr);
  const fs::path out2 = Reserve("small_out.jpg");
  ASSERT_TRUE(other.Compress(jpeg.path, W(out2), jpeg.format)) << WideToUtf8(other.GetErrorText());
  // The same rule holds when the source extension is jpeg.
  EXPECT_EQ(twtest::ReadBytes(out2), twtest::ReadBytes(work / "small.jpeg"));

  // The fixed-size mode, with a target the source already meets, and a
  // fixed pixel size equal to the source's: no output larger than the source.
  CiCmpsParam sizedSettings = settings;
  sizedSettings.mode = 3;
  sizedSettings.filesize = 1000000;
  CiCmpsParam pixelSettings = settings;
  pixelSettings.mode = 2;
  pixelSettings.pixel_width = 64;
  pixelSettings.pixel_height = 64;
  // Each setting gets a fresh compressor and a fresh reservation of the same output name.
  for (const CiCmpsParam& s : {sizedSettings, pixelSettings}) {
    CiImgCompressor sized;
    sized.Prepare(s, jpeg, nullptr);
    const fs::path out3 = Reserve("small_sized.jpg");
    ASSERT_TRUE(sized.Compress(jpeg.path, W(out3), jpeg.format)) << s.mode;
    EXPECT_EQ(twtest::ReadBytes(out3), twtest::ReadBytes(work / "small.jpeg")) << s.mode;
  }
}

TEST_F(CiImgCompressorTest, AnOtherFormatThatGrewIsNoGain) {
  // A palette PNG grows as a JPEG: there is no source of that format to keep.
  Magick::Image flat(Magick::Geometry(64, 64), Magick::Color("red"));
  flat.magick("PNG");
  flat.type(MagickCore::PaletteType);
  Magick::Blob blob;
  flat.write(&blob);
  twtest::WriteBytes(work / "flat.bmp.png", std::string(static_cast<const char*>(blob.data()), blob.length()));
  CiImgItem item = ReadItem(work / "flat.bmp.png");
  item.format = L"JPEG";  // as an unread item would go
  CiCmpsParam settings;
  CiImgCompressor compressor;
  compressor.Prepare(settings, item, nullptr);
  const fs::path out = Reserve("flat_out.jpg");
  // With the format forced to JPEG, the grown result has no source of its own format to fall back
  // on, so Compress fails with the no-gain text and removes the reservation.
  EXPECT_FALSE(compressor.Compress(item.path, W(out), item.format));
  EXPECT_EQ(compressor.GetErrorText(), L"文件已无压缩空间");
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(CiImgCompressorTest, RatioFromTheSettingsFileIsHeldToAFraction) {
  // 21474836.47 × 100 is 2147483647, the largest int, and 1e300 is far beyond it. Both lie above 1
  // and leave the width at −1 like a full ratio, while −5 gives width 1.
  const double ratios[] = {21474836.47, 1e300, -5.0};
  const int wanted[] = {-1, -1, 1};
  for (int i = 0; i < 3; ++i) {
    CiCmpsParam settings;
    settings.mode = 1;
    settings.ratio_size = ratios[i];
    CiImgCompressor compressor;
    compressor.Prepare(settings, InfoItem(4000, 3000, L"PNG"), nullptr);
    EXPECT_EQ(compressor.GetPngParam().width, wanted[i]) << ratios[i];
    EXPECT_EQ(settings.ratio_size, ratios[i]);  // the stored value stays
  }
}

// An 800×600 photo with a 20000-byte target in mode 3; only the upper bound is checked.
TEST_F(CiImgCompressorTest, FixedSizeReachesTheTarget) {
  twtest::WriteFixture(Fixture::kPhotoJpeg, work / "big.jpg", 800, 600);
  const CiImgItem item = ReadItem(work / "big.jpg");
  CiCmpsParam settings;
  settings.mode = 3;
  settings.filesize = 20000;
  CiImgCompressor compressor;
  compressor.Prepare(settings, item, nullptr);
  const fs::path out = Reserve("big_out.jpg");
  ASSERT_TRUE(compressor.Compress(item.path, W(out), item.format));
  EXPECT_LE(fs::file_size(out), 20000u);
}

// A missing source has its own cause text, and a JPEG cut to 50 bytes gives some cause. In both
// cases the reserved output is gone.
TEST_F(CiImgCompressorTest, FailuresExplainAndRemoveTheReservedOutput) {
  CiCmpsParam settings;
  {
    CiImgCompressor compressor;
    compressor.Prepare(settings, InfoItem(10, 10, L"JPEG"), nullptr);
    const fs::path out = Reserve("missing_out.jpg");
    EXPECT_FALSE(compressor.Compress(W(work / "missing.jpg"), W(out), L"JPEG"));
    EXPECT_EQ(compressor.GetErrorText(), L"源文件不存在");
    EXPECT_FALSE(fs::exists(out));
  }
  {
    twtest::WriteFixture(Fixture::kPhotoJpeg, work / "whole.jpg", 200, 100);
    twtest::WriteBytes(work / "cut.jpg", twtest::ReadBytes(work / "whole.jpg").substr(0, 50));
    CiImgCompressor compressor;
    compressor.Prepare(settings, InfoItem(200, 100, L"JPEG"), nullptr);
    const fs::path out = Reserve("cut_out.jpg");
    EXPECT_FALSE(compressor.Compress(W(work / "cut.jpg"), W(out), L"JPEG"));
    EXPECT_NE(compressor.GetErrorText(), L"");
    EXPECT_FALSE(fs::exists(out));
  }
}

// A row says one text a cause, whatever the format and the step that found
// it, in the page's language: never the picture library's English words.
TEST_F(CiImgCompressorTest, EachFailureSaysItsCauseInThePagesLanguage) {
  // The four causes as the Chinese page shows them; the map gives the text expected when the
  // program runs in English.
  const std::wstring damaged = L"文件已损坏或不完整", unreadable = L"无法识别该文件格式",
                     file = L"文件无法读取或写入", tooLarge = L"文件超出处理上限";
  const std::map<std::wstring, std::wstring> english = {{damaged, L"Damaged or incomplete"},
                                                        {unreadable, L"The file format is not recognised"},
                                                        {file, L"The file cannot be read or written"},
                                                        {tooLarge, L"Too large"}};
  struct Case {
    std::string name;
    std::wstring cause;
  };
  std::vector<Case> cases;
  // Cut in half: the header was read, so the rest is damage.
  const struct {
    const char* extension;
    Fixture kind;
  } formats[] = {{"jpg", Fixture::kPhotoJpeg}, {"png", Fixture::kAlphaPng}, {"tif", Fixture::kTiff},
                 {"gif", Fixture::kGif},       {"bmp", Fixture::kBmp},      {"webp", Fixture::kWebp}};
  for (const auto& f : formats) {
    const fs::path whole = work / (std::string("whole.") + f.extension);
    twtest::WriteFixture(f.kind, whole, 320, 240);
    const std::string bytes = twtest::ReadBytes(whole);
    const std::string name = std::string("half.") + f.extension;
    // Keeping half the bytes leaves each header readable, so every format is expected to report
    // damage rather than an unknown format.
    twtest::WriteBytes(work / name, bytes.substr(0, bytes.size() / 2));
    cases.push_back({name, damaged});
  }
  // Text in a .png file is unreadable, a folder named folder.jpg fails as a file, and a
  // 20000×20000 PNG, 400 million pixels, is over the limit.
  twtest::WriteBytes(work / "notes.png", "just some words, no picture at all");
  cases.push_back({"notes.png", unreadable});
  fs::create_directories(work / "folder.jpg");
  cases.push_back({"folder.jpg", file});
  twtest::WriteBytes(work / "huge.png", twtest::BlackPng(20000, 20000));
  cases.push_back({"huge.png", tooLarge});

  // Each language gets its own program app, and the translator goes through that app's Tr for the
  // whole pass.
  for (const bool inEnglish : {false, true}) {
    const std::unique_ptr<tw::ui::UiApp> app = shelltest::MakeProgramApp(inEnglish);
    SetTextTranslator([a = app.get()](const std::wstring& text) { return a->Tr(text); });
    for (const Case& c : cases) {
      const std::wstring expected = inEnglish ? english.at(c.cause) : c.cause;
      // The same cause is expected whichever format the item claims.
      for (const std::wstring& format : {L"JPEG", L"PNG", L"BMP"}) {
        CiImgCompressor compressor;
        compressor.Prepare(CiCmpsParam{}, InfoItem(320, 240, format), nullptr);
        const fs::path out = Reserve("out_" + c.name);
        EXPECT_FALSE(compressor.Compress(W(work / c.name), W(out), format));
        EXPECT_EQ(compressor.GetErrorText(), expected) << c.name << " as " << WideToUtf8(format) << " in "
                                                      << (inEnglish ? "English" : "Chinese");
        EXPECT_FALSE(fs::exists(out)) << c.name;
      }
    }
    {
      // A full disk: writes beyond 1 KiB fail as they would there (EFBIG
      // instead of a signal), and say what the other pages say of it.
      struct rlimit before {};
      // The old limit is kept for restoring. With SIGXFSZ ignored, a write past the limit returns
      // an error instead of ending the process.
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
      const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit small = before;
      small.rlim_cur = 1024;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
      CiImgCompressor compressor;
      compressor.Prepare(CiCmpsParam{}, InfoItem(320, 240, L"JPEG"), nullptr);
      const fs::path out = Reserve("out_full.jpg");
      // The source is whole.jpg from the damage loop. Limit and handler come back right after this
      // call and before any expectation, so no later write stays capped.
      const bool done = compressor.Compress(W(work / "whole.jpg"), W(out), L"JPEG");
      ::setrlimit(RLIMIT_FSIZE, &before);
      std::signal(SIGXFSZ, oldHandler);
      EXPECT_FALSE(done);
      EXPECT_EQ(compressor.GetErrorText(), inEnglish ? L"Not enough memory or disk space" : L"内存或磁盘空间不足");
      EXPECT_FALSE(fs::exists(out));
    }
    // Reset so later tests see untranslated text.
    SetTextTranslator(nullptr);
  }
}

// SetPath alone leaves the format as the lower-case extension, png, and OutputExtension sends that
// spelling to jpg, so an unread PNG becomes a JPEG.
TEST_F(CiImgCompressorTest, UnreadItemIsCompressedAsJpeg) {
  twtest::WriteFixture(Fixture::kScreenshotPng, work / "shot.png", 64, 48);
  CiImgItem item;
  item.SetPath(W(work / "shot.png"));
  EXPECT_EQ(item.format, L"png");
  EXPECT_EQ(CiImgCompressor::OutputExtension(item.format), L"jpg");
  CiCmpsParam settings;
  settings.mode = 2;
  settings.pixel_width = 32;
  settings.pixel_height = 24;
  CiImgCompressor compressor;
  compressor.Prepare(settings, item, nullptr);
  const fs::path out = Reserve("shot_out.jpg");
  ASSERT_TRUE(compressor.Compress(item.path, W(out), item.format));
  EXPECT_EQ(MagickOf(out), "JPEG");
  item.CloseFile();
}
