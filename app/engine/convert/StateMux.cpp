/*
 * Writes one packet of the current slot to the output. Copied video with a bit-stream filter goes
 * through it once any packet of 5 or more bytes does not look like Annex B, and it stays engaged
 * from then on. Encoded packets are rescaled from the encoder's to the stream's time base, and the
 * first video packet of an attached-picture output is kept as the stream's picture. Copied streams
 * then return to DEMUX and encoded ones to ENCODE.
 */
#include "app/engine/convert/MCStates.h"

namespace tw::engine {

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Packets already in Annex B form pass the filter by.
bool LooksAnnexB(const AVPacket* pkt, const AVStream* out) {
  // A 4-byte start code 00 00 00 01 means Annex B.
  const uint32_t head = BigEndian32(pkt->data);
  if (head == 1) return true;
  const bool avccExtradata =
      out->codecpar->extradata_size > 0 && out->codecpar->extradata[0] == 1;
  // A 3-byte start code counts only when extradata does not start with 1 as avcC does; e.g. 00 00
  // 01 65 passes with empty extradata.
  return (head >> 8) == 1 && !avccExtradata;
}

}  // namespace

int32_t StateMux::StateHandle(MCStateMachine* m) {
  const int slot = m->currentSlot;
  AVPacket* pkt = m->packet.get();
  AVStream* out = m->outStreams[slot];
  pkt->stream_index = out->index;
  int result = 0;
  AVBSFContext* bsf = m->bitstreamFilters[slot].get();
  // Shorter packets never reach the filter; LooksAnnexB reads 4 bytes.
  if (bsf && pkt->size >= 5) {
    if (!m->filterEngaged[kMCVideoSlot] && !LooksAnnexB(pkt, out)) {
      m->filterEngaged[kMCVideoSlot] = true;
    }
    if (m->filterEngaged[kMCVideoSlot]) {
      result = av_bsf_send_packet(bsf, pkt);
      if (result >= 0) result = av_bsf_receive_packet(bsf, pkt);
      if (result >= 0) pkt->stream_index = out->index;
    }
  }
  if (result >= 0) {
    if (!m->streamCopy[slot] && m->encoders[slot]) {
      av_packet_rescale_ts(pkt, m->encoders[slot]->Context()->time_base, out->time_base);
    }
    if (slot == kMCVideoSlot && (out->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
        !out->attached_pic.data) {
      av_packet_ref(&out->attached_pic, pkt);
    }
    result = m->muxer->WritePacket(pkt);
    if (result >= 0) ++m->packetsWritten[slot];
    // Without strictCopyWrite, a copied packet's failed write is ignored unless the disk is full;
    // packetsWritten only counts successful writes.
    if (!m->param.strictCopyWrite && m->streamCopy[slot] && result != AVERROR(ENOSPC)) result = 0;
  }
  if (result < 0) {
    m->error.Set(result, "StateMux::StateHandle");
    next = MC_STATE_ERROR;
  } else {
    next = m->streamCopy[slot] ? MC_STATE_DEMUX : MC_STATE_ENCODE;
  }
  return result;
}

}  // namespace tw::engine
