#include "platform/image/JpegScans.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/platform/image/JpegCodings.h"

namespace {

using tw::image::JpegEndMarkerPlace;
using twtest::JpegCoding;

// Every cut of a file: the marker may be supplied once the last scan has
// begun (a Huffman decoder then notices a cut inside it), never before,
// and never to an arithmetic scan that runs into the end. Zeros padding a
// cut to any length move the marker nowhere: it goes where the cut ended.
TEST(JpegScansTest, OnlyACutInsideTheLastHuffmanScanOrAfterItIsCompletedByTheMarker) {
  for (const JpegCoding coding :
       {JpegCoding::kHuffman, JpegCoding::kArithmetic, JpegCoding::kScanPerComponent, JpegCoding::kProgressive}) {
    const std::string whole = twtest::EncodeJpeg(coding, 64, 48);
    const std::size_t lastScan = whole.rfind("\xFF\xDA");
    ASSERT_NE(lastScan, std::string::npos);
    const std::size_t lastScanData = lastScan + 2 + ((static_cast<unsigned char>(whole[lastScan + 2]) << 8) |
                                                     static_cast<unsigned char>(whole[lastScan + 3]));
    for (std::size_t size = 0; size + 2 <= whole.size(); ++size) {
      const std::string cut = whole.substr(0, size);
      const bool expected = coding != JpegCoding::kArithmetic && size >= lastScanData;
      const std::optional<std::size_t> place = JpegEndMarkerPlace(cut);
      ASSERT_EQ(place.has_value(), expected) << static_cast<int>(coding) << " cut at " << size << " of " << whole.size();
      if (!place) continue;
      // Only a cut that ends in zeros itself loses them.
      EXPECT_EQ(cut.substr(*place).find_first_not_of('\0'), std::string::npos) << size;
      // A cut after FF: the first zero may be its stuffed byte.
      const std::size_t padded = *place + (!cut.empty() && cut.back() == '\xFF' ? 1 : 0);
      EXPECT_EQ(JpegEndMarkerPlace(cut + std::string(whole.size() - size, '\0')), padded) << size;
      EXPECT_EQ(JpegEndMarkerPlace(cut + std::string(2 * whole.size() - size, '\0')), padded) << size;
    }
    EXPECT_EQ(JpegEndMarkerPlace(whole.substr(0, whole.size() - 2) + std::string(100, '\0')),
              coding == JpegCoding::kArithmetic ? std::nullopt : std::optional<std::size_t>(whole.size() - 2));
    EXPECT_FALSE(JpegEndMarkerPlace(whole)) << "a whole file lacks nothing";
    EXPECT_FALSE(JpegEndMarkerPlace(whole + std::string(100, '\0'))) << "nor one padded after its marker";
  }
}

// A stuffed zero after FF is scan data, the zeros after it padding.
TEST(JpegScansTest, AStuffedZeroStaysBeforeTheMarker) {
  const std::string whole = twtest::EncodeJpeg(JpegCoding::kHuffman, 64, 48);
  const std::size_t stuffed = whole.rfind(std::string("\xFF\x00", 2));
  ASSERT_NE(stuffed, std::string::npos);
  ASSERT_GT(stuffed, whole.rfind("\xFF\xDA"));
  EXPECT_EQ(JpegEndMarkerPlace(whole.substr(0, stuffed + 2) + std::string(50, '\0')), stuffed + 2);
}

// Bytes flipped anywhere: an answer, never a read past the bytes.
TEST(JpegScansTest, FlippedBytesAreReadSafely) {
  const std::string whole = twtest::EncodeJpeg(JpegCoding::kProgressive, 32, 24);
  for (std::size_t at = 0; at < whole.size(); ++at) {
    for (const unsigned char value : {0x00, 0xFF, 0xDA, 0x7F}) {
      std::string bytes = whole.substr(0, whole.size() - 2);
      if (at >= bytes.size()) break;
      bytes[at] = static_cast<char>(value);
      JpegEndMarkerPlace(bytes);
    }
  }
}

}  // namespace
