/*
 * Builds the pipeline before the first read: fresh muxer and demuxer, stream mapping through
 * SetUpStreams, the AMV adjustment, the output header, then the conversion stages, stopping at the
 * first failing step. The shared frame is allocated whatever setup returned, and the machine goes
 * to DEMUX on success or to ERROR.
 */
#include "app/engine/convert/MCStates.h"

#include <cstring>

namespace tw::engine {

namespace {

// AMV wants one audio frame per video frame.
void AdjustAmv(MCStateMachine* m) {
  AVFormatContext* oc = m->OutputContext();
  AVStream* video = m->outStreams[kMCVideoSlot];
  AVStream* audio = m->outStreams[kMCAudioSlot];
  if (!oc || std::strcmp(oc->oformat->name, "amv") != 0 || !video || !audio) return;
  // Frame length in µs from the video time base; e.g. 1/25 gives 40000 µs, so 22050 Hz audio gets
  // 882 samples per frame.
  const int64_t frameUs = av_rescale(1000000, video->time_base.num, video->time_base.den);
  const int c = static_cast<int>(audio->codecpar->sample_rate * frameUs / 1000000);
  audio->codecpar->frame_size = c;
  audio->codecpar->block_align = (c + 1) / 2 + 8;
  if (m->encoders[kMCAudioSlot] && m->encoders[kMCAudioSlot]->Context()) {
    m->encoders[kMCAudioSlot]->Context()->frame_size = c;
    m->encoders[kMCAudioSlot]->Context()->block_align = (c + 1) / 2 + 8;
  }
}

}  // namespace

int32_t StateInit::StateHandle(MCStateMachine* m) {
  m->muxer = std::make_unique<MCMuxerBase>();
  m->demuxer = std::make_unique<MCDeMuxerBase>();
  MCEffectParam effects = m->param.effects;
  std::string embedded;
  int32_t streamRotation = 0;
  int r = SetUpStreams(m, effects, embedded, streamRotation);
  if (r == 0) {
    AdjustAmv(m);
    r = m->muxer->WriteHead(nullptr);
    if (r == 0) r = SetUpConverters(m, effects, embedded, streamRotation);
  }
  // Allocated even after a failed setup.
  m->frame.reset(av_frame_alloc());
  if (!m->frame) {
    next = MC_STATE_ERROR;
    return AVERROR(ENOMEM);
  }
  next = r < 0 ? MC_STATE_ERROR : MC_STATE_DEMUX;
  return r;
}

}  // namespace tw::engine
