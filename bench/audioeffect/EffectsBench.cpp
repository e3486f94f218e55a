/*
 * Measures how much CPU time each effect type spends on ten minutes of generated stereo audio,
 * then times sox and a resampling linker on the same material. One second of material is built
 * once, written out as WAV files for sox and the mixer, and cut into blocks that are pushed
 * through each effect while its output is pulled as it goes. Effect timing reads this process's
 * CPU clock, and sox timing reads the CPU charged to waited-for children, so both sides count
 * processor time rather than wall time. The sox comparison runs only after all effect cases, and
 * is skipped when any sox call fails.
 */
#include "bench/audioeffect/EffectsBench.h"

#include "audioeffect/include/twAudioEffect.h"
#include "platform/process/ProcessSpawn.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace aebench {

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 1024;
constexpr int kSeconds = 600;
// 44100 × 600 = 26,460,000 frames, which is not a multiple of kBlock, so the last block in each
// loop holds 864 frames.
constexpr int64_t kFrames = int64_t{kRate} * kSeconds;
constexpr const char* kSox = "/usr/bin/sox";

// Counts the CPU time of every thread in this process, so work an effect does on helper threads is
// charged too.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// RUSAGE_CHILDREN covers only children that have ended and been waited for, which is why RunSox
// reads it before spawning and after WaitProcess; user and system time are summed.
double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// One second of music-like material (two tones and a little noise), looped.
std::vector<float> Material() {
  std::vector<float> s(static_cast<size_t>(kRate) * 2);
  uint32_t noise = 1;
  for (int i = 0; i < kRate; ++i) {
    // A fixed seed makes the material identical on every run.
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits of the state divided by 2^24 give [0, 1), shifted here to [-0.5, 0.5) before
    // being scaled to 0.02.
    const float n = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
    // Left carries 440 Hz and right 659 Hz at 0.3 amplitude with the same noise sample, so the
    // peak stays within 0.31 and the 16-bit conversion cannot overflow.
    s[2 * i] = 0.3f * std::sin(2 * M_PI * 440 * i / kRate) + 0.02f * n;
    s[2 * i + 1] = 0.3f * std::sin(2 * M_PI * 659 * i / kRate) + 0.02f * n;
  }
  return s;
}

// Little-endian byte order, as RIFF requires, whatever the host order.
void Put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
void Put32(std::ofstream& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

// The same ten minutes as a 16-bit WAV file for sox.
bool WriteWav(const std::string& path, const std::vector<float>& second, int64_t frames) {
  std::ofstream out(path, std::ios::binary);
  // Four bytes per frame (two 16-bit channels); ten minutes give 105,840,000, inside uint32_t.
  const uint32_t bytes = static_cast<uint32_t>(frames * 4);
  out.write("RIFF", 4);
  // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
  // data.
  Put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  // PCM format tag 1, two channels, byte rate 44100 × 4, block align 4, 16 bits per sample.
  Put16(out, 1);
  Put16(out, 2);
  Put32(out, kRate);
  Put32(out, kRate * 4);
  Put16(out, 4);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, bytes);
  std::vector<int16_t> pcm(second.size());
  // Converted once; the loop below writes this same second repeatedly.
  for (size_t i = 0; i < second.size(); ++i) pcm[i] = static_cast<int16_t>(second[i] * 32767);
  // Writes whole seconds, then a shorter tail when frames is not a multiple of kRate; the
  // 30-second mix file is exactly 30 writes.
  for (int64_t done = 0; done < frames; done += kRate) {
    out.write(reinterpret_cast<const char*>(pcm.data()),
              static_cast<std::streamsize>(std::min<int64_t>(kRate, frames - done) * 4));
  }
  // False if the open or any write failed, since the stream's fail state persists.
  return static_cast<bool>(out);
}

// Frames [at, at + n) of the looped second, interleaved stereo.
void Cut(const std::vector<float>& second, int64_t at, int n, float* out) {
  for (int i = 0; i < n; ++i) {
    // The modulo loops the one-second buffer, so position 44,500 reads frame 400.
    const size_t from = static_cast<size_t>((at + i) % kRate) * 2;
    out[2 * i] = second[from];
    out[2 * i + 1] = second[from + 1];
  }
}

// One benchmark row: display name, effect type, and an optional setter for that effect's
// arguments, left empty when defaults are used.
struct Case {
  const char* name;
  AEEffectType type;
  std::function<void(IAEArg*)> args;
};

// Seconds of CPU for the whole stream through one effect, pulled as it goes.
double RunEffect(const Case& c, const std::vector<float>& second, int64_t* out_frames) {
  IAEEffect* effect = RAE::__gnrEffect(c.type);
  effect->SetInChannels(2, 0);
  effect->SetInSampleRate(kRate, 0);
  effect->SetInSampleFmt(AE_SMPL_FMT_FLT, 0);
  // The two-input mixer needs its second input described too; input 1 is fed the same blocks
  // below.
  if (c.type == AE_EFFECT_MIXER_MEM) {
    effect->SetInChannels(2, 1);
    effect->SetInSampleRate(kRate, 1);
    effect->SetInSampleFmt(AE_SMPL_FMT_FLT, 1);
  }
  // Arguments are applied after the input format is set and before Enable.
  if (c.args) c.args(effect->GetArg());
  std::vector<float> block(static_cast<size_t>(kBlock) * 2);
  // Sized for kRate frames, matching the cap on each pull in drain.
  std::vector<float> sink(static_cast<size_t>(kRate) * 2);
  // Interleaved float uses only the first plane pointer; the remaining entries are null.
  uint8_t* in[8] = {reinterpret_cast<uint8_t*>(block.data())};
  uint8_t* out[8] = {reinterpret_cast<uint8_t*>(sink.data())};
  int64_t pulled = 0;
  auto drain = [&] {
    // Pulls at most kRate frames at a time so the sink never overflows, and stops when nothing is
    // available or a pull returns a different count. The audio is discarded and only the count is
    // kept.
    for (int n; (n = std::min(effect->GetAvailableSamples(), kRate)) > 0;) {
      if (effect->PullSamples(out, n) != n) break;
      pulled += n;
    }
  };
  // The clock starts after setup, so creation and argument setting are not counted, but Enable and
  // the final drain are.
  const double start = CpuSeconds();
  effect->Enable(true);
  for (int64_t at = 0; at < kFrames; at += kBlock) {
    const int frames = static_cast<int>(std::min<int64_t>(kBlock, kFrames - at));
    Cut(second, at, frames, block.data());
    effect->PushSamples(in, frames, 0);
    if (c.type == AE_EFFECT_MIXER_MEM) effect->PushSamples(in, frames, 1);
    // Draining after every push measures the effect as a stream instead of collecting all output
    // at the end.
    drain();
  }
  effect->Enable(false);
  // Collects whatever the effect still reports as available after being disabled.
  drain();
  const double spent = CpuSeconds() - start;
  RAE::__releaseEffect(&effect);
  *out_frames = pulled;
  return spent;
}

// CPU seconds sox spends on the file with these effect arguments; -1 when
// it does not run.
double RunSox(const std::string& wav, const std::vector<std::string>& effect) {
  tw::SpawnOptions options;
  options.program = kSox;
  // sox reads the WAV and writes to the null output -n, with the effect arguments following, so
  // its cost is decoding plus the effect.
  options.argv = {"sox", "-q", wav, "-n"};
  options.argv.insert(options.argv.end(), effect.begin(), effect.end());
  const double before = ChildCpuSeconds();
  pid_t pid = 0;
  // -1 marks a failed spawn or a nonzero exit code.
  if (tw::SpawnProcess(options, pid) != 0) return -1;
  int code = 0;
  if (!tw::WaitProcess(pid, code) || code != 0) return -1;
  return ChildCpuSeconds() - before;
}

}  // namespace

int RunEffects() {
  const std::vector<float> second = Material();
  const std::string dir = std::filesystem::temp_directory_path() / "tw-bench-effects";
  std::filesystem::create_directories(dir);
  const std::string wav = dir + "/ten-minutes.wav";
  const std::string mix = dir + "/mix.wav";
  // Ten minutes for sox, and a 30-second file for the mixer case, which is set to repeat it.
  if (!WriteWav(wav, second, kFrames) || !WriteWav(mix, second, int64_t{kRate} * 30)) {
    std::fprintf(stderr, "cannot write the input files in %s\n", dir.c_str());
    return 1;
  }
  const std::vector<Case> cases = {
      {"mixer (file, repeated)", AE_EFFECT_MIXER,
       [&](IAEArg* a) {
         a->SetArg("mix_file_name", mix.c_str());
         a->SetArg("mix_repeat", true);
       }},
      {"remove silence", AE_EFFECT_REMOVE_MUTE, {}},
      {"fade in (first 10 s)", AE_EFFECT_FADDING,
       [](IAEArg* a) {
         a->SetArg("fading_ms_start", int32_t{0});
         a->SetArg("fading_ms_duration", int32_t{10000});
       }},
      {"speed 1.25", AE_EFFECT_SPEED, [](IAEArg* a) { a->SetArg("sox_ratio", 1.25f); }},
      {"volume 0.5", AE_EFFECT_VOLUME, [](IAEArg* a) { a->SetArg("volume_ratio", 0.5f); }},
      {"sbsms tempo 1.25", AE_EFFECT_SBSMS, [](IAEArg* a) { a->SetArg("sbsms_tempo", 1.25f); }},
      {"soundtouch tempo 1.25", AE_EFFECT_SOUNTOUCH,
       [](IAEArg* a) { a->SetArg("st_tempo", 1.25f); }},
      {"soundtouch pitch +300 cents", AE_EFFECT_SOUNTOUCH,
       [](IAEArg* a) { a->SetArg("st_pitch", 1.189207f); }},
      {"noise suppression", AE_EFFECT_WEBTRC_NS,
       [](IAEArg* a) { a->SetArg("webrtc_ns_level", int32_t{2}); }},
      {"vocal separation (no model: passes through)", AE_EFFECT_SPLEETER, {}},
      {"reverse", AE_EFFECT_REVERSE, {}},
      {"two-input mixer", AE_EFFECT_MIXER_MEM, {}},
      {"gain control (adaptive digital)", AE_EFFECT_AGC,
       [](IAEArg* a) { a->SetArg("agc_type", uint32_t{2}); }},
  };
  std::printf("ten minutes of stereo float 44100 Hz, blocks of %d frames, one core\n", kBlock);
  std::printf("%-46s %12s %14s\n", "effect", "cpu s", "audio s / cpu s");
  // Taken from the loop for the sox ratios; each stays 0 if its case is absent.
  double soundtouch_tempo = 0, sbsms_tempo = 0, soundtouch_pitch = 0;
  for (const Case& c : cases) {
    int64_t frames = 0;
    const double cpu = RunEffect(c, second, &frames);
    // Audio seconds per CPU second: 600 s processed in 2.5 CPU s prints 240.0.
    std::printf("%-46s %12.2f %14.1f   (%lld frames out)\n", c.name, cpu, kSeconds / cpu,
                static_cast<long long>(frames));
    // Both SoundTouch cases share a type, so the name tells tempo from pitch.
    if (c.type == AE_EFFECT_SOUNTOUCH && std::strstr(c.name, "tempo")) soundtouch_tempo = cpu;
    if (c.type == AE_EFFECT_SOUNTOUCH && std::strstr(c.name, "pitch")) soundtouch_pitch = cpu;
    if (c.type == AE_EFFECT_SBSMS) sbsms_tempo = cpu;
  }
  const double sox_tempo = RunSox(wav, {"tempo", "1.25"});
  // sox takes cents, while the SoundTouch case passes the ratio 2^(300/1200) ≈ 1.189207, so both
  // shift by the same interval.
  const double sox_pitch = RunSox(wav, {"pitch", "300"});
  const double sox_rate = RunSox(wav, {"rate", "48000"});
  // Any single sox failure skips all three comparisons, including the linker one.
  if (sox_tempo < 0 || sox_pitch < 0 || sox_rate < 0) {
    std::printf("sox (%s) did not run: no comparison\n", kSox);
    return 0;
  }
  std::printf("\nagainst sox on the same input (cpu seconds; ratio ours / sox)\n");
  std::printf("tempo 1.25 : soundtouch %.2f, sbsms %.2f, sox %.2f -> %.2fx, %.2fx\n",
              soundtouch_tempo, sbsms_tempo, sox_tempo, soundtouch_tempo / sox_tempo,
              sbsms_tempo / sox_tempo);
  std::printf("pitch +300 : soundtouch %.2f, sox %.2f -> %.2fx\n", soundtouch_pitch, sox_pitch,
              soundtouch_pitch / sox_pitch);
  // The chain's resampling, as the conversion engine uses it.
  IAELinkerFfmpeg* linker = RAE::__gnrLinkerFfmpeg();
  // Interleaved float 44.1 kHz stereo to 16-bit stereo 48 kHz, to set against sox rate 48000.
  linker->Configure(0, AE_SMPL_FMT_FLT, 2, kRate, AE_SMPL_FMT_S16, 2, 48000);
  linker->EnableAll(true);
  std::vector<float> block(static_cast<size_t>(kBlock) * 2);
  // Holds 2048 stereo 16-bit frames, enough room for each kBlock-frame pull.
  std::vector<int16_t> sink(static_cast<size_t>(kBlock) * 4);
  uint8_t* in[8] = {reinterpret_cast<uint8_t*>(block.data())};
  uint8_t* out[8] = {reinterpret_cast<uint8_t*>(sink.data())};
  const double start = CpuSeconds();
  for (int64_t at = 0; at < kFrames; at += kBlock) {
    const int frames = static_cast<int>(std::min<int64_t>(kBlock, kFrames - at));
    Cut(second, at, frames, block.data());
    // Pulls only whole kBlock chunks; any smaller remainder stays in the linker until the next
    // pass.
    linker->PushSamples(0, in, frames);
    while (linker->GetAvailableSamples() >= kBlock) linker->PullSamples(out, kBlock);
  }
  linker->EnableAll(false);
  const double chain = CpuSeconds() - start;
  RAE::__releaseLinker(&linker);
  std::printf("rate 48000 : chain %.2f, sox %.2f -> %.2fx\n", chain, sox_rate, chain / sox_rate);
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace aebench
