// The program's own ceilings on picture size, memory and disk hold under a
// system policy that allows far more: this program starts the library with
// such a policy in front of the installed one.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/image/CMagickRuntime.h"
#include "platform/image/ImageLibrary.h"
#include "platform/image/PictureFailure.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/image/ImageTestEnv.h"

using namespace tw::image;
namespace fs = std::filesystem;

namespace {

// Written before main, so before the library reads its configuration.
struct PermissivePolicy {
  PermissivePolicy() : dir("tw-open-policy") {
    twtest::WriteBytes(fs::path(dir.Path()) / "policy.xml",
                       "<policymap>\n"
                       "  <policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>\n"
                       "  <policy domain=\"resource\" name=\"map\" value=\"32GiB\"/>\n"
                       "  <policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
                       "  <policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
                       "  <policy domain=\"resource\" name=\"area\" value=\"16GP\"/>\n"
                       "  <policy domain=\"resource\" name=\"disk\" value=\"64GiB\"/>\n"
                       "</policymap>\n");
    ::setenv("MAGICK_CONFIGURE_PATH", dir.Path().c_str(), 1);
  }
  twtest::TempDir dir;
};
const PermissivePolicy g_policy;

// A small JPEG whose frame header claims another size.
std::string JpegClaiming(const twtest::TempFolder& dir, std::uint32_t width, std::uint32_t height) {
  twtest::WriteFixture(twtest::Fixture::kPhotoJpeg, dir / "small.jpg", 64, 48);
  std::string bytes = twtest::ReadBytes(dir / "small.jpg");
  const std::size_t sof = bytes.find("\xFF\xC0");
  EXPECT_NE(sof, std::string::npos);
  bytes[sof + 5] = static_cast<char>(height >> 8);
  bytes[sof + 6] = static_cast<char>(height & 0xFF);
  bytes[sof + 7] = static_cast<char>(width >> 8);
  bytes[sof + 8] = static_cast<char>(width & 0xFF);
  return bytes;
}

}  // namespace

TEST(PictureLimitsTest, TheProgramsCeilingsHoldUnderAnOpenPolicy) {
  twtest::ImageCacheDir();
  ASSERT_NE(std::getenv("MAGICK_CONFIGURE_PATH"), nullptr);
  const struct {
    MagickCore::ResourceType type;
    std::uint64_t ceiling;
  } cases[] = {
      {MagickCore::WidthResource, CMagickRuntime::kMaxSide},   {MagickCore::HeightResource, CMagickRuntime::kMaxSide},
      {MagickCore::AreaResource, CMagickRuntime::kMaxArea},    {MagickCore::MemoryResource, CMagickRuntime::kMaxMemory},
      {MagickCore::MapResource, CMagickRuntime::kMaxMap},      {MagickCore::DiskResource, CMagickRuntime::kMaxDisk},
      {MagickCore::ListLengthResource, CMagickRuntime::kMaxFrames},
  };
  for (const auto& c : cases) {
    const std::uint64_t limit = MagickCore::GetMagickResourceLimit(c.type);
    EXPECT_LE(limit, c.ceiling) << MagickCore::CommandOptionToMnemonic(MagickCore::MagickResourceOptions, c.type);
    EXPECT_GT(limit, 0u);
  }
}

// Pictures whose header asks for more than the ceilings are refused when
// listed and when compressed, before their pixels are decoded; one just
// inside them still goes through.
TEST(PictureLimitsTest, OversizedPicturesAreRefusedFromTheirHeader) {
  twtest::TempFolder dir;
  const struct {
    const char* name;
    std::uint32_t width, height;
    bool fits;
  } cases[] = {
      {"wide.png", 20000, 8, false},
      {"tall.png", 8, 20000, false},
      {"area.png", 12000, 12000, false},  // each side fits, the area does not
      {"fits.png", 4000, 3000, true},
      {"huge.jpg", 20000, 20000, false},
  };
  for (const auto& c : cases) {
    twtest::WriteBytes(dir / c.name, std::string(c.name).ends_with(".jpg") ? JpegClaiming(dir, c.width, c.height)
                                                                           : twtest::BlackPng(c.width, c.height));
    IImgConvert* convert = CrceateImgConvert();
    ImgInfo info{};
    const bool listed = convert->ReadInfo(&info, (dir / c.name).c_str(), 0, 0);
    const std::string listError = convert->GetErrorText();
    ReleaseImgConvert(convert);
    EXPECT_EQ(listed, c.fits) << c.name << ": " << listError;
    if (!c.fits) {
      EXPECT_EQ(listError, PictureFailureText(PictureFailure::kTooLarge)) << c.name;
    }

    ImgZipParam param;
    param.Reset();
    std::strcpy(param.formatName, "PNG");
    std::shared_ptr<IImgZip> zip(CreateImgZip(kImgZipPng));
    zip->SetParam(param);
    const fs::path out = dir / (std::string("out-") + c.name);
    const int code = zip->Compress((dir / c.name).c_str(), out.c_str());
    EXPECT_EQ(code == 0, c.fits) << c.name << ": " << zip->GetErrorText();
    EXPECT_EQ(fs::exists(out), c.fits) << c.name;
    if (!c.fits) {
      EXPECT_EQ(zip->GetFailure(), PictureFailure::kTooLarge) << c.name;
      EXPECT_STREQ(zip->GetErrorText(), PictureFailureText(PictureFailure::kTooLarge)) << c.name;
    }
  }
}
