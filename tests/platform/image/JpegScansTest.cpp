#include "platform/image/JpegScans.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/image/JpegCodings.h"

namespace {

using tw::image::JpegLacksOnlyEndMarker;
using twtest::JpegCoding;

// Every cut of a file: the marker may be supplied once the last scan has
// begun (a Huffman decoder then notices a cut inside it), never before,
// and never to an arithmetic scan that runs into the end.
TEST(JpegScansTest, OnlyACutInsideTheLastHuffmanScanOrAfterItIsCompletedByTheMarker) {
  for (const JpegCoding coding :
       {JpegCoding::kHuffman, JpegCoding::kArithmetic, JpegCoding::kScanPerComponent, JpegCoding::kProgressive}) {
    const std::string whole = twtest::EncodeJpeg(coding, 64, 48);
    const std::size_t lastScan = whole.rfind("\xFF\xDA");
    ASSERT_NE(lastScan, std::string::npos);
    const std::size_t lastScanData = lastScan + 2 + ((static_cast<unsigned char>(whole[lastScan + 2]) << 8) |
                                                     static_cast<unsigned char>(whole[lastScan + 3]));
    for (std::size_t size = 0; size + 2 <= whole.size(); ++size) {
      const bool expected = coding != JpegCoding::kArithmetic && size >= lastScanData;
      EXPECT_EQ(JpegLacksOnlyEndMarker(whole.substr(0, size)), expected)
          << static_cast<int>(coding) << " cut at " << size << " of " << whole.size();
    }
    EXPECT_FALSE(JpegLacksOnlyEndMarker(whole)) << "a whole file lacks nothing";
  }
}

// Bytes flipped anywhere: an answer, never a read past the bytes.
TEST(JpegScansTest, FlippedBytesAreReadSafely) {
  const std::string whole = twtest::EncodeJpeg(JpegCoding::kProgressive, 32, 24);
  for (std::size_t at = 0; at < whole.size(); ++at) {
    for (const unsigned char value : {0x00, 0xFF, 0xDA, 0x7F}) {
      std::string bytes = whole.substr(0, whole.size() - 2);
      if (at >= bytes.size()) break;
      bytes[at] = static_cast<char>(value);
      JpegLacksOnlyEndMarker(bytes);
    }
  }
}

}  // namespace
