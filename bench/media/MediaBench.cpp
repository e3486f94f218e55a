// The same conversions through MCConvertTask and through the ffmpeg program
// with the same codec settings, alternating, in one run. Prints the time
// ratio (ours / ffmpeg, best of the rounds) and the output size ratio.
// Run from a release build: build/rel/bench/media/bench_media [rounds]
#include "app/engine/convert/MCConvertTask.h"
#include "platform/process/ProcessSpawn.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

bool Ffmpeg(std::vector<std::string> args) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  tw::SpawnOptions options;
  options.program = "/usr/bin/ffmpeg";
  options.argv = argv;
  pid_t pid = 0;
  int code = -1;
  return tw::SpawnProcess(options, pid) == 0 && tw::WaitProcess(pid, code) && code == 0;
}

int64_t Size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

double Seconds(const std::function<bool()>& run, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Case {
  const char* name;
  std::string input;
  std::string ext;
  MCConvertParam param;
  std::vector<std::string> ffmpegArgs;  // between input and output
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  char pattern[] = "/tmp/bench_media.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  const std::string wav = dir + "/in.wav";
  const std::string mp4 = dir + "/in.mp4";
  std::printf("making inputs in %s ...\n", dir.c_str());
  if (!Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=120", "-f", "lavfi",
               "-i", "anoisesrc=sample_rate=44100:duration=120:amplitude=0.1", "-filter_complex",
               "[0][1]amerge=inputs=2", "-c:a", "pcm_s16le", wav}) ||
      !Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=20", "-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=48000:duration=20", "-c:v", "libx264", "-preset",
               "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", mp4})) {
    std::fprintf(stderr, "cannot make the inputs with ffmpeg\n");
    return 1;
  }

  std::vector<Case> cases;
  {
    Case c{"wav->mp3 libmp3lame 192k", wav, "mp3", {}, {"-c:a", "libmp3lame", "-b:a", "192k"}};
    c.param.audioBitRate = 192;
    cases.push_back(c);
  }
  {
    Case c{"wav->aac 128k", wav, "m4a", {}, {"-c:a", "aac", "-b:a", "128k"}};
    c.param.audioBitRate = 128;
    cases.push_back(c);
  }
  {
    // Our H.264 settings: at most 2 B-frames, qcompress 0.5; the same for ffmpeg.
    Case c{"mp4 h264->h264 crf23 veryfast 720p", mp4, "mp4", {},
           {"-c:v", "libx264", "-crf", "23", "-preset", "veryfast", "-bf", "2", "-qcomp", "0.5",
            "-g", "250", "-c:a", "aac", "-b:a", "128k"}};
    c.param.allowStreamCopy = false;
    c.param.useHardware = false;
    c.param.quality = 2;
    c.param.audioBitRate = 128;
    c.param.videoOptions["preset"] = "veryfast";
    cases.push_back(c);
  }
  {
    Case c{"remux mp4->mkv (stream copy)", mp4, "mkv", {}, {"-c", "copy"}};
    c.param.codecIds[AVMEDIA_TYPE_VIDEO] = AV_CODEC_ID_H264;
    c.param.codecIds[AVMEDIA_TYPE_AUDIO] = AV_CODEC_ID_AAC;
    cases.push_back(c);
  }
  {
    Case c{"wav 44.1k->48k through the effect chain", wav, "wav", {}, {"-ar", "48000", "-c:a", "pcm_s16le"}};
    c.param.sampleRate = 48000;
    cases.push_back(c);
  }

  std::printf("%-42s %10s %10s %8s %8s\n", "conversion", "ours s", "ffmpeg s", "time", "size");
  bool allOk = true;
  for (const Case& c : cases) {
    double ours = 1e9;
    double theirs = 1e9;
    int64_t ourSize = 0;
    int64_t theirSize = 0;
    for (int r = 0; r < rounds; ++r) {
      const std::string a = dir + "/ours." + c.ext;
      const std::string b = dir + "/ffmpeg." + c.ext;
      bool okA = false;
      bool okB = false;
      ours = std::min(ours, Seconds([&] {
        MCConvertTask task;
        return task.Convert(c.input, a, c.param) == 0;
      }, okA));
      std::vector<std::string> args = {"-i", c.input};
      args.insert(args.end(), c.ffmpegArgs.begin(), c.ffmpegArgs.end());
      args.push_back(b);
      theirs = std::min(theirs, Seconds([&] { return Ffmpeg(args); }, okB));
      if (!okA || !okB) {
        std::printf("%-42s failed (ours %d, ffmpeg %d)\n", c.name, okA, okB);
        allOk = false;
        break;
      }
      ourSize = Size(a);
      theirSize = Size(b);
      unlink(a.c_str());
      unlink(b.c_str());
    }
    std::printf("%-42s %10.3f %10.3f %8.3f %8.3f\n", c.name, ours, theirs, ours / theirs,
                static_cast<double>(ourSize) / static_cast<double>(theirSize));
  }
  std::filesystem::remove_all(dir);
  return allOk ? 0 : 1;
}
