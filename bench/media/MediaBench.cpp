// The same conversions through the engine and through the ffmpeg program
// with the same codec settings, alternating, in one run. Both run as
// processes (the engine through bench_media_convert, built beside this
// program), so each time holds one start-up on either side. Prints, best of
// the rounds, wall seconds and CPU seconds (user + system of the process)
// for each side, the ratios ours / ffmpeg, and the output size ratio.
// Run from a release build: build/rel/bench/media/bench_media [rounds]
#include "platform/process/ProcessSpawn.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// AV codec ids the cases ask for (FFmpeg's numbering).
constexpr int kH264 = 27;
constexpr int kAac = 86018;

struct Run {
  bool ok = false;
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds of the child
};

double CpuOfChildren() {
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a program to its end; the CPU time is what the waited child added.
Run Timed(const std::string& program, const std::vector<std::string>& argv) {
  tw::SpawnOptions options;
  options.program = program;
  options.argv = argv;
  Run run;
  const double cpuBefore = CpuOfChildren();
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int code = -1;
  run.ok = tw::SpawnProcess(options, pid) == 0 && tw::WaitProcess(pid, code) && code == 0;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = CpuOfChildren() - cpuBefore;
  return run;
}

std::vector<std::string> FfmpegArgv(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

bool Ffmpeg(const std::vector<std::string>& args) { return Timed("/usr/bin/ffmpeg", FfmpegArgv(args)).ok; }

std::string Driver() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : (self.parent_path() / "bench_media_convert").string();
}

int64_t Size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

struct Case {
  const char* name;
  std::string input;
  std::string ext;
  std::vector<std::string> ourOptions;  // key=value for bench_media_convert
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

  const std::string driver = Driver();
  if (driver.empty() || access(driver.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "bench_media_convert is not beside this program\n");
    return 1;
  }

  const std::vector<Case> cases = {
      {"wav->mp3 libmp3lame 192k", wav, "mp3", {"abitrate=192"}, {"-c:a", "libmp3lame", "-b:a", "192k"}},
      {"wav->aac 128k", wav, "m4a", {"abitrate=128"}, {"-c:a", "aac", "-b:a", "128k"}},
      // Our H.264 settings: at most 2 B-frames, qcompress 0.5; the same for ffmpeg.
      {"mp4 h264->h264 crf23 veryfast 720p",
       mp4,
       "mp4",
       {"copy=0", "hw=0", "quality=2", "abitrate=128", "preset=veryfast"},
       {"-c:v", "libx264", "-crf", "23", "-preset", "veryfast", "-bf", "2", "-qcomp", "0.5", "-g", "250",
        "-c:a", "aac", "-b:a", "128k"}},
      {"remux mp4->mkv (stream copy)",
       mp4,
       "mkv",
       {"vcodec=" + std::to_string(kH264), "acodec=" + std::to_string(kAac)},
       {"-c", "copy"}},
      {"wav 44.1k->48k through the effect chain", wav, "wav", {"rate=48000"}, {"-ar", "48000", "-c:a", "pcm_s16le"}},
  };

  std::printf("%-42s %8s %8s %8s %8s %7s %7s %7s\n", "conversion", "ours s", "ffmpeg s", "ours cpu",
              "ff cpu", "time", "cpu", "size");
  bool allOk = true;
  for (const Case& c : cases) {
    Run ours{true, 1e9, 1e9};
    Run theirs{true, 1e9, 1e9};
    int64_t ourSize = 0;
    int64_t theirSize = 0;
    bool caseOk = true;
    for (int r = 0; r < rounds; ++r) {
      const std::string a = dir + "/ours." + c.ext;
      const std::string b = dir + "/ffmpeg." + c.ext;
      std::vector<std::string> ourArgv = {"bench_media_convert", c.input, a};
      ourArgv.insert(ourArgv.end(), c.ourOptions.begin(), c.ourOptions.end());
      const Run runA = Timed(driver, ourArgv);
      std::vector<std::string> args = {"-i", c.input};
      args.insert(args.end(), c.ffmpegArgs.begin(), c.ffmpegArgs.end());
      args.push_back(b);
      const Run runB = Timed("/usr/bin/ffmpeg", FfmpegArgv(args));
      if (!runA.ok || !runB.ok) {
        std::printf("%-42s failed (ours %d, ffmpeg %d)\n", c.name, runA.ok, runB.ok);
        caseOk = false;
        break;
      }
      ours.wall = std::min(ours.wall, runA.wall);
      ours.cpu = std::min(ours.cpu, runA.cpu);
      theirs.wall = std::min(theirs.wall, runB.wall);
      theirs.cpu = std::min(theirs.cpu, runB.cpu);
      ourSize = Size(a);
      theirSize = Size(b);
      unlink(a.c_str());
      unlink(b.c_str());
    }
    allOk = allOk && caseOk;
    if (!caseOk) continue;
    std::printf("%-42s %8.3f %8.3f %8.3f %8.3f %7.3f %7.3f %7.3f\n", c.name, ours.wall, theirs.wall, ours.cpu,
                theirs.cpu, ours.wall / theirs.wall, ours.cpu / theirs.cpu,
                static_cast<double>(ourSize) / static_cast<double>(theirSize));
  }
  std::filesystem::remove_all(dir);
  return allOk ? 0 : 1;
}
