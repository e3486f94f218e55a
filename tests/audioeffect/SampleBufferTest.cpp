/*
 * Checks the free functions for sample formats and sample buffers. A table ties each library
 * format value to its FFmpeg number and its bytes per sample, and the mapping is checked in both
 * directions. A buffer is an array of eight plane pointers: interleaved formats fill only plane 0,
 * while planar formats fill one zeroed plane per channel. Copy and swap take frame counts and
 * frame offsets and apply them to every plane the format uses.
 */
#include "audioeffect/include/twAudioEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

// One row per library format value, giving its FFmpeg number and its size in bytes per sample.
struct FormatRow {
  int ae;
  int ffmpeg;
  int bytes;
};

TEST(SampleFormats, MapBothWaysAndGiveSampleSizes) {
  // The mapping is not the identity. For example, row {3, 10, 8} means library value 3 maps to
  // FFmpeg 10 and back, with 8 bytes per sample, and library values 4 to 10 map to FFmpeg 3 to 9.
  const FormatRow rows[] = {
      {0, 0, 1}, {1, 1, 2}, {2, 2, 4}, {3, 10, 8}, {4, 3, 4},  {5, 4, 8},
      {6, 5, 1}, {7, 6, 2}, {8, 7, 4}, {9, 8, 4},  {10, 9, 8}, {11, 11, 8},
  };
  for (const auto& row : rows) {
    const auto fmt = static_cast<AESmplFmt>(row.ae);
    EXPECT_EQ(RAE::__aefmtToFFfmt(fmt), row.ffmpeg) << row.ae;
    EXPECT_EQ(RAE::__FffmtToAefmt(row.ffmpeg), fmt) << row.ae;
    EXPECT_EQ(RAE::__getSmplBytes(fmt), row.bytes) << row.ae;
  }
  // Values outside the table map to -1 one way and to AE_SMPL_FMT_NONE the other way, and have a
  // size of 0.
  for (int outside : {-1, 12, 13, 1000}) {
    EXPECT_EQ(RAE::__aefmtToFFfmt(static_cast<AESmplFmt>(outside)), -1);
    EXPECT_EQ(RAE::__FffmtToAefmt(outside), AE_SMPL_FMT_NONE);
    EXPECT_EQ(RAE::__getSmplBytes(static_cast<AESmplFmt>(outside)), 0);
  }
}

TEST(SampleBuffers, InterleavedUsesOneZeroedPlane) {
  AESmplBuf buf = RAE::__newSmplBuf(2, 100, AE_SMPL_FMT_S16);
  ASSERT_NE(buf, nullptr);
  ASSERT_NE(buf[0], nullptr);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(buf[i], nullptr);
  // 2 channels × 100 frames × 2 bytes gives 400 zeroed bytes, all in plane 0.
  for (int i = 0; i < 400; ++i) ASSERT_EQ(buf[0][i], 0);
  EXPECT_EQ(RAE::__releaseSmplBuf(buf), 0);
}

TEST(SampleBuffers, PlanarUsesOnePlanePerChannelUpToEight) {
  AESmplBuf buf = RAE::__newSmplBuf(2, 100, AE_SMPL_FMT_S16P);
  ASSERT_NE(buf, nullptr);
  // Each planar plane holds 100 frames × 2 bytes = 200 bytes.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(buf[0][i] | buf[1][i], 0);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(buf[i], nullptr);
  RAE::__releaseSmplBuf(buf);

  AESmplBuf eight = RAE::__newSmplBuf(8, 10, AE_SMPL_FMT_FLTP);
  ASSERT_NE(eight, nullptr);
  RAE::__releaseSmplBuf(eight);
  // Nine channels exceed the eight plane slots, and NONE has no sample size, so both allocations
  // return null.
  EXPECT_EQ(RAE::__newSmplBuf(9, 10, AE_SMPL_FMT_FLTP), nullptr);
  EXPECT_EQ(RAE::__newSmplBuf(2, 10, AE_SMPL_FMT_NONE), nullptr);
  EXPECT_EQ(RAE::__releaseSmplBuf(nullptr), 0);
}

TEST(SampleBuffers, CopyMovesWholeFramesAtOffsets) {
  // Interleaved stereo S16: frame i holds (i, 1000 + i).
  AESmplBuf src = RAE::__newSmplBuf(2, 10, AE_SMPL_FMT_S16);
  AESmplBuf dst = RAE::__newSmplBuf(2, 10, AE_SMPL_FMT_S16);
  auto* s = reinterpret_cast<int16_t*>(src[0]);
  for (int i = 0; i < 10; ++i) {
    s[2 * i] = static_cast<int16_t>(i);
    s[2 * i + 1] = static_cast<int16_t>(1000 + i);
  }
  // The arguments are channels, format, source offset 3, count 4, source, destination offset 5 and
  // destination. Source frames 3..6 land in destination frames 5..8, so destination frame i holds
  // source frame i-2; the return value is the count.
  EXPECT_EQ(RAE::__CopySmplBuf(2, AE_SMPL_FMT_S16, 3, 4, src, 5, dst), 4);
  auto* d = reinterpret_cast<int16_t*>(dst[0]);
  for (int i = 0; i < 10; ++i) {
    const bool copied = i >= 5 && i < 9;
    EXPECT_EQ(d[2 * i], copied ? i - 2 : 0) << i;
    EXPECT_EQ(d[2 * i + 1], copied ? 1000 + i - 2 : 0) << i;
  }
  // An unknown format copies nothing but still answers the count.
  std::memset(dst[0], 0, 40);
  // Value 12 is outside the format table. The 40 bytes checked are 10 frames × 2 channels × 2
  // bytes.
  EXPECT_EQ(RAE::__CopySmplBuf(2, static_cast<AESmplFmt>(12), 0, 4, src, 0, dst), 4);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(dst[0][i], 0);
  RAE::__releaseSmplBuf(src);
  RAE::__releaseSmplBuf(dst);
}

TEST(SampleBuffers, CopyPlanarTouchesEachChannelPlane) {
  AESmplBuf src = RAE::__newSmplBuf(3, 8, AE_SMPL_FMT_FLTP);
  AESmplBuf dst = RAE::__newSmplBuf(3, 8, AE_SMPL_FMT_FLTP);
  for (int c = 0; c < 3; ++c) {
    auto* p = reinterpret_cast<float*>(src[c]);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<float>(c * 100 + i);
  }
  // Frames 6 and 7 of each of the three planes go to frames 0 and 1; frame 2 stays zero.
  RAE::__CopySmplBuf(3, AE_SMPL_FMT_FLTP, 6, 2, src, 0, dst);
  for (int c = 0; c < 3; ++c) {
    auto* p = reinterpret_cast<float*>(dst[c]);
    EXPECT_EQ(p[0], c * 100 + 6);
    EXPECT_EQ(p[1], c * 100 + 7);
    EXPECT_EQ(p[2], 0.0f);
  }
  RAE::__releaseSmplBuf(src);
  RAE::__releaseSmplBuf(dst);
}

TEST(SampleBuffers, SwapExchangesRangesWithinAndAcrossBuffers) {
  AESmplBuf a = RAE::__newSmplBuf(2, 6, AE_SMPL_FMT_S32P);
  AESmplBuf b = RAE::__newSmplBuf(2, 6, AE_SMPL_FMT_S32P);
  for (int c = 0; c < 2; ++c) {
    std::iota(reinterpret_cast<int32_t*>(a[c]), reinterpret_cast<int32_t*>(a[c]) + 6, c * 10);
    std::iota(reinterpret_cast<int32_t*>(b[c]), reinterpret_cast<int32_t*>(b[c]) + 6, 100 + c * 10);
  }
  // Two frames of a at offset 0 trade places with two frames of b at offset 4, in both planes. For
  // example, a[1][0] becomes 114, b[1][4] becomes 10, and a[c][2] is untouched.
  EXPECT_EQ(RAE::__SwapSmplBuf(2, AE_SMPL_FMT_S32P, 2, a, 0, b, 4), 2);
  for (int c = 0; c < 2; ++c) {
    auto* pa = reinterpret_cast<int32_t*>(a[c]);
    auto* pb = reinterpret_cast<int32_t*>(b[c]);
    EXPECT_EQ(pa[0], 104 + c * 10);
    EXPECT_EQ(pa[1], 105 + c * 10);
    EXPECT_EQ(pa[2], 2 + c * 10);
    EXPECT_EQ(pb[4], 0 + c * 10);
    EXPECT_EQ(pb[5], 1 + c * 10);
  }
  // Two ranges of one buffer; then identical ranges change nothing.
  RAE::__SwapSmplBuf(2, AE_SMPL_FMT_S32P, 2, a, 2, a, 4);
  auto* pa = reinterpret_cast<int32_t*>(a[0]);
  EXPECT_EQ(pa[2], 4);
  EXPECT_EQ(pa[4], 2);
  // After the previous swap, pa[1] is 105 and pa[2] is 4; swapping a range with itself leaves both
  // unchanged.
  RAE::__SwapSmplBuf(2, AE_SMPL_FMT_S32P, 3, a, 1, a, 1);
  EXPECT_EQ(pa[1], 105);
  EXPECT_EQ(pa[2], 4);
  RAE::__releaseSmplBuf(a);
  RAE::__releaseSmplBuf(b);
}

}  // namespace
