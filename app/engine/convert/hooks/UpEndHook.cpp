/*
 * Plays the input backwards by driving the state machine through its transitions. SeekBack seeks
 * about five seconds before the current segment's end. TakeDecodedFrame stacks each audio and
 * video frame timed before that end, and marks a slot done at its first frame past it, while
 * FlushNextDecoder drains the decoders in turn. Once every slot is done, EmitSegment pops the
 * stacks one frame per pass into the convert stage, then asks for the next, earlier segment.
 * segmentStart tracks the earliest time decoded, which becomes the next segment's end, and
 * finished ends the loop so the machine's real flush can run.
 */
#include "app/engine/convert/hooks/UpEndHook.h"

#include "app/engine/MediaText.h"
#include "app/engine/convert/MCConvertTask.h"
#include "app/engine/convert/hooks/ConvertHook.h"

#include <chrono>
#include <thread>

namespace tw::engine {

namespace {

// Limit on the estimated raw size of one segment's frames; a larger estimate stops the conversion
// with ENOMEM.
constexpr int64_t kMaxSegmentBytes = 6442450944LL;  // 6 GiB
constexpr int64_t kSegmentLength = 5000000;         // 5 s
// Seek tries in SeekBack, 100 ms apart.
constexpr int kSeekAttempts = 10;

}  // namespace

void UpEndHook::TakeDecodedFrame(MCStateMachine* m) {
  const int slot = m->currentSlot;
  AVFrame* frame = m->frame.get();
  if (finished || slot == kMCSubtitleSlot || slot < 0) {
    // Nothing decoded after the last segment (or of subtitles) goes out.
    av_frame_unref(frame);
    ClearSubtitleRecord(m->subtitle);
    m->previousState = MC_STATE_CONVERT;
    m->nextState = MC_STATE_DECODE;
    return;
  }
  MCDeCoderBase* decoder = m->decoders[slot].get();
  int64_t d = 0;
  if (slot == kMCAudioSlot) {
    // Audio pts are in samples (time base 1/sample rate, as MCDeCoderBase::ReceiveAudio leaves
    // them), and all comparisons are in AV_TIME_BASE microseconds: pts 96000 at 48000 Hz gives d =
    // 2,000,000.
    d = av_rescale_q(frame->pts, AVRational{1, decoder->Context()->sample_rate}, AV_TIME_BASE_Q);
  } else {
    d = av_rescale_q(frame->pts, m->inStreams[slot]->time_base, AV_TIME_BASE_Q);
  }
  int pushed = 0;
  if (d < segmentEnd) {
    if (slot == kMCAudioSlot) {
      // The first audio frame decoded after a seek away from time 0 is dropped, not stacked.
      if (!skipFirstAudio) pushed = audioStack.Push(frame);
      skipFirstAudio = false;
    } else {
      pushed = videoStack.Push(frame);
    }
  } else if (!done[slot]) {
    done[slot] = true;
    ++doneCount;
  }
  // The machine's frame is released whether or not it was stacked.
  av_frame_unref(frame);
  m->previousState = MC_STATE_CONVERT;
  m->nextState = MC_STATE_DECODE;
  if (pushed < 0) {
    m->error.Set(pushed, "UpEndHook::StatePrepare");
    m->previousState = MC_STATE_ERROR;
    m->nextState = MC_STATE_STOP;
    return;
  }
  // segmentStart follows the earliest time decoded in this segment; SeekBack makes it the end of
  // the next segment.
  if (d < segmentStart) {
    segmentStart = d;
    int64_t bytes = 0;
    if (MCDeCoderBase* video = m->decoders[kMCVideoSlot].get()) {
      AVStream* in = m->inStreams[kMCVideoSlot];
      const AVRational fr = av_guess_frame_rate(m->InputContext(), in, nullptr);
      // Raw size estimate at 3 bytes per pixel, 0 without a known frame rate: at 25 fps a 5 s span
      // is 125 frames, and 125 × 1920 × 1080 × 3 = 777,600,000 bytes, under the limit.
      const int64_t frames = fr.den > 0 ? av_rescale_q(segmentEnd - segmentStart, AV_TIME_BASE_Q, av_inv_q(fr)) : 0;
      bytes = frames * video->Context()->width * video->Context()->height * 3;
    } else if (MCDeCoderBase* audio = m->decoders[kMCAudioSlot].get()) {
      const AVCodecContext* c = audio->Context();
      // Without video, the estimate is samples × bytes per sample × channels.
      const int64_t samples = av_rescale_q(segmentEnd - d, AV_TIME_BASE_Q, AVRational{1, c->sample_rate});
      bytes = samples * av_get_bytes_per_sample(c->sample_fmt) * c->ch_layout.nb_channels;
    }
    if (bytes > kMaxSegmentBytes) {
      m->error.Set(AVERROR(ENOMEM), "UpEndHook::StatePrepare");
      m->previousState = MC_STATE_ERROR;
      m->nextState = MC_STATE_STOP;
    }
  }
}

void UpEndHook::FlushNextDecoder(MCStateMachine* m) {
  m->currentSlot = -1;
  // SeekBack resets cursor to -1, so each call moves on to the next slot with both a decoder and
  // an encoder and sends it an empty packet, which makes SendPacket start draining it.
  for (++cursor; cursor <= 2; ++cursor) {
    if (m->encoders[cursor] && m->decoders[cursor]) {
      m->currentSlot = cursor;
      av_packet_unref(m->packet.get());
      m->packet->stream_index = m->inStreams[cursor]->index;
      m->previousState = MC_STATE_FLUSH;
      m->nextState = MC_STATE_DECODE;
      return;
    }
  }
  // Every decoder is drained: the segment is complete.
  doneCount = kMCSlots;
  // Returning to DECODE with doneCount full lets EmitSegment run in the same StatePrepare call.
  m->previousState = MC_STATE_CONVERT;
  m->nextState = MC_STATE_DECODE;
}

void UpEndHook::EmitSegment(MCStateMachine* m) {
  // Audio is popped before video; each pass hands one frame to the convert stage.
  if (audioStack.Pop(m->frame.get()) == 0) {
    m->currentSlot = kMCAudioSlot;
  } else if (videoStack.Pop(m->frame.get()) == 0) {
    m->currentSlot = kMCVideoSlot;
  } else if (segmentEnd > m->startTime) {
    m->previousState = MC_STATE_INIT;
    m->nextState = MC_STATE_DEMUX;
    return;
  } else {
    m->previousState = MC_STATE_DEMUX;
    m->nextState = MC_STATE_FLUSH;
    // finished lets the machine's own flush proceed and drops any frames decoded afterwards.
    finished = true;
    return;
  }
  m->previousState = MC_STATE_DECODE;
  m->nextState = MC_STATE_CONVERT;
}

int32_t UpEndHook::SeekBack(MCStateMachine* m) {
  // The first call starts from the input's duration.
  const int64_t a = segmentStart == std::numeric_limits<int64_t>::max() ? m->InputDuration() : segmentStart;
  doneCount = 0;
  cursor = -1;
  // The new segment ends 100 µs before the previous segment's earliest frame, so frames at that
  // time, already emitted, fall at or past segmentEnd.
  segmentEnd = segmentStart = a - 100;
  for (int i = 0; i < kMCSlots; ++i) {
    if (m->decoders[i]) m->decoders[i]->FlushDeCoder();
    // Slots without an output stream count as done from the start.
    done[i] = m->outStreams[i] == nullptr;
    if (done[i]) ++doneCount;
  }
  // The video converter is set up anew, without embedded subtitles.
  if (m->videoConverter && m->decoders[kMCVideoSlot] && m->encoders[kMCVideoSlot]) {
    m->videoConverter->embeddedSubtitleFile.clear();
    m->videoConverter->InitConvert(m->decoders[kMCVideoSlot]->Context(),
                                   m->encoders[kMCVideoSlot]->Context(), -1);
  }
  for (int attempt = 0; attempt < kSeekAttempts; ++attempt) {
    skipFirstAudio = segmentEnd > 0;
    if (m->demuxer->SeekStream(-1, segmentEnd - kSegmentLength, false) >= 0) return 0;
    // Retrying stops once the task's run flag is cleared.
    if (task && task->run.load() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  m->previousState = MC_STATE_INIT;
  m->nextState = MC_STATE_ERROR;
  return m->demuxer->error.code;
}

void UpEndHook::StatePrepare(MCStateMachine* m) {
  // Stream copy and timestamp correction are turned off when the machine initialises.
  if (m->nextState == MC_STATE_INIT) {
    m->param.allowStreamCopy = false;
    m->param.correctTimestamps = false;
  }
  if (m->previousState == MC_STATE_DECODE && m->nextState == MC_STATE_CONVERT) {
    TakeDecodedFrame(m);
  }
  if (m->nextState == MC_STATE_FLUSH && !finished &&
      (m->previousState == MC_STATE_DEMUX || m->previousState == MC_STATE_DECODE)) {
    FlushNextDecoder(m);
  }
  // Runs after TakeDecodedFrame and FlushNextDecoder, so a segment that has just completed is
  // emitted in the same call.
  if (m->nextState == MC_STATE_DECODE && doneCount == kMCSlots && !finished) EmitSegment(m);
  if (m->previousState == MC_STATE_INIT && m->nextState == MC_STATE_DEMUX) SeekBack(m);
  // The name sent with progress reports comes from the input path.
  if (m->previousState == MC_STATE_ERROR && m->nextState == MC_STATE_INIT) {
    name = Utf8ToWString(m->inputPath);
  }
  if (m->previousState == MC_STATE_CONVERT && m->nextState == MC_STATE_ENCODE && task) {
    // Progress goes out once every progressInterval encodes, with the output time scaled by the
    // playback speed.
    if (--writeCountdown <= 0) {
      writeCountdown = m->param.progressInterval;
      const int slot = m->currentSlot;
      if (slot >= 0 && m->encoders[slot] && m->frame->pts != AV_NOPTS_VALUE) {
        const int64_t t = av_rescale_q(m->frame->pts, m->encoders[slot]->Context()->time_base, AV_TIME_BASE_Q);
        task->ReportProgress(name, static_cast<int64_t>(t * m->param.effects.speed), m->InputDuration());
      }
    }
  }
  StopIfCancelled(task, m);
}

}  // namespace tw::engine
