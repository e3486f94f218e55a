/*
 * Probes generated media files with MCMediaProbe and checks the MCMediaInfo it returns: container
 * name and format list, duration, size, per-stream details, the chosen best streams and merged
 * tags. Fixtures come from fixtures::Path, which builds each file with ffmpeg on first use. The
 * caller owns each probed result. Further tests cover unreadable inputs, a cleared keepRunning
 * flag and a comma-decimal locale. One test checks that probing a path or playlist pointing at a
 * network address opens no connection, counted by a loopback server.
 */
#include "app/engine/probe/MCMediaProbe.h"

#include "app/engine/MediaText.h"
#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include "tests/support/CommaDecimalLocale.h"
#include "tests/support/TestFiles.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

using namespace tw::engine;

namespace {

// Builds the fixture on demand; an empty path records a failure but the probe still runs, and the
// returned pointer goes into a unique_ptr so each test frees it.
std::unique_ptr<MCMediaInfo> ProbeFixture(const std::string& name) {
  const std::string path = fixtures::Path(name);
  EXPECT_FALSE(path.empty()) << name;
  MCMediaProbe probe;
  return std::unique_ptr<MCMediaInfo>(probe.Probe(path.c_str()));
}

TEST(MediaProbe, Mp4ContainerStreamsAndTags) {
  auto info = ProbeFixture("clip.mp4");
  ASSERT_NE(info, nullptr);
  // FFmpeg's comma-joined demuxer name; both the list and the tag map split it into its six parts.
  EXPECT_EQ(info->formatName, L"mov,mp4,m4a,3gp,3g2,mj2");
  EXPECT_EQ(info->formatNameList.size(), 6u);
  EXPECT_EQ(info->tags.formatNames.size(), 6u);
  EXPECT_NEAR(info->duration, 2.0, 0.1);
  EXPECT_EQ(info->fileSize,
            static_cast<int64_t>(std::filesystem::file_size(fixtures::Path("clip.mp4"))));
  EXPECT_TRUE(info->hasVideo);
  EXPECT_TRUE(info->hasAudio);
  EXPECT_FALSE(info->hasSubtitle);

  EXPECT_EQ(info->bestVideo.width, 320);
  EXPECT_EQ(info->bestVideo.resolution, L"320x240");
  EXPECT_EQ(info->bestVideo.codecName, L"h264");
  EXPECT_EQ(info->bestVideo.frameRate.num, 25);
  EXPECT_EQ(info->bestVideo.frameRate.den, 1);
  // 2 s at 25 frames per second gives 50 frames.
  EXPECT_EQ(info->bestVideo.frameCount, 50);
  EXPECT_GT(info->bestVideo.bitRate, 0);
  // The unrotated clip must not gain a rotate tag, unlike the rotated fixture below.
  EXPECT_EQ(info->bestVideo.streamTags.count("rotate"), 0u);

  EXPECT_EQ(info->bestAudio.sampleRate, 44100);
  EXPECT_EQ(info->bestAudio.channels, 2);
  EXPECT_EQ(info->bestAudio.codecName, "aac");
  EXPECT_GT(info->bestAudio.bitRate, 50);
  EXPECT_NEAR(info->bestAudio.duration, 2.0, 0.1);
  EXPECT_EQ(info->bestAudio.streamTags["language"], "eng");
  EXPECT_EQ(info->tags.tags[L"TITLE"], L"Clip");
  // Stream tags are merged upward into the file's upper-cased tag map.
  EXPECT_EQ(info->tags.tags[L"LANGUAGE"], L"eng");  // from the audio stream
}

TEST(MediaProbe, RotationBecomesATag) {
  auto info = ProbeFixture("rotated.mp4");
  ASSERT_NE(info, nullptr);
  // The fixture wrote rotate=270, which FFmpeg reports as -90, yet the tag reads positive 90 with
  // six decimals.
  EXPECT_EQ(info->bestVideo.streamTags["rotate"], "90.000000");
}

TEST(MediaProbe, EveryStreamIsListed) {
  auto info = ProbeFixture("three.mkv");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->formatNameList.size(), 2u);  // matroska,webm
  EXPECT_EQ(info->videoStreams.size(), 1u);
  ASSERT_EQ(info->audioStreams.size(), 2u);
  EXPECT_EQ(info->audioStreams[0].sampleRate, 44100);
  EXPECT_EQ(info->audioStreams[1].sampleRate, 48000);
  // streamIndex is the container's index: the video stream is 0, so the second audio stream is 2.
  EXPECT_EQ(info->audioStreams[1].streamIndex, 2);
  EXPECT_EQ(info->bestAudio.codecName, "vorbis");
  // Container and stream both carry a title: the stream's wins.
  EXPECT_EQ(info->tags.tags[L"TITLE"], L"Voice");
}

TEST(MediaProbe, RawAacIsTimedFromItsFrames) {
  auto info = ProbeFixture("tone.aac");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->formatName, L"aac");
  // 3 s of audio in 1024-sample frames, plus the encoder's priming frame.
  EXPECT_NEAR(info->duration, 3.0, 0.1);
  // The rounded duration in microseconds must be a whole number of 23220 µs frames (1024 samples
  // at 44100 Hz), so it was counted from ADTS frames.
  EXPECT_EQ(static_cast<int64_t>(info->duration * 1000000 + 0.5) % 23220, 0);
}

TEST(MediaProbe, Mp3TagsInUtf8AndGbk) {
  auto info = ProbeFixture("tagged.mp3");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->tags.tags[L"TITLE"], L"中文标题");
  // The title is written as UTF-8 and the album as raw GBK bytes; both come back as the same wide
  // text.
  EXPECT_EQ(info->tags.tags[L"ALBUM"], L"中文");
}

TEST(MediaProbe, SwfTakesTheMediaInfoDuration) {
  auto info = ProbeFixture("clip.swf");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->formatName, L"swf");
  // Exact equality, because the 2.0 is taken from the MediaInfo library.
  EXPECT_DOUBLE_EQ(info->duration, 2.0);
}

TEST(MediaProbe, TransportStreamNameStillProbes) {
  // MP3 data in a file named .ts: the probe goes by content and reports mp3.
  auto info = ProbeFixture("notts.ts");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->formatName, L"mp3");
  EXPECT_TRUE(info->hasAudio);
}

// Matroska gives no audio bit rate of its own: the MediaInfo library's stands in.
TEST(MediaProbe, MissingAudioBitRateComesFromMediaInfo) {
  auto info = ProbeFixture("three.mkv");
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->audioStreams.size(), 2u);
  // FFmpeg gives 0.0 here; bestAudio must still hold a value within a plausible range.
  EXPECT_EQ(info->audioStreams[0].bitRate, 0.0);  // FFmpeg's own answer
  EXPECT_GT(info->bestAudio.bitRate, 30.0);
  EXPECT_LT(info->bestAudio.bitRate, 500.0);
}

TEST(MediaProbe, UnusableInputsGiveNothing) {
  // A file holding only a timecode data stream, and the first 2000 bytes of clip.mp4, both fail to
  // probe.
  EXPECT_EQ(ProbeFixture("data.mov"), nullptr);
  EXPECT_EQ(ProbeFixture("cut.mp4"), nullptr);
  MCMediaProbe probe;
  EXPECT_EQ(probe.Probe(nullptr), nullptr);
  EXPECT_EQ(probe.Probe("/no/such/file.mp4"), nullptr);
}

TEST(MediaProbe, ClearedKeepRunningAbortsTheProbe) {
  MCMediaProbe probe;
  // Cleared before Probe starts, so the demuxer stops and records AVERROR_EXIT on its own error.
  probe.keepRunning = 0;
  EXPECT_EQ(probe.Probe(fixtures::Path("clip.mp4").c_str()), nullptr);
  EXPECT_EQ(probe.demuxer->error.code, AVERROR_EXIT);
}

using twtest::CommaDecimalLocale;

TEST(MediaProbe, RotationTagIgnoresTheUserLocale) {
  // Switches to a locale whose decimal separator is a comma; the tag must still use a dot.
  CommaDecimalLocale comma;
  // The package "locales" provides the definitions (scripts/packages.d).
  ASSERT_TRUE(comma.Active()) << "no comma-decimal locale could be made";
  auto info = ProbeFixture("rotated.mp4");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bestVideo.streamTags["rotate"], "90.000000");
}

// Accepts and closes every connection, counting them.
class CountingServer {
public:
  CountingServer() {
    // A zeroed address with port 0 lets the kernel pick a free port, which getsockname reads back.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      // On any failure port_ stays 0 and no thread starts, which the test's ASSERT_GT catches.
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd wait{listener_, POLLIN, 0};
        // A 50 ms poll timeout keeps the loop checking stop_, so the join in Finish never waits
        // long.
        if (poll(&wait, 1, 50) != 1) continue;
        const int peer = accept(listener_, nullptr, nullptr);
        if (peer >= 0) {
          ++connections_;
          close(peer);
        }
      }
    });
  }
  // Finish may already have run; a second call only drains again and returns the same running
  // count.
  ~CountingServer() {
    Finish();
    if (listener_ >= 0) close(listener_);
  }
  int Port() const { return port_; }
  // Stops serving and counts every connection made, those still waiting
  // to be accepted included.
  int Finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) {
      // Connections the kernel completed but the thread never accepted still sit in the backlog;
      // non-blocking accept drains and counts them until it would block.
      fcntl(listener_, F_SETFL, O_NONBLOCK);
      for (int peer; (peer = accept(listener_, nullptr, nullptr)) >= 0; close(peer)) ++connections_;
    }
    return connections_;
  }

private:
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// Paths come from lists and playlists the user did not write: neither a
// path spelled as an address nor addresses inside a file reach the network.
TEST(MediaProbe, InputsNeverReachTheNetwork) {
  CountingServer server;
  ASSERT_GT(server.Port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
  // An HLS playlist hidden behind an .mp3 name, listing a segment and a variant stream on the
  // counting server.
  const std::string playlist = fixtures::NewFolder() + "/song.mp3";
  twtest::WriteFile(playlist, "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + url +
                                  "a.ts\n#EXT-X-STREAM-INF:BANDWIDTH=1\n" + url + "b.m3u8\n"
                                  "#EXT-X-ENDLIST\n");
  // Three routes to the network: a playlist file, an http URL and a raw tcp URL.
  for (const std::string& path : {playlist, url + "song.mp3", "tcp://127.0.0.1:" +
                                  std::to_string(server.Port())}) {
    MCMediaProbe probe;
    EXPECT_EQ(std::unique_ptr<MCMediaInfo>(probe.Probe(path.c_str())), nullptr) << path;
  }
  // Zero connections, queued ones included, shows no probe opened a socket to the server.
  EXPECT_EQ(server.Finish(), 0);
}

}  // namespace
