#include "app/engine/convert/MCStates.h"

namespace tw::engine {

namespace {

constexpr const char* kNothingToConvert = "源文件中没有可转换的音频或视频数据";

}  // namespace

int32_t StateFlush::StateHandle(MCStateMachine* m) {
  int result = 0;
  const int prev = m->previousState;
  if (prev == MC_STATE_DEMUX || prev == MC_STATE_ENCODE) {
    m->currentSlot = -1;
    // The subtitle slot is drained too: its decoder holds the last subtitle
    // back until the end of the stream.
    for (++cursor; cursor <= kMCSubtitleSlot; ++cursor) {
      if (m->outStreams[cursor] && !m->streamCopy[cursor]) {
        m->currentSlot = cursor;
        av_packet_unref(m->packet.get());
        m->packet->stream_index = m->inStreams[cursor]->index;
        next = MC_STATE_DECODE;
        break;
      }
    }
    const int slot = m->currentSlot;
    if (slot == kMCVideoSlot && (m->inStreams[slot]->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
        !m->outStreams[slot]->attached_pic.data) {
      // The picture is decoded and encoded once.
      result = av_packet_ref(m->packet.get(), &m->inStreams[slot]->attached_pic);
      m->packet->pts = m->packet->dts = 0;
    }
    if (slot == -1) {
      // An output with pictures or sound needs at least one of them; one of
      // subtitles only needs a cue.
      const auto& written = m->packetsWritten;
      int64_t carried = written[kMCVideoSlot] + written[kMCAudioSlot];
      if (!m->outStreams[kMCVideoSlot] && !m->outStreams[kMCAudioSlot]) carried += written[kMCSubtitleSlot];
      if (carried == 0) {
        // A file no player reads is no success.
        m->error.Set(AVERROR_INVALIDDATA, "StateFlush::StateHandle");
        m->error.message = kNothingToConvert;
        next = MC_STATE_ERROR;
        return AVERROR_INVALIDDATA;
      }
      result = m->muxer->WriteTrailer();
      next = result < 0 ? MC_STATE_ERROR : MC_STATE_STOP;
      return result;
    }
    if (result < 0) next = MC_STATE_ERROR;
    return result;
  }
  const int slot = m->currentSlot;
  MCEnCoderBase* encoder = slot >= 0 && slot < kMCSlots ? m->encoders[slot].get() : nullptr;
  auto endEncoder = [&] {
    result = encoder ? encoder->SendFrame(nullptr, nullptr) : AVERROR(EINVAL);
    next = MC_STATE_ENCODE;
  };
  if (slot == kMCAudioSlot || slot == kMCVideoSlot) {
    // The stage gives back what it still holds before the encoder ends.
    const bool haveStage = slot == kMCAudioSlot ? m->audioConverter != nullptr
                                                : m->videoConverter != nullptr;
    if (prev == MC_STATE_DECODE && haveStage) {
      if (slot == kMCAudioSlot) {
        m->audioConverter->ResetConvert();
      } else {
        result = m->videoConverter->FlushConvert();
      }
      next = MC_STATE_CONVERT;
    } else if (prev == MC_STATE_DECODE || prev == MC_STATE_CONVERT) {
      endEncoder();
    }
  } else if (slot == 2 && prev == MC_STATE_DECODE) {
    endEncoder();
  }
  if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN)) next = MC_STATE_ERROR;
  return result;
}

}  // namespace tw::engine
