/*
 * Tests the image library's two entry points, the info reader made by CrceateImgConvert and the
 * compressors made by CreateImgZip, along with its policy builder, format-name folding, failure
 * mapping and colour counting. Fixtures are written into a TempFolder, passed through the library,
 * and the output is decoded again with Magick++ to check its format, size, sampling, quality and
 * pixels. The helpers in the anonymous namespaces each run one create, set, run, read-error and
 * release cycle, so every check gets a fresh object. Many tests first put an empty file at the
 * target and expect a failed run to delete it. One test swaps the library's memory resize handler
 * for the length of a single compression.
 */
#include <Magick++.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/image/CMagickRuntime.h"
#include "platform/image/ColorCount.h"
#include "platform/image/FormatName.h"
#include "platform/image/ImageLibrary.h"
#include "platform/image/PictureFailure.h"
#include "tests/platform/image/ColourSpaces.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/image/ImageTestEnv.h"
#include "tests/platform/image/JpegCodings.h"

using namespace tw::image;
using twtest::Fixture;
namespace fs = std::filesystem;

namespace {

// Holds the outcome of one ReadInfo call. format, width and height are copied only when the info's
// ok byte is set, so on failure they stay empty and zero. error always holds GetErrorText,
// whatever the outcome.
struct InfoResult {
  bool ok = false;
  std::string format;
  unsigned width = 0, height = 0;
  std::string error;
};

// Runs ReadInfo on a fresh converter and releases it before returning, so no error text carries
// over from an earlier call. Before the call, the info is filled with 0xAA bytes. Any field the
// reader fails to set therefore shows as non-zero garbage instead of passing by luck.
InfoResult ReadInfoOf(const fs::path& path) {
  IImgConvert* convert = CrceateImgConvert();
  ImgInfo info;
  std::memset(&info, 0xAA, sizeof(info));  // the caller does not clear it
  InfoResult r;
  r.ok = convert->ReadInfo(&info, path.c_str(), 0, 0);
  // The returned bool and the ok byte must agree. A reader that returns false but leaves the 0xAA
  // fill in ok fails this check.
  EXPECT_EQ(r.ok, info.ok != 0);
  if (info.ok) {
    r.format = info.formatName;
    r.width = info.width;
    r.height = info.height;
  }
  r.error = convert->GetErrorText();
  ReleaseImgConvert(convert);
  return r;
}

// Records every done and total pair it is given, and answers false once done reaches stopAt_. With
// the default of -1 it never stops a run. The vectors are public so tests can read them after
// Compress returns. The mutex guards them against calls from several threads at once.
class RecordingProgress : public IMonitorProgress {
 public:
  explicit RecordingProgress(int stopAt = -1) : stopAt_(stopAt) {}
  bool OnProgress(void*, int done, int total) override {
    std::lock_guard lock(mutex_);
    values.push_back(done);
    totals.push_back(total);
    // With stopAt 300, reports of 0 and 150 get true, and the first report of 300 or more gets
    // false. With stopAt 0, even the first report gets false. The refusing report is recorded
    // before the answer is returned.
    return stopAt_ < 0 || done < stopAt_;
  }
  std::mutex mutex_;
  std::vector<int> values, totals;

 private:
  // A negative value means the callback never stops the run.
  int stopAt_;
};

// code keeps its -1 only if Compress never runs. Otherwise it holds the library's return value,
// where zero means success in every test here.
struct ZipResult {
  int code = -1;
  std::string error;
};

// Creates a compressor of the given kind, applies the parameters, compresses source to target, and
// copies the error text into a std::string while the compressor still exists. The kind must be one
// that CreateImgZip recognises. The shared_ptr deletes the compressor when this function returns.
ZipResult Compress(int kind, const ImgZipParam& param, const fs::path& source, const fs::path& target) {
  std::shared_ptr<IImgZip> zip(CreateImgZip(kind));
  zip->SetParam(param);
  ZipResult r;
  r.code = zip->Compress(source.c_str(), target.c_str());
  r.error = zip->GetErrorText();
  return r;
}

// Starts from Reset, so every field not set here keeps its fixed default: size -1, no target size,
// no progress callback. It then names JPEG and sets the given quality. Passing -1 leaves the
// quality unset, as the BMP case of the memory test does.
ImgZipParam JpegParam(int quality) {
  ImgZipParam p;
  p.Reset();
  std::strcpy(p.formatName, "JPEG");
  p.quality = quality;
  return p;
}

// Reads through a Blob instead of by file name. Magick++ therefore sees only the bytes, takes the
// format from the content, and applies no file-name syntax such as %d or [0] to the path.
Magick::Image Decode(const fs::path& path) {
  const std::string bytes = twtest::ReadBytes(path);
  Magick::Image image;
  image.read(Magick::Blob(bytes.data(), bytes.size()));
  return image;
}

}  // namespace

// Reset must set every field, whatever was there before. The 0x5C fill makes any field it skips
// show up as a mismatch.
TEST(ImgZipParamTest, ResetGivesTheFixedValues) {
  ImgZipParam p;
  std::memset(&p, 0x5C, sizeof(p));
  p.Reset();
  EXPECT_EQ(p.formatName[0], '\0');
  EXPECT_EQ(p.quality, -1);
  EXPECT_EQ(p.width, -1);
  EXPECT_EQ(p.height, -1);
  EXPECT_EQ(p.isBmp, 0);
  EXPECT_EQ(p.maxColors, 256);
  EXPECT_EQ(p.bmpBitCount, 24);
  EXPECT_EQ(p.chromaSampling, 3);
  EXPECT_EQ(p.targetSize, 0u);
  EXPECT_EQ(p.progress, nullptr);
  EXPECT_EQ(p.reservedPtr, nullptr);
}

// Each pair is an input and its expected output. Lower case and numbered variants fold to one
// family name. The empty name must come back empty instead of being given a default family.
TEST(FormatNameTest, VariantsFoldIntoTheirFamily) {
  const std::pair<const char*, const char*> cases[] = {
      {"BMP", "BMP"}, {"BMP2", "BMP"}, {"BMP3", "BMP"}, {"PNG", "PNG"}, {"PNG8", "PNG"}, {"PNG24", "PNG"},
      {"PNG32", "PNG"}, {"png", "PNG"}, {"JPEG", "JPEG"}, {"JPG", "JPEG"}, {"GIF", "GIF"}, {"WEBP", "WEBP"},
      {"TIFF", "TIFF"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseFormatName(in), out) << in;
}

// BuildPolicy is given the cache folder with a trailing slash. The last two checks show that the
// slash is dropped for temporary-path. They also show that the * in the folder name is escaped as
// \* inside the file pattern, so the pattern only matches magick-* files in that one folder.
TEST(MagickRuntimeTest, PolicyBlocksScriptsAndKeepsFilesInTheCache) {
  const std::string policy = CMagickRuntime::BuildPolicy("/tmp/a*b/cache/");
  // Each coder must appear after a comma or an opening brace and be followed by a comma, so its
  // name matches as a whole list item. For example, ",PS," is not found inside ",EPS,".
  for (const char* coder : {"MVG", "MSL", "TEXT", "LABEL", "EPHEMERAL", "URL", "PS", "PDF", "EPS", "XPS"}) {
    EXPECT_NE(policy.find(std::string(",") + coder + ",") != std::string::npos ||
                  policy.find(std::string("{") + coder + ",") != std::string::npos,
              false)
        << coder;
  }
  // Delegates are the external programs the library can run. Every one of them must be denied.
  EXPECT_NE(policy.find("domain=\"delegate\" rights=\"none\" pattern=\"*\""), std::string::npos);
  EXPECT_NE(policy.find("name=\"temporary-path\" value=\"/tmp/a*b/cache\""), std::string::npos);
  EXPECT_NE(policy.find("pattern=\"/tmp/a\\*b/cache/magick-*\""), std::string::npos);
}

// After ImageCacheDir has run, a further OnInitMagick with a different executable and folder must
// still return 0 and leave IsReady true.
TEST(MagickRuntimeTest, SecondInitChangesNothing) {
  twtest::ImageCacheDir();
  EXPECT_EQ(OnInitMagick("/proc/self/exe", "/elsewhere"), 0);
  EXPECT_TRUE(CMagickRuntime::IsReady());
}

// The library reports a failure as an exception record or, through Magick++,
// as an exception object; both forms name the same cause.
TEST(PictureFailureTest, BothFormsOfALibraryErrorGiveOneCause) {
  twtest::ImageCacheDir();
  const struct {
    MagickCore::ExceptionType severity;
    const char* reason;
    PictureFailure failure;
  } cases[] = {
      {MagickCore::ResourceLimitError, "width or height exceeds limit", PictureFailure::kTooLarge},
      {MagickCore::ResourceLimitError, "memory allocation failed", PictureFailure::kNoRoom},
      {MagickCore::CacheError, "cache resources exhausted", PictureFailure::kNoRoom},
      {MagickCore::CorruptImageError, "improper image header", PictureFailure::kDamaged},
      {MagickCore::CorruptImageWarning, "premature end of data segment", PictureFailure::kDamaged},
      {MagickCore::MissingDelegateError, "no decode delegate for this image format", PictureFailure::kUnreadable},
      {MagickCore::PolicyError, "not authorized", PictureFailure::kUnreadable},
      {MagickCore::CoderError, "Premature end of JPEG file", PictureFailure::kDamaged},
      {MagickCore::CoderError, "unsupported bit depth", PictureFailure::kUnreadable},
  };
  // Each case builds a fresh exception record with the library's own throw call, so the reason and
  // the x.jpg description are formatted as the library would format them. The same CoderError
  // severity maps to kDamaged or kUnreadable depending on the reason. A CorruptImageWarning still
  // counts as damaged, so FailureOf has to look at both severity and reason.
  for (const auto& c : cases) {
    MagickCore::ExceptionInfo* record = MagickCore::AcquireExceptionInfo();
    MagickCore::ThrowMagickException(record, GetMagickModule(), c.severity, c.reason, "`%s'", "x.jpg");
    EXPECT_EQ(FailureOf(*record), c.failure) << c.reason;
    try {
      // With quiet set to false, warnings throw as well. The CorruptImageWarning case depends on
      // this.
      Magick::throwException(record, false);  // frees the record when it throws
      ADD_FAILURE() << "nothing thrown for " << c.reason;
      // Reached only when nothing was thrown. The record then still belongs to this code and must
      // be freed here.
      MagickCore::DestroyExceptionInfo(record);
    } catch (const Magick::Exception& e) {
      EXPECT_EQ(FailureOf(e), c.failure) << c.reason;
    }
  }
}

// Every fixture is written at 64 x 48. The mislabelled row stores a PNG under a .jpg name, so the
// reported format must come from the content. The 100%d.jpg row needs the percent sequence in the
// name taken literally, not expanded into a frame number.
TEST(ReadInfoTest, EveryKindReportsItsFormatAndSize) {
  twtest::TempFolder dir;
  const struct {
    Fixture kind;
    const char* name;
    const char* format;
  } cases[] = {
      {Fixture::kPhotoJpeg, "photo.jpg", "JPEG"}, {Fixture::kAlphaPng, "alpha.png", "PNG"},
      {Fixture::kScreenshotPng, "shot.png", "PNG"}, {Fixture::kBmp, "pic.bmp", "BMP"},
      {Fixture::kGif, "anim.gif", "GIF"},         {Fixture::kTiff, "scan.tif", "TIFF"},
      {Fixture::kWebp, "web.webp", "WEBP"},       {Fixture::kAlphaPng, "mislabelled.jpg", "PNG"},
      {Fixture::kPhotoJpeg, "100%d.jpg", "JPEG"},
  };
  for (const auto& c : cases) {
    twtest::WriteFixture(c.kind, dir / c.name, 64, 48);
    const InfoResult r = ReadInfoOf(dir / c.name);
    // A successful read must also leave the error text empty.
    EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(r.format, c.format) << c.name;
    EXPECT_EQ(r.width, 64u) << c.name;
    EXPECT_EQ(r.height, 48u) << c.name;
    EXPECT_EQ(r.error, "") << c.name;
  }
}

// The rotated fixture is written at 64 x 48 but must be reported as 48 x 64. ReadInfo gives the
// size after the stored orientation is applied.
TEST(ReadInfoTest, RotatedPhotoReportsTheShownSize) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kRotatedJpeg, dir / "turned.jpg", 64, 48);
  const InfoResult r = ReadInfoOf(dir / "turned.jpg");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.width, 48u);
  EXPECT_EQ(r.height, 64u);
}

// Every input below must fail with a non-empty text. They are: a missing file, zero bytes, the
// first 40 bytes of a JPEG, plain text under a .png name, and an SVG and an MVG script that each
// pull in the whole JPEG by path. The last two are a directory with a picture name and a FIFO with
// no writer. The FIFO would block any reader that opened and read it, so ReadInfo has to refuse it
// without waiting.
TEST(ReadInfoTest, BadFilesFailWithATextAndClearTheOkByte) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "whole.jpg", 200, 150);
  const std::string whole = twtest::ReadBytes(dir / "whole.jpg");
  twtest::WriteBytes(dir / "empty.jpg", "");
  twtest::WriteBytes(dir / "cut.jpg", whole.substr(0, 40));
  twtest::WriteBytes(dir / "notes.png", "just some words, no picture at all\n");
  twtest::WriteBytes(dir / "hostile.svg",
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"10\" height=\"10\"><image xlink:href=\"" + (dir / "whole.jpg").string() +
                         "\" width=\"10\" height=\"10\"/></svg>");
  twtest::WriteBytes(dir / "hostile.mvg", "push graphic-context\nviewbox 0 0 10 10\nimage over 0,0 10,10 \"" +
                                              (dir / "whole.jpg").string() + "\"\npop graphic-context\n");
  fs::create_directory(dir / "folder.png");
  // mkfifo returns 0 on success. The ASSERT stops the test if the pipe could not be created.
  ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
  for (const char* name : {"missing.jpg", "empty.jpg", "cut.jpg", "notes.png", "hostile.svg", "hostile.mvg",
                           "folder.png", "pipe.jpg"}) {
    const InfoResult r = ReadInfoOf(dir / name);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_NE(r.error, "") << name;
  }
}

// The 320 x 240 rotated fixture must come out as 240 x 320. The turn is applied to the pixels, and
// the orientation tag is left undefined or top-left so a viewer does not turn the picture again.
// 2x2,1x1,1x1 is 4:2:0 chroma subsampling. Quality 35 must be carried into the file, and the
// output must be smaller than the input.
TEST(CompressTest, JpegIsSubsampledStrippedAndOriented) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kRotatedJpeg, dir / "in.jpg", 320, 240);
  const ZipResult r = Compress(kImgZipJpegBmp, JpegParam(35), dir / "in.jpg", dir / "out.jpg");
  ASSERT_EQ(r.code, 0) << r.error;
  EXPECT_EQ(r.error, "");
  Magick::Image out = Decode(dir / "out.jpg");
  EXPECT_EQ(out.magick(), "JPEG");
  EXPECT_EQ(out.columns(), 240u);
  EXPECT_EQ(out.rows(), 320u);
  EXPECT_EQ(out.attribute("jpeg:sampling-factor"), "2x2,1x1,1x1");
  EXPECT_TRUE(out.orientation() == MagickCore::UndefinedOrientation ||
              out.orientation() == MagickCore::TopLeftOrientation);
  EXPECT_EQ(out.quality(), 35u);
  EXPECT_LT(fs::file_size(dir / "out.jpg"), fs::file_size(dir / "in.jpg"));
}

// Each case gives a width and height, then the expected size. A value of -1 keeps the source's
// size on that side without keeping the aspect ratio, so -1, 30 gives 200 x 30. 50, 50 squeezes
// the 200 x 100 source into a square, and 1 x 1 must also be accepted.
TEST(CompressTest, SizeIsTheCallersOrKeptWhereMinusOne) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "in.jpg", 200, 100);
  const struct {
    int width, height;
    unsigned wantW, wantH;
  } cases[] = {{-1, -1, 200, 100}, {50, 50, 50, 50}, {-1, 30, 200, 30}, {1, 1, 1, 1}};
  for (const auto& c : cases) {
    ImgZipParam p = JpegParam(50);
    p.width = c.width;
    p.height = c.height;
    ASSERT_EQ(Compress(kImgZipJpegBmp, p, dir / "in.jpg", dir / "out.jpg").code, 0);
    Magick::Image out = Decode(dir / "out.jpg");
    EXPECT_EQ(out.columns(), c.wantW);
    EXPECT_EQ(out.rows(), c.wantH);
  }
}

// zipKind is the raw number: 2 goes with a JPEG or BMP format name, and 1 with an empty name for
// PNG output. BMP output must decode as BMP3. GIF, TIFF, WebP, alpha PNG, grey JPEG and CMYK JPEG
// sources all become JPEG, and every output keeps the 160-pixel width.
TEST(CompressTest, EveryKindCompressesToItsOutput) {
  twtest::TempFolder dir;
  const struct {
    Fixture kind;
    const char* in;
    int zipKind;
    const char* formatName;
    const char* out;
    const char* wantMagick;
  } cases[] = {
      {Fixture::kPhotoJpeg, "photo.jpg", 2, "JPEG", "photo_out.jpg", "JPEG"},
      {Fixture::kAlphaPng, "alpha.png", 1, "", "alpha_out.png", "PNG"},
      {Fixture::kScreenshotPng, "shot.png", 1, "", "shot_out.png", "PNG"},
      {Fixture::kBmp, "pic.bmp", 2, "BMP", "pic_out.bmp", "BMP3"},
      {Fixture::kGif, "anim.gif", 2, "JPEG", "anim_out.jpg", "JPEG"},
      {Fixture::kTiff, "scan.tif", 2, "JPEG", "scan_out.jpg", "JPEG"},
      {Fixture::kWebp, "web.webp", 2, "JPEG", "web_out.jpg", "JPEG"},
      {Fixture::kAlphaPng, "alpha2.png", 2, "JPEG", "alpha2_out.jpg", "JPEG"},
      {Fixture::kGrayJpeg, "gray.jpg", 2, "JPEG", "gray_out.jpg", "JPEG"},
      {Fixture::kCmykJpeg, "cmyk.jpg", 2, "JPEG", "cmyk_out.jpg", "JPEG"},
      {Fixture::kGrayJpeg, "gray.png", 1, "", "gray_out.png", "PNG"},
  };
  for (const auto& c : cases) {
    twtest::WriteFixture(c.kind, dir / c.in, 160, 120);
    ImgZipParam p;
    p.Reset();
    std::strcpy(p.formatName, c.formatName);
    // strcmp returns 0 on a match, so isBmp becomes 1 only for the BMP row. That row then leaves
    // quality at -1.
    p.isBmp = std::strcmp(c.formatName, "BMP") == 0;
    p.quality = p.isBmp ? -1 : 35;
    const ZipResult r = Compress(c.zipKind, p, dir / c.in, dir / c.out);
    ASSERT_EQ(r.code, 0) << c.in << ": " << r.error;
    Magick::Image out = Decode(dir / c.out);
    EXPECT_EQ(out.magick(), c.wantMagick) << c.in;
    EXPECT_EQ(out.columns(), 160u) << c.in;
  }
  // Transparency survives PNG and turns white in JPEG.
  Magick::Image png = Decode(dir / "alpha_out.png");
  // matte is true when the decoded PNG still has an alpha channel.
  EXPECT_TRUE(png.matte());
  Magick::Image jpg = Decode(dir / "alpha2_out.jpg");
  // The top-left pixel of the alpha fixture's JPEG output must be near white. Red and green above
  // 0.9 of full scale rule out flattening onto black, which would give values near 0.
  const Magick::ColorRGB corner = jpg.pixelColor(0, 0);
  EXPECT_GT(corner.red(), 0.9);
  EXPECT_GT(corner.green(), 0.9);
  // The screenshot fits a palette, so nothing was lost.
  Magick::Image shotIn = Decode(dir / "shot.png");
  Magick::Image shotOut = Decode(dir / "shot_out.png");
  // compare without a metric is Magick++'s pixel equality test. The screenshot's PNG output must
  // match the source exactly and also be smaller.
  EXPECT_TRUE(shotIn.compare(shotOut));
  EXPECT_LT(fs::file_size(dir / "shot_out.png"), fs::file_size(dir / "shot.png"));
}

// With a quality set, the compressor may also try a palette encoding and keep whichever result is
// smaller. palette.png therefore can be no larger than lossless.png. lossless.png itself must
// match the source pixels exactly.
TEST(CompressTest, PngKeepsTheSmallerOfPaletteAndLossless) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kAlphaPng, dir / "in.png", 200, 200);
  ImgZipParam lossless;
  lossless.Reset();  // quality -1: lossless only
  ASSERT_EQ(Compress(kImgZipPng, lossless, dir / "in.png", dir / "lossless.png").code, 0);
  ImgZipParam palette;
  palette.Reset();
  palette.quality = 21;
  ASSERT_EQ(Compress(kImgZipPng, palette, dir / "in.png", dir / "palette.png").code, 0);
  EXPECT_TRUE(Decode(dir / "in.png").compare(Decode(dir / "lossless.png")));
  EXPECT_LE(fs::file_size(dir / "palette.png"), fs::file_size(dir / "lossless.png"));
}

// A smooth picture stored without deflate is far larger than its pixels
// need: the lossless encoding still wins over the palette one.
TEST(CompressTest, PngOfAPoorlyStoredGradientStaysLossless) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kGradientPng, dir / "in.png", 512, 384);
  ImgZipParam p;
  p.Reset();
  p.quality = 50;
  ASSERT_EQ(Compress(kImgZipPng, p, dir / "in.png", dir / "out.png").code, 0);
  EXPECT_TRUE(Decode(dir / "in.png").compare(Decode(dir / "out.png")));
  // The pixels must match exactly and the file must shrink below a fiftieth of the input. Quality
  // 50 allows a palette, but here the compressor has to keep the lossless encoding.
  EXPECT_LT(fs::file_size(dir / "out.png"), fs::file_size(dir / "in.png") / 50);
}

// Pictures in Adobe RGB or ProPhoto come out as the sRGB colours their
// pixels, read through their profile, stand for: as close as an sRGB
// source comes out at the same setting.
TEST(CompressTest, ColourProfilesKeepTheLook) {
  twtest::TempFolder dir;
  const std::vector<twtest::Rgb8> colours = twtest::TestColours();
  const struct {
    twtest::Space space;
    const char* magick;
    int kind;
    const char* formatName;
  } cases[] = {
      {twtest::Space::kAdobeRgb, "JPEG", kImgZipJpegBmp, "JPEG"},
      {twtest::Space::kProPhoto, "JPEG", kImgZipJpegBmp, "JPEG"},
      {twtest::Space::kAdobeRgb, "PNG", kImgZipPng, ""},
      {twtest::Space::kProPhoto, "PNG", kImgZipPng, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magick);
    // largest[0] holds the worst patch difference for a plain sRGB source, and largest[1] the
    // worst for the profiled source. The profiled source may be at most 2 levels worse than the
    // sRGB one.
    int largest[2] = {0, 0};
    for (const twtest::Space space : {twtest::Space::kSrgb, c.space}) {
      // The sRGB test colours are converted into the target space and painted as patches. The
      // stored pixel values are then the ones a file in that space would hold for the same
      // colours.
      Magick::Image source = twtest::Patches(twtest::Convert(twtest::Space::kSrgb, space, colours));
      if (space != twtest::Space::kSrgb) {
        // Only the non-sRGB run embeds an ICC profile. The sRGB run has none and serves as the
        // baseline.
        const std::string icc = twtest::IccProfile(space);
        source.profile("ICC", Magick::Blob(icc.data(), icc.size()));
      }
      source.magick(c.magick);
      // Quality 100 keeps the loss from writing the source small, so most of the measured
      // difference comes from the compressor.
      source.quality(100);
      Magick::Blob blob;
      source.write(&blob);
      // The file has no extension, so the compressor must recognise the format from its bytes.
      twtest::WriteBytes(dir / "in", std::string(static_cast<const char*>(blob.data()), blob.length()));
      // want is what the decoded source means in sRGB: its patch values converted out of the
      // source space. Any loss from writing the source is already included in it.
      const std::vector<twtest::Rgb8> want =
          twtest::Convert(space, twtest::Space::kSrgb, twtest::PatchColours(Decode(dir / "in"), colours.size()));
      // JpegParam sets JPEG at quality 80. The format name is then replaced, and it is empty for
      // the PNG cases. Quality 80 stays in place for both compressors.
      ImgZipParam p = JpegParam(80);
      std::strcpy(p.formatName, c.formatName);
      ASSERT_EQ(Compress(c.kind, p, dir / "in", dir / "out").code, 0);
      const std::vector<twtest::Rgb8> got = twtest::PatchColours(Decode(dir / "out"), colours.size());
      largest[space == twtest::Space::kSrgb ? 0 : 1] = twtest::LargestDifference(got, want);
    }
    EXPECT_LE(largest[1], largest[0] + 2);
  }
}

// CMYK keeps every channel at full resolution, as the library's own writer
// does: its error stays that writer's at the same quality.
TEST(CompressTest, CmykJpegIsNotSubsampled) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kCmykJpeg, dir / "in.jpg", 320, 240);
  ASSERT_EQ(Compress(kImgZipJpegBmp, JpegParam(85), dir / "in.jpg", dir / "out.jpg").code, 0);
  const Magick::Image source = Decode(dir / "in.jpg");
  Magick::Image out = Decode(dir / "out.jpg");
  // The output must stay in CMYK, with all four channels at 1x1 sampling.
  EXPECT_EQ(out.colorSpace(), MagickCore::CMYKColorspace);
  EXPECT_EQ(out.attribute("jpeg:sampling-factor"), "1x1,1x1,1x1,1x1");
  // The reference is the library's own JPEG writer applied to the same decoded source at quality
  // 85. Its error against the source is the baseline, and the compressor may be at most 5% worse.
  Magick::Image reference = source;
  reference.magick("JPEG");
  reference.quality(85);
  Magick::Blob blob;
  reference.write(&blob);
  // Reading the blob back replaces the image with the decoded JPEG, so the compare measures that
  // writer's coding loss.
  reference.read(blob);
  const double referenceError = reference.compare(source, MagickCore::RootMeanSquaredErrorMetric);
  EXPECT_LE(out.compare(source, MagickCore::RootMeanSquaredErrorMetric), referenceError * 1.05);
}

TEST(CompressTest, TargetSizeSearchesTheQualityDown) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "in.jpg", 640, 480);
  ASSERT_EQ(Compress(kImgZipJpegBmp, JpegParam(70), dir / "in.jpg", dir / "free.jpg").code, 0);
  const auto freeSize = fs::file_size(dir / "free.jpg");
  ImgZipParam p = JpegParam(70);
  // A target of two thirds of the free size forces a lower quality. For example, a free result of
  // 30000 bytes gives a 20000-byte target, which the search must meet below quality 70.
  p.targetSize = static_cast<std::uint32_t>(freeSize * 2 / 3);
  ASSERT_EQ(Compress(kImgZipJpegBmp, p, dir / "in.jpg", dir / "sized.jpg").code, 0);
  EXPECT_LE(fs::file_size(dir / "sized.jpg"), p.targetSize);
  EXPECT_LT(Decode(dir / "sized.jpg").quality(), 70u);
  // Out of reach: the smallest result stands.
  p.targetSize = 100;
  ASSERT_EQ(Compress(kImgZipJpegBmp, p, dir / "in.jpg", dir / "tiny.jpg").code, 0);
  // Quality 1 is the floor the downward search reaches when no quality meets the target.
  EXPECT_EQ(Decode(dir / "tiny.jpg").quality(), 1u);
  // A target already met keeps the start quality.
  p.targetSize = static_cast<std::uint32_t>(freeSize * 2);
  ASSERT_EQ(Compress(kImgZipJpegBmp, p, dir / "in.jpg", dir / "roomy.jpg").code, 0);
  EXPECT_EQ(Decode(dir / "roomy.jpg").quality(), 70u);

  // The PNG half sets quality 49, so a palette encoding is allowed. It then asks for half the free
  // PNG size, and the output must fit within that target.
  ImgZipParam png;
  png.Reset();
  png.quality = 49;
  twtest::WriteFixture(Fixture::kAlphaPng, dir / "in.png", 300, 300);
  ASSERT_EQ(Compress(kImgZipPng, png, dir / "in.png", dir / "free.png").code, 0);
  png.targetSize = static_cast<std::uint32_t>(fs::file_size(dir / "free.png") / 2);
  ASSERT_EQ(Compress(kImgZipPng, png, dir / "in.png", dir / "sized.png").code, 0);
  EXPECT_LE(fs::file_size(dir / "sized.png"), png.targetSize);
}

// Resizing to 320 x 240 and setting an 8000-byte target give the run more steps than a plain
// compression, and all of them report on one scale. Each done value must be strictly greater than
// the one before, and the last must equal its total.
TEST(CompressTest, ProgressOnlyRisesAndEndsComplete) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "in.jpg", 640, 480);
  RecordingProgress progress;
  ImgZipParam p = JpegParam(40);
  p.width = 320;
  p.height = 240;
  p.targetSize = 8000;
  p.progress = &progress;
  ASSERT_EQ(Compress(kImgZipJpegBmp, p, dir / "in.jpg", dir / "out.jpg").code, 0);
  ASSERT_FALSE(progress.values.empty());
  for (std::size_t i = 1; i < progress.values.size(); ++i) EXPECT_GT(progress.values[i], progress.values[i - 1]);
  EXPECT_EQ(progress.values.back(), progress.totals.back());
}

// stopAt 0 refuses the very first report, while 300 and 700 stop part way through. Each time the
// compression must fail with a text and delete the empty file placed at the target beforehand.
TEST(CompressTest, AFalseAnswerStopsAndRemovesTheTarget) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "in.jpg", 640, 480);
  for (int stopAt : {0, 300, 700}) {
    twtest::WriteBytes(dir / "out.jpg", "");  // reserved by the caller
    RecordingProgress progress(stopAt);
    ImgZipParam p = JpegParam(40);
    p.progress = &progress;
    const ZipResult r = Compress(kImgZipJpegBmp, p, dir / "in.jpg", dir / "out.jpg");
    EXPECT_NE(r.code, 0) << stopAt;
    EXPECT_NE(r.error, "") << stopAt;
    EXPECT_FALSE(fs::exists(dir / "out.jpg")) << stopAt;
  }
}

TEST(CompressTest, BadSourcesFailAndLeaveNoOutput) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "whole.jpg", 200, 150);
  const std::string whole = twtest::ReadBytes(dir / "whole.jpg");
  twtest::WriteBytes(dir / "cut.png", whole.substr(0, 60));
  // Cut in the middle of the pixel data: the decoder only warns, and would
  // fill the rest with grey.
  twtest::WriteBytes(dir / "half.jpg", whole.substr(0, whole.size() / 2));
  twtest::WriteBytes(dir / "empty.jpg", "");
  // A header that claims 100000 x 100000 pixels.
  std::string bmp("BM", 2);
  // put32 and put16 append little-endian fields, as the BMP header stores them. For example,
  // put32(0x01020304) appends the bytes 04 03 02 01.
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF); };
  auto put16 = [&](std::uint16_t v) { bmp += static_cast<char>(v & 0xFF); bmp += static_cast<char>(v >> 8); };
  // File header: the total size of 54 header bytes plus 64 pixel bytes, a reserved 0, and a pixel
  // offset of 54. Then the 40-byte info header starts: width and height of 100000, one plane, and
  // 24 bits per pixel.
  put32(54 + 64); put32(0); put32(54); put32(40); put32(100000); put32(100000); put16(1); put16(24);
  // The rest of the info header: no compression, an image size of 0, the two resolution fields,
  // and palette counts of zero.
  put32(0); put32(0); put32(2835); put32(2835); put32(0); put32(0);
  // Only 64 pixel bytes follow, far fewer than the header claims. The cause must still be the
  // size, kTooLarge, not damage from the short data.
  bmp += std::string(64, '\x7f');
  twtest::WriteBytes(dir / "huge.bmp", bmp);
  twtest::WriteBytes(dir / "hostile.svg",
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"10\" height=\"10\"><image xlink:href=\"" + (dir / "whole.jpg").string() +
                         "\" width=\"10\" height=\"10\"/></svg>");
  twtest::WriteBytes(dir / "notes.jpg", "just some words, no picture at all");
  // One cause each, with its one text, whatever the format; the library's
  // wording and source positions stay out of it.
  const struct {
    const char* name;
    PictureFailure failure;
  } cases[] = {
      {"missing.jpg", PictureFailure::kFile},     {"cut.png", PictureFailure::kDamaged},
      {"half.jpg", PictureFailure::kDamaged},     {"empty.jpg", PictureFailure::kDamaged},
      {"huge.bmp", PictureFailure::kTooLarge},    {"hostile.svg", PictureFailure::kUnreadable},
      {"notes.jpg", PictureFailure::kUnreadable},
  };
  // Each bad source goes through a compressor and then, except for half.jpg, through ReadInfo.
  // Both must report the same cause, and the error text must be exactly PictureFailureText for
  // that cause.
  for (const auto& c : cases) {
    const fs::path target = dir / (std::string(c.name) + ".out.jpg");
    // An empty file is placed at the target first, and the failed compression must delete it.
    twtest::WriteBytes(target, "");
    std::shared_ptr<IImgZip> zip(CreateImgZip(kImgZipJpegBmp));
    zip->SetParam(JpegParam(35));
    EXPECT_NE(zip->Compress((dir / c.name).c_str(), target.c_str()), 0) << c.name;
    EXPECT_EQ(zip->GetFailure(), c.failure) << c.name << ": " << zip->GetErrorText();
    EXPECT_STREQ(zip->GetErrorText(), PictureFailureText(c.failure)) << c.name;
    EXPECT_FALSE(fs::exists(target)) << c.name;
    if (std::string_view(c.name) == "half.jpg") continue;  // its header alone reads well
    IImgConvert* convert = CrceateImgConvert();
    ImgInfo info{};
    EXPECT_FALSE(convert->ReadInfo(&info, (dir / c.name).c_str(), 0, 0)) << c.name;
    EXPECT_EQ(convert->GetFailure(), c.failure) << c.name << ": " << convert->GetErrorText();
    EXPECT_STREQ(convert->GetErrorText(), PictureFailureText(c.failure)) << c.name;
    ReleaseImgConvert(convert);
  }
  // Nothing else appeared in the folder.
  std::vector<std::string> names;
  // The sort makes the comparison independent of directory order. Every .out.jpg target must be
  // gone, and missing.jpg was never created.
  for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cut.png", "empty.jpg", "half.jpg", "hostile.svg", "huge.bmp",
                                             "notes.jpg", "whole.jpg"}));
}

// Both checks compare the bytes after the failed call. A compressor that truncated the target
// before failing, or wrote through the link, would change what is read back.
TEST(CompressTest, NeverWritesOverTheSourceOrThroughALink) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "in.jpg", 100, 80);
  const std::string before = twtest::ReadBytes(dir / "in.jpg");
  EXPECT_NE(Compress(kImgZipJpegBmp, JpegParam(35), dir / "in.jpg", dir / "in.jpg").code, 0);
  EXPECT_EQ(twtest::ReadBytes(dir / "in.jpg"), before);

  twtest::WriteBytes(dir / "victim.txt", "keep me");
  fs::create_symlink(dir / "victim.txt", dir / "link.jpg");
  EXPECT_NE(Compress(kImgZipJpegBmp, JpegParam(35), dir / "in.jpg", dir / "link.jpg").code, 0);
  EXPECT_EQ(twtest::ReadBytes(dir / "victim.txt"), "keep me");
}

// % and [0] in file names must be taken literally on both sides. The input is found under its real
// name, and the output lands at out%03d.jpg, not at a numbered out000.jpg.
TEST(CompressTest, FileNamesAreNeverInterpreted) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "pic%d[0].jpg", 100, 80);
  const ZipResult r = Compress(kImgZipJpegBmp, JpegParam(35), dir / "pic%d[0].jpg", dir / "out%03d.jpg");
  ASSERT_EQ(r.code, 0) << r.error;
  EXPECT_TRUE(fs::exists(dir / "out%03d.jpg"));
  EXPECT_FALSE(fs::exists(dir / "out000.jpg"));
}

// Kinds 0 and 3 lie on either side of the two kinds the tests use. Both must give nullptr instead
// of a default compressor.
TEST(CompressTest, UnknownKindIsNull) {
  EXPECT_EQ(CreateImgZip(0), nullptr);
  EXPECT_EQ(CreateImgZip(3), nullptr);
}

// Eight threads share four inputs, two threads per input, and each writes its own output at its
// own quality. results is sized before the threads start, and each thread writes only its own
// index.
TEST(CompressTest, SeveralCompressionsRunAtOnce) {
  twtest::TempFolder dir;
  const Fixture kinds[] = {Fixture::kPhotoJpeg, Fixture::kAlphaPng, Fixture::kTiff, Fixture::kWebp};
  for (int i = 0; i < 4; ++i) twtest::WriteFixture(kinds[i], dir / ("in" + std::to_string(i)), 400, 300);
  std::vector<ZipResult> results(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      const bool png = kinds[i % 4] == Fixture::kAlphaPng;
      // The PNG branch value-initialises the parameters and then calls Reset, so it starts from
      // the same defaults as JpegParam.
      ImgZipParam p = png ? ImgZipParam{} : JpegParam(30 + i);
      if (png) {
        p.Reset();
        p.quality = 30 + i;
      }
      results[i] = Compress(png ? kImgZipPng : kImgZipJpegBmp, p, dir / ("in" + std::to_string(i % 4)),
                            dir / ("out" + std::to_string(i)));
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(results[i].code, 0) << i << ": " << results[i].error;
    EXPECT_GT(fs::file_size(dir / ("out" + std::to_string(i))), 0u) << i;
  }
}

// Real pictures that the library reads with a warning still compress.
TEST(CompressTest, PicturesReadWithAWarningStillCompress) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "clean.jpg", 320, 240);
  const std::string clean = twtest::ReadBytes(dir / "clean.jpg");
  // FF D8 is the JPEG start marker and FF E0 the APP0 marker. The splices below depend on APP0
  // coming first.
  ASSERT_EQ(clean.substr(0, 4), std::string("\xFF\xD8\xFF\xE0", 4));
  // The APP0 length is big-endian in bytes 4 and 5. It counts its own two bytes but not the
  // marker, so 4 plus the length is the offset of the next marker. With a length of 16, afterApp0
  // is 20.
  const std::size_t afterApp0 = 4 + ((static_cast<unsigned char>(clean[4]) << 8) | static_cast<unsigned char>(clean[5]));
  // An XMP packet cut in the middle of a tag.
  const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                          "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF";
  // The APP1 length also counts its two length bytes, hence the size plus 2, written high byte
  // first.
  const std::size_t app1Length = xmp.size() + 2;
  const std::string app1 = std::string("\xFF\xE1", 2) + static_cast<char>(app1Length >> 8) +
                           static_cast<char>(app1Length & 0xFF) + xmp;
  // Both files are the clean JPEG with bytes spliced in right after APP0. The first gets an XMP
  // segment whose XML stops inside the RDF opening tag. The second gets three zero bytes where the
  // next marker should begin.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut-xmp.jpg", clean.substr(0, afterApp0) + app1 + clean.substr(afterApp0)},
      {"junk-before-marker.jpg", clean.substr(0, afterApp0) + std::string("\x00\x00\x00", 3) + clean.substr(afterApp0)},
  };
  for (const auto& c : cases) {
    twtest::WriteBytes(dir / c.name, c.bytes);
    for (const int kind : {kImgZipJpegBmp, kImgZipPng}) {
      ImgZipParam p = JpegParam(40);
      // The PNG compressor gets plain Reset defaults, dropping the JPEG format name and quality.
      if (kind == kImgZipPng) p.Reset();
      const fs::path out = dir / (std::string("out-") + c.name);
      const ZipResult r = Compress(kind, p, dir / c.name, out);
      ASSERT_EQ(r.code, 0) << c.name << " " << kind << ": " << r.error;
      Magick::Image decoded = Decode(out);
      EXPECT_EQ(decoded.columns(), 320u) << c.name;
    }
  }
}

// Phones and cut-short downloads leave JPEGs without their end marker; the
// scan is whole, so the picture is too, and comes out as the whole file does.
TEST(CompressTest, AJpegMissingOnlyItsEndMarkerIsWhole) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "whole.jpg", 320, 240);
  const std::string whole = twtest::ReadBytes(dir / "whole.jpg");
  // FF D9 is the end-of-image marker. The fixture must end with it so that cutting two bytes
  // removes exactly that marker.
  ASSERT_EQ(whole.substr(whole.size() - 2), std::string("\xFF\xD9", 2));
  twtest::WriteBytes(dir / "no-end.jpg", whole.substr(0, whole.size() - 2));
  // Cut inside the scan as well: still refused.
  twtest::WriteBytes(dir / "no-tail.jpg", whole.substr(0, whole.size() - 40));
  for (const int kind : {kImgZipJpegBmp, kImgZipPng}) {
    ImgZipParam p = JpegParam(40);
    if (kind == kImgZipPng) p.Reset();
    const ZipResult reference = Compress(kind, p, dir / "whole.jpg", dir / "out-whole");
    ASSERT_EQ(reference.code, 0) << reference.error;
    const ZipResult r = Compress(kind, p, dir / "no-end.jpg", dir / "out-no-end");
    ASSERT_EQ(r.code, 0) << kind << ": " << r.error;
    // Without its last two bytes, the file must give output byte-identical to the whole file's, in
    // both compressors.
    EXPECT_EQ(twtest::ReadBytes(dir / "out-no-end"), twtest::ReadBytes(dir / "out-whole")) << kind;
    const ZipResult cut = Compress(kind, p, dir / "no-tail.jpg", dir / "out-no-tail");
    // Cutting 40 bytes from the end reaches into the scan data, so this file must fail as damaged.
    EXPECT_NE(cut.code, 0) << kind;
    EXPECT_EQ(cut.error, PictureFailureText(PictureFailure::kDamaged)) << kind;
  }
  // ReadInfo must also accept the file without its end marker and report the full width.
  EXPECT_EQ(ReadInfoOf(dir / "no-end.jpg").width, 320u);
}

// The end marker is supplied only where the decoder would still notice a cut:
// every scan the frame needs is there, and a scan running into the end is
// Huffman-coded. Cut files never come out as a success, whole ones lacking
// only the marker come out as the whole file does. Zeros after the data (a
// preallocated download, an interrupted copy) are no scan data: a cut padded
// with them is still cut, a whole file padded with them still whole.
TEST(CompressTest, AJpegCutInsideOrBetweenItsScansIsRefusedInEveryCoding) {
  using twtest::JpegCoding;
  const struct {
    const char* name;
    JpegCoding coding;
    bool acceptedWithoutEndMarker;
  } codings[] = {
      {"huffman", JpegCoding::kHuffman, true},
      // An arithmetic decoder reads past its data without a word, so a scan
      // that runs to the end of the bytes cannot be told from a cut one.
      {"arithmetic", JpegCoding::kArithmetic, false},
      {"scan-per-component", JpegCoding::kScanPerComponent, true},
      {"progressive", JpegCoding::kProgressive, true},
  };
  twtest::TempFolder dir;
  for (const auto& c : codings) {
    const std::string whole = twtest::EncodeJpeg(c.coding, 320, 240);
    ASSERT_EQ(whole.substr(whole.size() - 2), std::string("\xFF\xD9", 2)) << c.name;
    const std::string name = c.name;
    twtest::WriteBytes(dir / (name + ".jpg"), whole);
    // The compressor's output for the whole file is the reference. Each accepted variant below is
    // compared to it byte for byte.
    const ZipResult reference = Compress(kImgZipJpegBmp, JpegParam(40), dir / (name + ".jpg"), dir / "out-whole");
    ASSERT_EQ(reference.code, 0) << c.name << ": " << reference.error;
    const std::string noEnd = whole.substr(0, whole.size() - 2);
    // zeros is as long as the whole file, so each padding at least doubles the file's length.
    const std::string zeros(whole.size(), '\0');

    const struct {
      const char* name;
      std::string bytes;
      bool whole;
    } wholes[] = {
        {"no end marker", noEnd, c.acceptedWithoutEndMarker},
        {"no end marker, zeros after", noEnd + zeros, c.acceptedWithoutEndMarker},
        {"zeros after the end marker", whole + zeros, true},
    };
    for (const auto& w : wholes) {
      twtest::WriteBytes(dir / "padded.jpg", w.bytes);
      const ZipResult r = Compress(kImgZipJpegBmp, JpegParam(40), dir / "padded.jpg", dir / "out-padded");
      // For the arithmetic coding, whole is false in the first two rows. A file lacking only its
      // marker must then be refused as damaged, while the file with zeros after its marker still
      // matches the reference.
      if (w.whole) {
        ASSERT_EQ(r.code, 0) << c.name << ", " << w.name << ": " << r.error;
        EXPECT_EQ(twtest::ReadBytes(dir / "out-padded"), twtest::ReadBytes(dir / "out-whole")) << c.name << ", " << w.name;
      } else {
        EXPECT_EQ(r.error, PictureFailureText(PictureFailure::kDamaged)) << c.name << ", " << w.name;
      }
    }

    // Every coding gets a cut at half and one at nine tenths of the file. FF DA is the
    // start-of-scan marker, and byte stuffing in the scan data means it appears only as a real
    // marker. Searching from firstScan + 2 skips the first marker's own bytes. A cut just before
    // the second scan leaves the first scan whole but the frame incomplete.
    std::vector<std::string> cuts = {whole.substr(0, whole.size() / 2), whole.substr(0, whole.size() * 9 / 10)};
    const std::size_t firstScan = whole.find("\xFF\xDA");
    const std::size_t secondScan = whole.find("\xFF\xDA", firstScan + 2);
    if (secondScan != std::string::npos) cuts.push_back(whole.substr(0, secondScan));
    // Half-way into the last scan: the third of one scan per colour.
    const std::size_t lastScan = whole.rfind("\xFF\xDA");
    // A cut halfway from the last scan's marker to the end lands inside that scan. For example,
    // with the marker at 5000 in a 9000-byte file, the cut is at 7000.
    if (lastScan != firstScan) cuts.push_back(whole.substr(0, (lastScan + whole.size()) / 2));
    // Only the scan-per-component and progressive codings have more than one scan. They get four
    // cuts, and the other codings get two.
    ASSERT_EQ(cuts.size(), c.coding == JpegCoding::kScanPerComponent || c.coding == JpegCoding::kProgressive ? 4u : 2u)
        << c.name;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      const std::string& cut = cuts[i];
      // Each cut is tried as it is, then padded with zeros to the whole size and to twice that.
      // This checks that zeros standing where data is missing never pass as scan data. When padTo
      // equals the cut's size, the padding is empty.
      for (const std::size_t padTo : {cut.size(), whole.size(), 2 * whole.size()}) {
        twtest::WriteBytes(dir / "cut.jpg", cut + std::string(padTo - cut.size(), '\0'));
        twtest::WriteBytes(dir / "out-cut", "");  // reserved by the caller
        const ZipResult r = Compress(kImgZipJpegBmp, JpegParam(40), dir / "cut.jpg", dir / "out-cut");
        const std::string what = name + " cut " + std::to_string(i) + " padded to " + std::to_string(padTo);
        EXPECT_NE(r.code, 0) << what;
        EXPECT_EQ(r.error, PictureFailureText(PictureFailure::kDamaged)) << what;
        EXPECT_FALSE(fs::exists(dir / "out-cut")) << what;
      }
    }
  }
}

namespace {

// The photograph-like fixture in the library's own writer for `magick`.
std::string PictureAs(const fs::path& dir, const std::string& magick, MagickCore::CompressionType compression) {
  // The 96 x 64 JPEG fixture is decoded and rewritten in the given format, at 8-bit depth and with
  // the given compression. The result is returned as bytes so each caller can store it under its
  // own name.
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "source.jpg", 96, 64);
  Magick::Image image = Decode(dir / "source.jpg");
  image.magick(magick);
  image.depth(8);
  image.compressType(compression);
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// Compresses bytes stored as `name`; the failure, kNone on success.
PictureFailure CompressBytes(const fs::path& dir, const std::string& name, const std::string& bytes) {
  twtest::WriteBytes(dir / name, bytes);
  // An empty output is put in place first, so the later check that it is gone shows the failed run
  // deleted it.
  twtest::WriteBytes(dir / "out.jpg", "");  // reserved by the caller
  std::shared_ptr<IImgZip> zip(CreateImgZip(kImgZipJpegBmp));
  zip->SetParam(JpegParam(40));
  // On success, the output is left for the next call to overwrite, and no further checks are made.
  if (zip->Compress((dir / name).c_str(), (dir / "out.jpg").c_str()) == 0) return PictureFailure::kNone;
  EXPECT_STREQ(zip->GetErrorText(), PictureFailureText(zip->GetFailure())) << name;
  EXPECT_FALSE(fs::exists(dir / "out.jpg")) << name;
  return zip->GetFailure();
}

}  // namespace

// Cut files of every format end as damaged, never as pictures with blank
// rows: also those whose decoder does not say that it ran short (SGI with
// run-length rows, OpenEXR), and those that carry no signature, whose
// header the file's extension lets the decoder read.
TEST(CompressTest, CutPicturesAreDamagedInEveryFormat) {
  twtest::TempFolder dir;
  const struct {
    const char* name;
    const char* magick;
    MagickCore::CompressionType compression;
  } formats[] = {
      {"runs.sgi", "SGI", MagickCore::RLECompression},   {"plain.sgi", "SGI", MagickCore::NoCompression},
      {"zip.exr", "EXR", MagickCore::ZipCompression},    {"plain.exr", "EXR", MagickCore::NoCompression},
      {"piz.exr", "EXR", MagickCore::PizCompression},    {"pic.tga", "TGA", MagickCore::NoCompression},
      {"pic.wbmp", "WBMP", MagickCore::NoCompression},   {"pic.mtv", "MTV", MagickCore::NoCompression},
      {"pic.avs", "AVS", MagickCore::NoCompression},     {"pic.otb", "OTB", MagickCore::NoCompression},
  };
  for (const auto& f : formats) {
    const std::string whole = PictureAs(dir.Path(), f.magick, f.compression);
    // Each whole file must exceed 200 bytes and compress cleanly, so a later damaged result comes
    // from the cut and not from the format. For a 1000-byte file, the cuts fall at 200, 350, 500,
    // 650, 800, 900 and 990 bytes.
    ASSERT_GT(whole.size(), 200u) << f.name;
    EXPECT_EQ(CompressBytes(dir.Path(), f.name, whole), PictureFailure::kNone) << f.name;
    for (const int percent : {20, 35, 50, 65, 80, 90, 99}) {
      const std::string cut = whole.substr(0, whole.size() * percent / 100);
      EXPECT_EQ(CompressBytes(dir.Path(), f.name, cut), PictureFailure::kDamaged) << f.name << " cut at " << percent;
    }
  }
}

// JPEGs in codings the decoder lacks (12-bit samples, lossless) are whole
// files of a kind that is not read, not damaged ones; the frame header says
// which they are.
TEST(CompressTest, JpegCodingsTheDecoderLacksAreNotRead) {
  twtest::TempFolder dir;
  const std::string whole = twtest::EncodeJpeg(twtest::JpegCoding::kHuffman, 64, 48);
  // FF C0 is the baseline frame marker. After it come a two-byte length, the sample precision at
  // offset 4, then the height and width.
  const std::size_t frame = whole.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  std::string twelveBit = whole;
  // C1 marks an extended sequential frame, and setting the precision to 12 makes it a 12-bit
  // frame. C3 below marks a lossless frame and C5 a hierarchical one. The rest of each file stays
  // baseline.
  twelveBit[frame + 1] = '\xC1';
  twelveBit[frame + 4] = 12;
  std::string lossless = whole;
  lossless[frame + 1] = '\xC3';
  std::string hierarchical = whole;
  hierarchical[frame + 1] = '\xC5';
  // whole.substr(0, frame + 6) ends after the precision byte and the first height byte, inside the
  // frame header.
  const struct {
    const char* name;
    std::string bytes;
    PictureFailure failure;
  } cases[] = {
      {"12-bit.jpg", twelveBit, PictureFailure::kUnreadable},
      {"lossless.jpg", lossless, PictureFailure::kUnreadable},
      {"hierarchical.jpg", hierarchical, PictureFailure::kUnreadable},
      // An 8-bit file cut inside its frame header stays damaged.
      {"cut-frame.jpg", whole.substr(0, frame + 6), PictureFailure::kDamaged},
  };
  // The compressor and ReadInfo must give the same cause: unreadable for a frame kind the decoder
  // lacks, and damaged for the cut frame.
  for (const auto& c : cases) {
    EXPECT_EQ(CompressBytes(dir.Path(), c.name, c.bytes), c.failure) << c.name;
    IImgConvert* convert = CrceateImgConvert();
    ImgInfo info{};
    EXPECT_FALSE(convert->ReadInfo(&info, (dir / c.name).c_str(), 0, 0)) << c.name;
    EXPECT_EQ(convert->GetFailure(), c.failure) << c.name;
    ReleaseImgConvert(convert);
  }
}

namespace {

// The library's memory, with growth past a size refused.
std::atomic<std::size_t> gGrowthLimit{0};
// Replaces the library's resize handler. Any request over the limit fails as an exhausted realloc
// would, returning null and leaving the block untouched. Smaller requests go to std::realloc. With
// a 256 KiB limit, growing a buffer to 300000 bytes fails.
void* Grow(void* block, std::size_t size) {
  const std::size_t limit = gGrowthLimit.load();
  return limit != 0 && size > limit ? nullptr : std::realloc(block, size);
}

// Swaps only the resize handler for the lifetime of the object. The constructor saves all three
// handlers, installs Grow for resizing, and then sets the limit. The destructor clears the limit
// before restoring the saved handlers, so no resize in between is refused. Acquire and destroy
// never change, so each block is freed by the routine that matches how it was allocated.
class LimitedGrowth {
 public:
  explicit LimitedGrowth(std::size_t limit) {
    MagickCore::GetMagickMemoryMethods(&acquire_, &resize_, &destroy_);
    MagickCore::SetMagickMemoryMethods(acquire_, &Grow, destroy_);
    gGrowthLimit = limit;
  }
  ~LimitedGrowth() {
    gGrowthLimit = 0;
    MagickCore::SetMagickMemoryMethods(acquire_, resize_, destroy_);
  }
  LimitedGrowth(const LimitedGrowth&) = delete;
  LimitedGrowth& operator=(const LimitedGrowth&) = delete;

 private:
  MagickCore::AcquireMemoryHandler acquire_ = nullptr;
  MagickCore::ResizeMemoryHandler resize_ = nullptr;
  MagickCore::DestroyMemoryHandler destroy_ = nullptr;
};

}  // namespace

// The encoded bytes grow in the library's memory: when that runs out, the
// cause is no room, whatever the coder calls its failed write, and no
// output is left, also from a coder that does not check its writes.
TEST(CompressTest, NoRoomForTheEncodedBytesIsNoRoom) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "photo.png", 1200, 900);
  // Past the first blocks: a failed growth among the header's first bytes
  // ends the library's writers in an assertion.
  constexpr std::size_t kLimit = 256 * 1024;
  ImgZipParam lossless;
  lossless.Reset();
  lossless.quality = -1;  // the library's own PNG writer
  // JpegParam(-1) leaves the quality unset. isBmp then selects BMP output from the JPEG/BMP
  // compressor.
  ImgZipParam bmp = JpegParam(-1);
  bmp.isBmp = 1;
  const struct {
    const char* name;
    int kind;
    ImgZipParam param;
  } cases[] = {{"png", kImgZipPng, lossless}, {"jpeg", kImgZipJpegBmp, JpegParam(95)}, {"bmp", kImgZipJpegBmp, bmp}};
  for (const auto& c : cases) {
    const fs::path out = dir / (std::string("out.") + c.name);
    // Each case first runs without a limit, to show that it succeeds and that its output exceeds
    // the limit. The limited run therefore has to grow its buffer past what Grow allows.
    ASSERT_EQ(Compress(c.kind, c.param, dir / "photo.png", out).code, 0) << c.name;
    ASSERT_GT(fs::file_size(out), kLimit) << c.name;
    // The unlimited output is removed and an empty file put back, so the failed run can be seen to
    // delete it.
    fs::remove(out);
    twtest::WriteBytes(out, "");  // reserved by the caller
    ZipResult r;
    {
      // The limit covers only this second Compress. Leaving the inner scope restores the handlers
      // before the checks run.
      const LimitedGrowth limit(kLimit);
      r = Compress(c.kind, c.param, dir / "photo.png", out);
    }
    EXPECT_NE(r.code, 0) << c.name;
    EXPECT_EQ(r.error, PictureFailureText(PictureFailure::kNoRoom)) << c.name;
    EXPECT_FALSE(fs::exists(out)) << c.name;
  }
}

TEST(ColorCountTest, StopsPastTheLimit) {
  // 16 x 16 pixels, each a colour of its own.
  Magick::Image image(Magick::Geometry(16, 16), Magick::Color("black"));
  image.modifyImage();
  for (unsigned y = 0; y < 16; ++y) {
    for (unsigned x = 0; x < 16; ++x) {
      // Each pixel gets its own red and green fraction, from 1/17 to 16/17, so all 256 pixels
      // differ.
      image.pixelColor(x, y, Magick::ColorRGB((x + 1) / 17.0, (y + 1) / 17.0, 0.5));
    }
  }
  // The third argument is asked whether to keep going. always lets the count run to the end.
  const auto always = [] { return true; };
  EXPECT_TRUE(HasAtMostColors(image, 256, always));
  EXPECT_TRUE(HasAtMostColors(image, 300, always));
  // 256 colours pass at a limit of 256 or 300, but not at 255.
  EXPECT_FALSE(HasAtMostColors(image, 255, always));
  EXPECT_FALSE(HasAtMostColors(image, 256, [] { return false; }));  // stopped
  // A 4000 x 40 image of one colour must pass at a limit of 1, however many pixels it has.
  Magick::Image flat(Magick::Geometry(4000, 40), Magick::Color("red"));
  EXPECT_TRUE(HasAtMostColors(flat, 1, always));
}

TEST(ColorCountTest, CountsUpToTheLimit) {
  // 16 x 4 pixels in 16 colours, one a column.
  Magick::Image image(Magick::Geometry(16, 4), Magick::Color("black"));
  image.modifyImage();
  for (unsigned y = 0; y < 4; ++y) {
    // x / 15.0 gives 16 red levels from 0 to 1, one per column, and the four rows repeat them.
    for (unsigned x = 0; x < 16; ++x) image.pixelColor(x, y, Magick::ColorRGB(x / 15.0, 0.25, 0.75));
  }
  const auto always = [] { return true; };
  // The exact count is returned while it stays within the limit, including when it equals it (16
  // at limit 16). Past the limit, or when the callback stops the count, the result is some value
  // above the limit rather than a true count.
  EXPECT_EQ(CountColorsUpTo(image, 256, always), 16u);
  EXPECT_EQ(CountColorsUpTo(image, 16, always), 16u);
  EXPECT_GT(CountColorsUpTo(image, 15, always), 15u);                   // more than the limit
  EXPECT_GT(CountColorsUpTo(image, 256, [] { return false; }), 256u);  // stopped: not known
}

// A stop asked while a PNG is being encoded ends the encoding itself, not
// only the next step after it.
TEST(CompressTest, StopActsWhileAPngIsEncoded) {
  twtest::TempFolder dir;
  twtest::WriteFixture(Fixture::kPhotoJpeg, dir / "in.jpg", 1600, 1200);
  twtest::WriteBytes(dir / "out.png", "");
  // The callback refuses the first report of 600 or more on the shared progress scale. That
  // refusing report is recorded too, so values.back() is at least 600.
  RecordingProgress progress(600);
  ImgZipParam p;
  p.Reset();
  p.quality = 40;
  p.progress = &progress;
  const ZipResult r = Compress(kImgZipPng, p, dir / "in.jpg", dir / "out.png");
  // The stopped PNG run must fail and delete the empty file placed at the target.
  EXPECT_NE(r.code, 0);
  EXPECT_FALSE(fs::exists(dir / "out.png"));
  ASSERT_FALSE(progress.values.empty());
  // The first report at or past the stop came from inside the encoder, before
  // the halfway mark of the encoding stage (770).
  EXPECT_GE(progress.values.back(), 600);
  EXPECT_LT(progress.values.back(), 770);
}
