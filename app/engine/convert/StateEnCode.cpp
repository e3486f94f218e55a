/*
 * Gets one encoded packet for the current slot: after CONVERT it first hands over the converted
 * frame or subtitle, otherwise it only drains the encoder. A packet goes to MUX; EAGAIN asks
 * CONVERT for more, or DECODE for subtitles; EOF goes to FLUSH and any other result to ERROR.
 */
#include "app/engine/convert/MCStates.h"

namespace tw::engine {

int32_t StateEnCode::StateHandle(MCStateMachine* m) {
  const int slot = m->currentSlot;
  MCEnCoderBase* encoder = slot >= 0 && slot < kMCSlots ? m->encoders[slot].get() : nullptr;
  if (!encoder) {
    next = MC_STATE_ERROR;
    return AVERROR(EINVAL);
  }
  int result = 0;
  if (m->previousState == MC_STATE_CONVERT) {
    result = encoder->SendFrame(m->frame.get(), &m->subtitle);
    if (result == 0) result = encoder->EnCodeFrame(m->packet.get());
  } else {
    result = encoder->EnCodeFrame(m->packet.get());
  }
  if (result == 0) {
    next = MC_STATE_MUX;
  } else if (result == AVERROR(EAGAIN)) {
    next = slot == kMCSubtitleSlot ? MC_STATE_DECODE : MC_STATE_CONVERT;
  } else if (result == AVERROR_EOF) {
    next = MC_STATE_FLUSH;
  } else {
    next = MC_STATE_ERROR;
  }
  return result;
}

}  // namespace tw::engine
