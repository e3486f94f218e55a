// The program's own ceilings on picture size, memory and disk hold under a
// system policy that allows far more: this program starts the library with
// such a policy in front of the installed one.
#include <Magick++.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/image/CMagickRuntime.h"
#include "platform/image/ImageLibrary.h"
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

void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  Put32(out, static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// A whole, valid 1-bit grey PNG of that size: all black, a few kilobytes.
std::string BlackPng(std::uint32_t width, std::uint32_t height) {
  std::string header;
  Put32(header, width);
  Put32(header, height);
  header += std::string("\x01\x00\x00\x00\x00", 5);  // depth 1, grey, deflate, no filter, not interlaced
  const std::string row(1 + (width + 7) / 8, '\0');
  z_stream z{};
  EXPECT_EQ(::deflateInit(&z, 9), Z_OK);
  std::string idat(::deflateBound(&z, row.size() * height), '\0');
  z.next_out = reinterpret_cast<Bytef*>(idat.data());
  z.avail_out = static_cast<uInt>(idat.size());
  for (std::uint32_t y = 0; y < height; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = static_cast<uInt>(row.size());
    EXPECT_EQ(::deflate(&z, y + 1 == height ? Z_FINISH : Z_NO_FLUSH), y + 1 == height ? Z_STREAM_END : Z_OK);
  }
  idat.resize(z.total_out);
  ::deflateEnd(&z);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", idat);
  PutChunk(png, "IEND", "");
  return png;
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
  };
  for (const auto& c : cases) {
    twtest::WriteBytes(dir / c.name, BlackPng(c.width, c.height));
    IImgConvert* convert = CrceateImgConvert();
    ImgInfo info{};
    const bool listed = convert->ReadInfo(&info, (dir / c.name).c_str(), 0, 0);
    const std::string listError = convert->GetErrorText();
    ReleaseImgConvert(convert);
    EXPECT_EQ(listed, c.fits) << c.name << ": " << listError;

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
      EXPECT_NE(std::string(zip->GetErrorText()), "") << c.name;
    }
  }
}
