/*
 * Reads packets and routes each by slot: unmapped streams and attached-picture inputs stay in
 * DEMUX, copied streams go straight to MUX and the rest to DECODE. With timestamp correction on,
 * each packet first moves by a shared offset that starts at minus the input's start time, and
 * CorrectTimestamps changes that offset across jumps in discontinuous formats or clears wild
 * stamps elsewhere. The per-slot last and expected DTS arrays, in microseconds, carry this history
 * between calls; ResetTimestamps clears them. Read progress is kept in bytesRead and readEnd.
 */
#include "app/engine/convert/MCStates.h"

#include <algorithm>
#include <cstdlib>

namespace tw::engine {

namespace {

constexpr int64_t kDiscontinuity = 10000000;       // 10 s
constexpr int kMaxReadErrors = 1000;
constexpr int64_t kWildTime = 108000LL * 1000000;  // 30 hours

// Converts a stream time to microseconds; the no-timestamp marker comes back unchanged.
int64_t ToMicros(int64_t t, AVRational tb) {
  if (t == AV_NOPTS_VALUE) return t;
  return av_rescale_q_rnd(t, tb, AV_TIME_BASE_Q,
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// Where the packet's data ends on the input's clock, before any correction.
void NoteReadEnd(MCStateMachine* m, const AVPacket* pkt) {
  const AVFormatContext* ctx = m->InputContext();
  const int64_t t = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
  if (!ctx || pkt->stream_index < 0 || static_cast<unsigned>(pkt->stream_index) >= ctx->nb_streams ||
      t == AV_NOPTS_VALUE)
    return;
  // Containers count a stated length from zero or from their first time:
  // the reach is taken the way that is longer.
  const int64_t start = ctx->start_time == AV_NOPTS_VALUE ? 0 : std::min<int64_t>(ctx->start_time, 0);
  // E.g. pts 90000 with duration 3000 in a 1/90000 time base ends at 1033333 µs; a negative
  // duration counts as 0.
  const int64_t end = ToMicros(t + std::max<int64_t>(pkt->duration, 0), ctx->streams[pkt->stream_index]->time_base);
  // A negative start is added back, e.g. start_time -2 s lengthens the reach by 2 s; a positive
  // one counts as 0. readEnd only grows.
  m->readEnd = std::max(m->readEnd, end - start);
}

}  // namespace

void StateDeMux::ResetTimestamps() {
  offsetSet = false;
  lastPts.fill(0);
  lastDts.fill(0);
  nextDts.fill(0);
}

// Edits the packet in place. shift moves both the running offset and the packet's stamps back by
// delta microseconds, so later packets of every slot get the same move.
void StateDeMux::CorrectTimestamps(MCStateMachine* m, int slot, AVStream* stream) {
  AVPacket* pkt = m->packet.get();
  const AVRational tb = stream->time_base;
  const bool discont = m->InputContext()->iformat->flags & AVFMT_TS_DISCONT;
  const bool av = slot == kMCVideoSlot || slot == kMCAudioSlot;
  const int64_t d = ToMicros(pkt->dts, tb);
  auto shift = [&](int64_t delta) {
    tsOffset -= delta;
    const int64_t inStream = av_rescale_q(delta, AV_TIME_BASE_Q, tb);
    if (pkt->dts != AV_NOPTS_VALUE) pkt->dts -= inStream;
    if (pkt->pts != AV_NOPTS_VALUE) pkt->pts -= inStream;
  };
  // When a slot's expected DTS is unknown, the packet is checked against the last DTS of any slot:
  // a jump of more than 10 s, e.g. from 5 s to 60 s, shifts by 55 s so the packet lands at 5 s.
  if (av && d != AV_NOPTS_VALUE && nextDts[slot] == AV_NOPTS_VALUE && discont &&
      m->lastDts != AV_NOPTS_VALUE) {
    const int64_t delta = d - m->lastDts;
    if (std::llabs(delta) > kDiscontinuity) shift(delta);
  } else if (av && d != AV_NOPTS_VALUE && nextDts[slot] != AV_NOPTS_VALUE) {
    const int64_t delta = d - nextDts[slot];
    // A packet more than 0.1 s behind this slot's latest pts or dts is shifted too.
    if (discont) {
      if (std::llabs(delta) > kDiscontinuity ||
          d + 100000 < std::max(lastPts[slot], lastDts[slot])) {
        shift(delta);
      }
    } else {
      // Formats without the discontinuity flag are never shifted; stamps more than 30 hours from
      // the expected DTS are cleared instead.
      if (std::llabs(delta) > kWildTime) pkt->dts = AV_NOPTS_VALUE;
      const int64_t p = ToMicros(pkt->pts, tb);
      if (p != AV_NOPTS_VALUE && std::llabs(p - nextDts[slot]) > kWildTime) pkt->pts = AV_NOPTS_VALUE;
    }
  }
  // A packet with a DTS becomes the new expectation; one without gets the expected DTS in its own
  // time base.
  if (pkt->dts != AV_NOPTS_VALUE) {
    nextDts[slot] = ToMicros(pkt->dts, tb);
  } else if (nextDts[slot] != AV_NOPTS_VALUE) {
    pkt->dts = av_rescale_q(nextDts[slot], AV_TIME_BASE_Q, tb);
  }
  if (av) {
    // The expectation advances by the duration; without one it becomes unknown and the next packet
    // is not checked.
    if (pkt->duration > 0 && nextDts[slot] != AV_NOPTS_VALUE) {
      nextDts[slot] += av_rescale_q(pkt->duration, tb, AV_TIME_BASE_Q);
    } else {
      nextDts[slot] = AV_NOPTS_VALUE;
    }
  }
}

int32_t StateDeMux::StateHandle(MCStateMachine* m) {
  AVStream* outVideo = m->outStreams[kMCVideoSlot];
  // Settled on the first call: 1 when the output video stream is an attached picture.
  if (attachedPicMode == -1) {
    attachedPicMode = outVideo && (outVideo->disposition & AV_DISPOSITION_ATTACHED_PIC) ? 1 : 0;
  }
  AVPacket* pkt = m->packet.get();
  const int result = m->demuxer->GetStreamPacket(pkt);
  next = MC_STATE_DEMUX;
  if (result == AVERROR_EOF) {
    next = MC_STATE_FLUSH;
    return result;
  }
  if (result < 0) {
    // A bad packet is skipped; an input that keeps failing would never reach
    // its end, so a long run of errors ends it.
    if (++readErrors >= kMaxReadErrors) next = MC_STATE_FLUSH;
    return result;
  }
  readErrors = 0;
  m->bytesRead += pkt->size;
  NoteReadEnd(m, pkt);
  int slot = -1;
  // If two slots name the same stream, the later slot wins.
  for (int i = 0; i < kMCSlots; ++i) {
    if (m->inStreams[i] && m->inStreams[i]->index == pkt->stream_index) slot = i;
  }
  // Unmapped packets return 0 with next DEMUX and leave currentSlot as it was.
  if (slot < 0) return 0;
  AVStream* in = m->inStreams[slot];
  AVStream* out = m->outStreams[slot];
  // Attached-picture input packets are not routed here; StateFlush feeds the picture once. A slot
  // without an output stream stays in DEMUX.
  if (out && !(in->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
    next = MC_STATE_DECODE;
    if (m->param.correctTimestamps) {
      if (!offsetSet) {
        offsetSet = true;
        // E.g. startTime 1.4 s moves a packet at 1.4 s to 0; the offset is rescaled to each
        // stream's time base.
        tsOffset = -m->startTime;
      }
      const int64_t offset = av_rescale_q(tsOffset, AV_TIME_BASE_Q, in->time_base);
      if (pkt->pts != AV_NOPTS_VALUE) pkt->pts += offset;
      if (pkt->dts != AV_NOPTS_VALUE) pkt->dts += offset;
      CorrectTimestamps(m, slot, in);
    }
    // Recorded after correction; m->lastDts feeds the cross-slot check in CorrectTimestamps.
    if (pkt->pts != AV_NOPTS_VALUE) lastPts[slot] = ToMicros(pkt->pts, in->time_base);
    if (pkt->dts != AV_NOPTS_VALUE) {
      lastDts[slot] = ToMicros(pkt->dts, in->time_base);
      m->lastDts = lastDts[slot];
    }
    // Copied packets are rescaled to the output time base here, because StateMux rescales only
    // encoded packets.
    if (m->streamCopy[slot]) {
      av_packet_rescale_ts(pkt, in->time_base, out->time_base);
      next = MC_STATE_MUX;
    }
    // Once StateMux has stored the output picture, further video packets are dropped.
    if (attachedPicMode == 1 && slot == kMCVideoSlot && out->attached_pic.data) {
      next = MC_STATE_DEMUX;
    }
  }
  m->currentSlot = slot;
  return 0;
}

}  // namespace tw::engine
