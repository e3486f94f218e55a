// Resampling throughput of an effect chain against a bare swr_convert loop:
// ten minutes of stereo float 44.1 kHz turned into 16-bit 48 kHz, in frames
// of 1024 samples, both sides fed the same generated signal. Then every
// effect on ten minutes, and tempo, pitch and rate against sox.
// Arguments: "resample" or "effects" runs only that part.
#include "audioeffect/include/twAudioEffect.h"
#include "bench/audioeffect/EffectsBench.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kInRate = 44100;
constexpr int kOutRate = 48000;
constexpr int kFrame = 1024;
// 26,460,000 input samples per channel; at 48000/44100 that corresponds to about 28,800,000 output
// samples, a figure both "samples out" lines can be read against.
constexpr int64_t kTotal = int64_t{kInRate} * 600;

struct FrameDeleter {
  // Lets unique_ptr free frames through av_frame_free, which also releases their buffers.
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// One second of a two-tone signal; frames are cut from it in a loop.
std::vector<float> Tone(double hz) {
  // Mono, one second long; each channel gets its own tone.
  std::vector<float> s(kInRate);
  for (int i = 0; i < kInRate; ++i) s[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * hz * i / kInRate));
  return s;
}

// Planar float stereo frame of kFrame samples with its buffers allocated, or null when that
// allocation fails. One frame is refilled for every push.
FramePtr InputFrame() {
  FramePtr f(av_frame_alloc());
  f->format = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&f->ch_layout, 2);
  f->sample_rate = kInRate;
  f->nb_samples = kFrame;
  if (av_frame_get_buffer(f.get(), 0) < 0) return nullptr;
  return f;
}

// Copies kFrame samples into the two planes, starting at pos modulo kInRate.
void Fill(AVFrame* f, const std::vector<float>& l, const std::vector<float>& r, int64_t pos) {
  auto* pl = reinterpret_cast<float*>(f->data[0]);
  auto* pr = reinterpret_cast<float*>(f->data[1]);
  for (int i = 0; i < kFrame; ++i) {
    const size_t at = static_cast<size_t>((pos + i) % kInRate);
    pl[i] = l[at];
    pr[i] = r[at];
  }
  // pts advances by kFrame per frame, matching the input sample position.
  f->pts = pos;
}

int64_t RunChain(const std::vector<float>& l, const std::vector<float>& r) {
  IAELinkerFfmpeg* linker = RAE::__gnrLinkerFfmpeg();
  // Planar float in and 16-bit out, the same formats as the bare swr_convert loop.
  linker->Configure(0, AE_SMPL_FMT_FLTP, 2, kInRate, AE_SMPL_FMT_S16, 2, kOutRate);
  linker->EnableAll(true);
  FramePtr in = InputFrame();
  int64_t out = 0;
  for (int64_t pos = 0; pos < kTotal; pos += kFrame) {
    Fill(in.get(), l, r, pos);
    // After each push, every frame the linker offers is pulled in kFrame chunks with false, and
    // its nb_samples is counted.
    linker->PushFrame(0, in.get());
    while (FramePtr f{linker->PullFrame(kFrame, false)}) out += f->nb_samples;
  }
  linker->EnableAll(false);
  // After disabling, frames are pulled with true so a shorter last frame can come out; the loop
  // ends when nothing is available or a null frame returns.
  while (linker->GetAvailableSamples() > 0) {
    FramePtr f(linker->PullFrame(kFrame, true));
    if (!f) break;
    out += f->nb_samples;
  }
  RAE::__releaseLinker(&linker);
  return out;
}

int64_t RunBare(const std::vector<float>& l, const std::vector<float>& r) {
  AVChannelLayout stereo;
  av_channel_layout_default(&stereo, 2);
  SwrContext* swr = nullptr;
  if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &stereo, AV_SAMPLE_FMT_FLTP,
                          kInRate, 0, nullptr) < 0 ||
      swr_init(swr) < 0) {
    std::fprintf(stderr, "swresample setup failed\n");
    return -1;
  }
  FramePtr in = InputFrame();
  // 2112 frames of room, well above the roughly 1115 that 1024 input samples yield at 48000/44100.
  const int cap = kFrame * 2 + 64;
  // Packed S16 has one plane with both channels interleaved, hence cap × 2 values.
  std::vector<int16_t> buffer(static_cast<size_t>(cap) * 2);
  uint8_t* outp[1] = {reinterpret_cast<uint8_t*>(buffer.data())};
  int64_t out = 0;
  for (int64_t pos = 0; pos < kTotal; pos += kFrame) {
    Fill(in.get(), l, r, pos);
    // Each call overwrites the buffer; only the count is kept.
    const int got = swr_convert(swr, outp, cap, const_cast<const uint8_t**>(in->data), kFrame);
    if (got > 0) out += got;
  }
  // Null input with a count of 0 flushes what swresample still holds, until it returns 0.
  for (int got; (got = swr_convert(swr, outp, cap, nullptr, 0)) > 0;) out += got;
  swr_free(&swr);
  return out;
}

template <typename F>
double Seconds(F&& run, int64_t* samples) {
  const auto start = std::chrono::steady_clock::now();
  *samples = run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Lines appear as they are measured, also when written to a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // No argument, or any other word, runs both parts.
  const std::string only = argc > 1 ? argv[1] : "";
  if (only == "effects") return aebench::RunEffects();
  const std::vector<float> left = Tone(440.0);
  const std::vector<float> right = Tone(660.0);
  double best_chain = 1e9, best_bare = 1e9;
  int64_t chain_samples = 0, bare_samples = 0;
  // Each round runs bare before chain. The minimum time over three rounds is kept, while the
  // sample counts come from the last round.
  for (int round = 0; round < 3; ++round) {
    best_bare = std::min(best_bare, Seconds([&] { return RunBare(left, right); }, &bare_samples));
    best_chain = std::min(best_chain, Seconds([&] { return RunChain(left, right); }, &chain_samples));
  }
  std::printf("ten minutes stereo 44100 fltp -> 48000 s16 (best of 3)\n");
  std::printf("effect chain : %.3f s, %lld samples out\n", best_chain,
              static_cast<long long>(chain_samples));
  std::printf("swr_convert  : %.3f s, %lld samples out\n", best_bare,
              static_cast<long long>(bare_samples));
  std::printf("time ratio chain/swr: %.3f\n", best_chain / best_bare);
  if (only == "resample") return 0;
  std::printf("\n");
  return aebench::RunEffects();
}
