/*
 * Moves one decoded frame through the video or audio conversion stage, then picks the next state
 * from the result: a frame goes to ENCODE, end of data to FLUSH, a need for more input back to
 * DECODE, and any other failure to ERROR. A slot without a stage passes the frame on unchanged
 * with result 0.
 */
#include "app/engine/convert/MCStates.h"

namespace tw::engine {

int32_t StateConvert::StateHandle(MCStateMachine* m) {
  next = MC_STATE_DECODE;
  const int slot = m->currentSlot;
  AVFrame* frame = m->frame.get();
  int result = 0;
  if (m->previousState == MC_STATE_DECODE) {
    if (slot == kMCVideoSlot && m->videoConverter) {
      result = m->videoConverter->SendFrameConvert(frame);
    } else if (slot == kMCAudioSlot && m->audioConverter) {
      result = m->audioConverter->SendFrameConvert(frame);
    }
    // EINVAL from sending is returned as EAGAIN with next still DECODE, so this frame is dropped
    // and decoding goes on.
    if (result == AVERROR(EINVAL)) return AVERROR(EAGAIN);
  }
  if (result == 0 || result == AVERROR(EAGAIN)) {
    if (slot == kMCVideoSlot && m->videoConverter) {
      result = m->videoConverter->GetFrameConvert(frame);
      // An empty answer is no frame yet, never the encoder's end.
      if (result == 0 && !frame->buf[0]) result = AVERROR(EAGAIN);
    } else if (slot == kMCAudioSlot && m->audioConverter) {
      result = m->audioConverter->GetFrameConvert(frame);
    } else {
      result = 0;
    }
  }
  if (result >= 0) {
    if (slot == kMCAudioSlot && m->encoders[slot]) {
      const AVCodecContext* enc = m->encoders[slot]->Context();
      // The audio stage's pts is taken as counted in samples and rescaled to the encoder's time
      // base.
      frame->pts = av_rescale_q(frame->pts, AVRational{1, enc->sample_rate}, enc->time_base);
    }
    next = MC_STATE_ENCODE;
  } else if (result == AVERROR_EOF) {
    next = MC_STATE_FLUSH;
  } else if (result != AVERROR(EAGAIN)) {
    next = MC_STATE_ERROR;
  }
  return result;
}

}  // namespace tw::engine
