/*
 * Feeds the current slot's packet to its decoder and pulls one frame or subtitle. A result goes to
 * CONVERT, end of stream to FLUSH (DEMUX for subtitles), and any other result back to DEMUX.
 */
#include "app/engine/convert/MCStates.h"

namespace tw::engine {

int32_t StateDeCode::StateHandle(MCStateMachine* m) {
  next = MC_STATE_DEMUX;
  const int slot = m->currentSlot;
  MCDeCoderBase* decoder = slot >= 0 && slot < kMCSlots ? m->decoders[slot].get() : nullptr;
  if (!decoder) return AVERROR(EINVAL);
  // Only a fresh packet is sent; from any other state the decoder is just asked again.
  if (m->previousState == MC_STATE_DEMUX || m->previousState == MC_STATE_FLUSH) {
    decoder->SendPacket(m->packet.get());
  }
  ClearSubtitleRecord(m->subtitle);
  const int result = decoder->ReceiveFrame(m->frame.get(), &m->subtitle);
  if (result == 0) {
    next = MC_STATE_CONVERT;
  } else if (result == AVERROR_EOF) {
    next = slot == kMCSubtitleSlot ? MC_STATE_DEMUX : MC_STATE_FLUSH;
  }
  return result;
}

}  // namespace tw::engine
