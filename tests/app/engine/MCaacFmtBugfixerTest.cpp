/*
 * Feeds hand-built raw AAC byte streams to MCaacFmtBugfixer::AdtsDuration and checks the duration
 * it returns in microseconds. Frame builds ADTS headers, and Id3v2 builds tags to put ahead of the
 * audio. DurationOf writes the bytes to a fresh file and passes the open FILE to the function. The
 * cases cover leading junk, tags whose pictures hold header lookalikes, a zero-length frame, and
 * input with no header at all.
 */
#include "app/engine/decode/MCaacFmtBugfixer.h"

#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tw::engine;

namespace {

// One ADTS frame: header for the given sampling index and total length,
// then zero payload.
std::vector<unsigned char> Frame(int rate_index, int length) {
  // At least the 7 header bytes even when the length field says less, so a header claiming length
  // 0 can still be written.
  std::vector<unsigned char> f(static_cast<size_t>(std::max(length, 7)), 0);
  // Sync word, MPEG-4, no CRC; the rate index sits in bits 5-2 of byte 2; the 13-bit length spans
  // byte 3's low 2 bits, all of byte 4 and byte 5's top 3 bits, so 200 gives 0x80, 25 and 0x1F.
  f[0] = 0xFF;
  f[1] = 0xF1;
  f[2] = static_cast<unsigned char>(0x40 | (rate_index << 2));
  f[3] = static_cast<unsigned char>(0x80 | ((length >> 11) & 3));
  f[4] = static_cast<unsigned char>((length >> 3) & 0xFF);
  f[5] = static_cast<unsigned char>(((length & 7) << 5) | 0x1F);
  f[6] = 0xFC;
  return f;
}

int64_t DurationOf(const std::vector<unsigned char>& bytes) {
  const std::string path = fixtures::NewFolder() + "/raw.aac";
  {
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
    std::fwrite(bytes.data(), 1, bytes.size(), out.get());
  }
  std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  return MCaacFmtBugfixer::AdtsDuration(in.get());
}

TEST(AacFixer, CountsFramesAtTheirSampleRate) {
  std::vector<unsigned char> bytes(1500, 0x11);  // junk before the first header
  for (int i = 0; i < 1000; ++i) {
    const auto f = Frame(4, 100 + i % 50);  // 44100 Hz
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  // The junk is skipped up to the first sync, and each frame, whatever its length, counts 1024
  // samples at 44100 Hz: 23219.95 µs, counted as 23220.
  EXPECT_EQ(DurationOf(bytes), 1000 * 23220);
}

// An ID3v2 tag of the given body, with a footer when asked.
std::vector<unsigned char> Id3v2(const std::vector<unsigned char>& body, bool footer) {
  const size_t n = body.size();
  // Version 4, with footer flag 0x10 when asked; the body size is synchsafe, 7 bits per byte, so
  // the 3009-byte picture gives 0, 0, 23, 65.
  std::vector<unsigned char> tag = {'I', 'D', '3', 4, 0, static_cast<unsigned char>(footer ? 0x10 : 0),
                                    static_cast<unsigned char>((n >> 21) & 0x7F),
                                    static_cast<unsigned char>((n >> 14) & 0x7F),
                                    static_cast<unsigned char>((n >> 7) & 0x7F),
                                    static_cast<unsigned char>(n & 0x7F)};
  tag.insert(tag.end(), body.begin(), body.end());
  if (footer) {
    // The footer copies the 10-byte header with the identifier reversed.
    std::vector<unsigned char> end(tag.begin(), tag.begin() + 10);
    end[0] = '3';
    end[1] = 'D';
    end[2] = 'I';
    tag.insert(tag.end(), end.begin(), end.end());
  }
  return tag;
}

TEST(AacFixer, SyncLookalikesBeforeTheAudioAreSkipped) {
  // A cover picture's bytes can hold a header lookalike whose length leads
  // nowhere (here 9, then zeros).
  std::vector<unsigned char> picture(3000, 0x5A);
  // Length 9 covers only this lookalike and its two zero bytes; the next bytes are 0x5A, not a
  // sync word.
  const auto fake = Frame(4, 9);
  picture.insert(picture.begin() + 100, fake.begin(), fake.end());
  std::vector<unsigned char> frames;
  for (int i = 0; i < 130; ++i) {
    const auto f = Frame(4, 200);
    frames.insert(frames.end(), f.begin(), f.end());
  }
  struct Case {
    const char* what;
    std::vector<unsigned char> before;
  };
  const Case cases[] = {
      {"tag", Id3v2(picture, false)},
      {"tag with footer", Id3v2(picture, true)},
      {"two tags", [&] {
         auto two = Id3v2(picture, false);
         const auto second = Id3v2(picture, false);
         two.insert(two.end(), second.begin(), second.end());
         return two;
       }()},
      {"junk without a tag", picture},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> bytes = c.before;
    bytes.insert(bytes.end(), frames.begin(), frames.end());
    // Each prefix must be passed over whole, so only the 130 real frames count.
    EXPECT_EQ(DurationOf(bytes), 130 * 23220) << c.what;
  }
}

TEST(AacFixer, StopsAtDamageOrWithoutHeaders) {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 10; ++i) {
    const auto f = Frame(3, 64);  // 48000 Hz
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  const auto broken = Frame(3, 0);  // a length of 0 would never advance
  bytes.insert(bytes.end(), broken.begin(), broken.end());
  for (int i = 0; i < 10; ++i) {
    const auto f = Frame(3, 64);
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  // Counting stops at the broken header: the first ten frames count at 21334 µs each (1024 samples
  // at 48000 Hz), and the ten after it are lost.
  EXPECT_EQ(DurationOf(bytes), 10 * 21334);
  // No sync anywhere gives -1.
  EXPECT_EQ(DurationOf(std::vector<unsigned char>(5000, 0x22)), -1);
}

}  // namespace
