// The video page's default run (balanced mode, 60 % of the source's video
// rate, audio at most 128 kbit/s) through its mission and controller,
// against the ffmpeg program with the same encoder settings, on a 2-minute
// 1080p H.264 file and a 720p HEVC file made here by ffmpeg. Prints for
// each: wall seconds of both, the ratio ours / ffmpeg, the output sizes and
// each output's SSIM against the source.
// Run from a release build: build/rel/bench/media/bench_media_video_page
// [seconds] (a shorter length for both files, for a quick check).
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/ui/WindowMessages.h"
#include "app/modules/audiovideo/video/CVVideoCompressController.h"
#include "app/modules/audiovideo/video/VideoTargets.h"
#include "app/ui/missions/MediaAnalysis.h"
#include "platform/base/TextCodec.h"

using namespace tw::core;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The command's standard output and error.
std::string Capture(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

bool Ffmpeg(const std::string& arguments) {
  return std::system(("/usr/bin/ffmpeg -nostdin -v error -y " + arguments).c_str()) == 0;
}

// Mean SSIM of `output` against `source` ("All:" of the ssim filter), -1 on failure.
double Ssim(const std::string& output, const std::string& source) {
  const std::string log = Capture("/usr/bin/ffmpeg -nostdin -i " + Quote(output) + " -i " + Quote(source) +
                                  " -lavfi '[0:v][1:v]ssim' -f null -");
  const auto at = log.rfind("All:");
  return at == std::string::npos ? -1 : std::atof(log.c_str() + at + 4);
}

// Waits for the manager's last-worker report.
struct Mailbox {
  std::mutex mutex;
  std::condition_variable cv;
  int allDone = 0;
  void Deliver(tw::UINT msg, tw::LPARAM l) {
    if (msg != UM_MISSION_DONE || l != tw::ui::kMissionsAllDone) return;
    std::lock_guard lock(mutex);
    ++allDone;
    cv.notify_all();
  }
  void Wait(int count) {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return allDone >= count; });
  }
};

struct Case {
  const char* name;
  const char* file;
  std::string make;  // ffmpeg arguments before the output name
};

}  // namespace

int main(int argc, char** argv) {
  const int shortLength = argc > 1 ? std::atoi(argv[1]) : 0;
  const std::string longSeconds = std::to_string(shortLength > 0 ? shortLength : 120);
  const std::string midSeconds = std::to_string(shortLength > 0 ? shortLength : 60);
  const fs::path work = fs::temp_directory_path() / ("twbench-video-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const Case cases[] = {
      {"1080p H.264", "h264_1080p.mkv",
       "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=" + longSeconds + " -f lavfi -i sine=duration=" +
           longSeconds + " -ac 2 -c:v libx264 -preset veryfast -b:v 8000k -pix_fmt yuv420p -c:a aac -b:a 192k"},
      {"720p HEVC", "hevc_720p.mkv",
       "-f lavfi -i testsrc2=size=1280x720:rate=25:duration=" + midSeconds + " -f lavfi -i sine=duration=" + midSeconds +
           " -ac 2 -c:v libx265 -preset ultrafast -x265-params log-level=none -b:v 4000k -pix_fmt yuv420p -c:a aac "
           "-b:a 160k"},
  };
  Mailbox mailbox;
  tw::modules::audiovideo::CVVideoCompressController controller(
      [&](tw::UINT m, tw::WPARAM, tw::LPARAM l) { mailbox.Deliver(m, l); }, tw::Utf8ToWideLossy((work / "video.ini").string()));
  const tw::modules::audiovideo::CVVideoOutParam& page = controller.Settings();
  std::printf("%-20s %9s %9s %7s %11s %11s %8s %8s\n", "case", "ours s", "ffmpeg s", "ratio", "ours B", "ffmpeg B",
              "SSIM us", "SSIM ff");
  int runs = 0;
  bool allOk = true;
  for (const Case& c : cases) {
    const std::string source = (work / c.file).string();
    if (!Ffmpeg(c.make + " " + Quote(source))) {
      std::printf("%-20s could not make the source\n", c.name);
      allOk = false;
      continue;
    }
    auto item = std::make_shared<tw::ui::CPInfoItem>(tw::Utf8ToWideLossy(source));
    if (tw::ui::AnalyseMediaItem(*item) != 0) {
      std::printf("%-20s the analysis failed\n", c.name);
      allOk = false;
      continue;
    }
    std::int64_t videoBps = 0, audioBps = 0;
    {
      std::lock_guard lock(item->mutex);
      item->mode = page.compresslevel;
      item->percent = page.compresspercent;
      item->targetAudioBps = audioBps = tw::modules::audiovideo::AudioTargetBps(item->audioKbps);
      item->targetVideoBps = videoBps = tw::modules::audiovideo::VideoTargetBps(page.compresspercent, item->videoKbps);
    }

    const auto start = Clock::now();
    controller.StartAll({item});
    mailbox.Wait(++runs);
    const double ours = std::chrono::duration<double>(Clock::now() - start).count();
    std::string ourOutput;
    {
      std::lock_guard lock(item->mutex);
      ourOutput = tw::WideToUtf8Lossy(item->outputPath);
    }
    if (item->result.load() != 1 || ourOutput.empty()) {
      std::printf("%-20s the mission failed\n", c.name);
      allOk = false;
      continue;
    }

    // The same encoders and settings as the mission's record: H.264 (the
    // analysis maps other sources to it), the mode's preset, the target rates.
    std::string options;
    for (const auto& [key, value] : tw::modules::audiovideo::VideoModeOptions(page.compresslevel)) options += " -" + key + " " + value;
    const std::string theirOutput = (work / (std::string("ffmpeg_") + c.file + ".mp4")).string();
    const auto ffStart = Clock::now();
    const bool ffOk = Ffmpeg("-i " + Quote(source) + " -c:v libx264" + options + " -b:v " + std::to_string(videoBps) +
                             " -pix_fmt yuv420p -c:a aac -b:a " + std::to_string(audioBps) + " " + Quote(theirOutput));
    const double theirs = std::chrono::duration<double>(Clock::now() - ffStart).count();
    if (!ffOk) {
      std::printf("%-20s ffmpeg failed\n", c.name);
      allOk = false;
      continue;
    }
    std::printf("%-20s %9.2f %9.2f %7.3f %11ju %11ju %8.4f %8.4f\n", c.name, ours, theirs, ours / theirs,
                static_cast<std::uintmax_t>(fs::file_size(ourOutput)), static_cast<std::uintmax_t>(fs::file_size(theirOutput)),
                Ssim(ourOutput, source), Ssim(theirOutput, source));
    std::fflush(stdout);
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return allOk ? 0 : 1;
}
