// The audio page's run against the ffmpeg program, in one run: 20 files of
// two minutes (WAV, FLAC, MP3 and AAC, made by ffmpeg) go through the page's
// task center with its default worker count and the page's default settings
// (MP3, quick compression, keep the quality); then ffmpeg converts the same
// files with the same codec, bit rate, sample rate and channels, file by
// file, with as many processes at once as the page has workers. Prints the
// wall time of both, the total output sizes and the ratios ours / ffmpeg.
// Run from a release build: build/rel/bench/media/bench_media_audio_page
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/core/ui/WindowMessages.h"
#include "app/modules/audiovideo/audio/tasks/CaOutputChoice.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCenter.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskNotify.h"
#include "platform/base/TextCodec.h"
#include "platform/process/ProcessSpawn.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::modules::audiovideo;

namespace {

using Clock = std::chrono::steady_clock;
using tw::modules::audiovideo::CaTaskCenter;

bool RunProgram(const std::vector<std::string>& argv) {
  tw::SpawnOptions options;
  options.program = "/usr/bin/ffmpeg";
  options.argv = argv;
  pid_t pid = 0;
  int code = -1;
  return tw::SpawnProcess(options, pid) == 0 && tw::WaitProcess(pid, code) && code == 0;
}

std::vector<std::string> Ffmpeg(std::vector<std::string> args) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

int64_t SizeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

struct Source {
  std::string path;
  std::string title;
};

// Runs the commands with at most `parallel` at once; false when one failed.
bool RunAll(const std::vector<std::vector<std::string>>& commands, int parallel) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> ok{true};
  std::vector<std::thread> threads;
  for (int i = 0; i < parallel; ++i) {
    threads.emplace_back([&] {
      for (std::size_t n; (n = next.fetch_add(1)) < commands.size();) {
        if (!RunProgram(commands[n])) ok = false;
      }
    });
  }
  for (auto& t : threads) t.join();
  return ok;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/bench_audio_page.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  // The module's folders and settings live in a data home of the bench's own.
  setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
  std::filesystem::create_directories(dir + "/in");
  std::filesystem::create_directories(dir + "/ours");
  std::filesystem::create_directories(dir + "/ffmpeg");

  std::printf("making 20 two-minute inputs in %s ...\n", dir.c_str());
  struct Kind {
    const char* ext;
    std::vector<std::string> codec;
  };
  const Kind kinds[] = {{"wav", {"-c:a", "pcm_s16le"}},
                        {"flac", {"-c:a", "flac"}},
                        {"mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
                        {"m4a", {"-c:a", "aac", "-b:a", "192k"}}};
  std::vector<Source> sources;
  std::vector<std::vector<std::string>> makes;
  for (int i = 0; i < 20; ++i) {
    const Kind& kind = kinds[i % 4];
    const std::string title = "track" + std::to_string(i);
    const std::string path = dir + "/in/" + title + "." + kind.ext;
    std::vector<std::string> args = {
        "-f", "lavfi", "-i", "sine=frequency=" + std::to_string(220 + 20 * i) + ":sample_rate=44100:duration=120",
        "-f", "lavfi", "-i", "anoisesrc=sample_rate=44100:duration=120:amplitude=0.05:seed=" + std::to_string(i + 1),
        "-filter_complex", "[0][1]amerge=inputs=2"};
    args.insert(args.end(), kind.codec.begin(), kind.codec.end());
    args.push_back(path);
    makes.push_back(Ffmpeg(args));
    sources.push_back({path, title});
  }
  const int workers = CaTaskCenter::DefaultWorkerCount();
  if (!RunAll(makes, std::max(1, static_cast<int>(std::thread::hardware_concurrency())))) {
    std::fprintf(stderr, "cannot make the inputs with ffmpeg\n");
    return 1;
  }

  // Ours: listed (and probed) first, then one run of the whole list.
  std::size_t done = 0;
  int failed = 0;
  const tw::HWND window =
      tw::CreateMessageWindow(L"AudioPageBench", L"", [&](tw::HWND, tw::UINT m, tw::WPARAM w, tw::LPARAM) -> tw::LRESULT {
        if (m == UM_AUDIO_FILE_STARTED) tw::modules::audiovideo::TakeTaskNotify(w);
        if (m == UM_AUDIO_FILE_DONE) {
          auto notice = tw::modules::audiovideo::TakeTaskNotify(w);
          if (notice->result != 0) {
            ++failed;
            std::fprintf(stderr, "failed: %s\n", tw::WideToUtf8Lossy(notice->file).c_str());
          }
          ++done;
        }
        return 0;
      });
  std::vector<std::vector<std::string>> theirs;
  double ourSeconds = 0;
  {
    CaTaskCenter center;
    tw::modules::audiovideo::CaConvertParams settings;
    settings.outputType = 1;
    settings.dir = tw::Utf8ToWideLossy(dir + "/ours/");
    for (const Source& s : sources) {
      const std::wstring path = tw::Utf8ToWideLossy(s.path);
      center.AddFileRecord(path);
      if (!center.RunGetAudioInfo(path, window)) {
        std::fprintf(stderr, "cannot read %s\n", s.path.c_str());
        return 1;
      }
      // ffmpeg gets exactly what the page chose for this file.
      const tw::modules::audiovideo::CaFileInfo info = center.GetFileInfo(path);
      const tw::modules::audiovideo::CaOutputChoice choice = tw::modules::audiovideo::ChooseOutputFormat(
          {info.sourceFormatId, info.media.bestAudio.channels, info.media.bestAudio.sampleRate,
           info.media.bestAudio.bitRate},
          settings);
      theirs.push_back(Ffmpeg({"-i", s.path, "-vn", "-c:a", "libmp3lame", "-b:a",
                               std::to_string(static_cast<int>(choice.value)) + "k", "-ar",
                               std::to_string(choice.sampleRate), "-ac", std::to_string(choice.channels),
                               dir + "/ffmpeg/" + s.title + ".mp3"}));
    }
    center.SetParams(settings);
    const auto start = Clock::now();
    center.StartAll(window);
    while (done < sources.size()) {
      tw::PumpPendingMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ourSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  tw::DestroyWindow(window);

  const auto start = Clock::now();
  const bool ffmpegOk = RunAll(theirs, workers);
  const double theirSeconds = std::chrono::duration<double>(Clock::now() - start).count();

  int64_t ourBytes = 0, theirBytes = 0;
  for (const Source& s : sources) {
    ourBytes += SizeOf(dir + "/ours/" + s.title + ".mp3");
    theirBytes += SizeOf(dir + "/ffmpeg/" + s.title + ".mp3");
  }
  std::printf("%d workers, 20 files: ours %.3f s (%d failed), ffmpeg %.3f s%s\n", workers, ourSeconds, failed,
              theirSeconds, ffmpegOk ? "" : " (some failed)");
  std::printf("time ratio ours/ffmpeg %.3f, size ratio %.4f (ours %lld bytes, ffmpeg %lld bytes)\n",
              ourSeconds / theirSeconds, static_cast<double>(ourBytes) / static_cast<double>(theirBytes),
              static_cast<long long>(ourBytes), static_cast<long long>(theirBytes));
  std::filesystem::remove_all(dir);
  return failed == 0 && ffmpegOk ? 0 : 1;
}
