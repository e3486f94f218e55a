/*
 * Runs on each state change of a conversion machine and acts on a few pairs of previous and next
 * state. It ends a source that is cut short with a Damaged error. It reports read and write
 * progress every few passes and drops decoded video frames that land in an already used slot of a
 * thinned frame rate. Every call ends with the cancel check.
 */
#include "app/engine/convert/hooks/ConvertHook.h"

#include "app/engine/MediaText.h"
#include "app/engine/StreamUtils.h"
#include "app/engine/convert/MCConvertTask.h"
#include "app/engine/decode/StatedLength.h"

namespace tw::engine {

void StopIfCancelled(MCConvertTask* task, MCStateMachine* machine) {
  // A null task never stops the machine.
  if (task && task->run.load() == 0) machine->Stop();
}

bool CountdownDue(int32_t& countdown, int32_t interval) {
  // Starting from 0, the first call is already due. After that, with interval 3 the count goes 2,
  // 1, 0 and the fourth call is due, so reports come every interval+1 passes.
  if (--countdown >= 0) return false;
  countdown = interval;
  return true;
}

namespace {

// A source whose data ends well before the length its header states is cut:
// what was read would pass for the whole file.
bool EndsCutShort(const MCStateMachine* m) {
  return EndsShortOfStatedLength(StatedLengthMicros(m->InputContext(), m->inputPath), m->readEnd);
}

}  // namespace

void ConvertHook::StatePrepare(MCStateMachine* m) {
  const int p = m->previousState;
  const int n = m->nextState;
  // This is tested before any progress step, so a cut source never reaches flush.
  if (p == MC_STATE_DEMUX && n == MC_STATE_FLUSH && EndsCutShort(m)) {
    m->error.Set(AVERROR_INVALIDDATA, "ConvertHook::StatePrepare");
    m->error.SetCause(core::FailCause::Damaged);
    m->nextState = MC_STATE_STOP;
    return;
  }
  const int64_t duration = m->InputDuration();
  const int32_t interval = m->param.progressInterval;
  if (p == MC_STATE_INIT) {
    name = Utf8ToWString(m->inputPath);
    AVStream* video = m->inStreams[kMCVideoSlot];
    if (video && m->demuxer) {
      const AVRational fr =
          SanitizeFrameRate(video, av_guess_frame_rate(m->InputContext(), video, nullptr));
      AVRational f = av_d2q(m->param.frameRateFactor, 1000);
      if (f.num == 0 || f.den == 0) f = AVRational{1, 1};
      // The slot length is one source frame divided by the factor. At 30/1 fps and factor 0.5, f
      // is 1/2 and (1/30)/(1/2) gives 1/15, so at most 15 frames a second pass. A factor that
      // rounds to zero falls back to 1/1.
      frameTimeBase = av_div_q(av_inv_q(fr), f);
    }
  } else if (p == MC_STATE_DEMUX && task) {
    if (CountdownDue(readCountdown, interval)) {
      if (duration > 0) {
        task->ReportReadProgress(name, m->lastDts, duration);
      } else {
        task->ReportReadProgress(name, m->bytesRead, m->inputSize);
      }
      const int slot = m->currentSlot;
      // Stream-copied packets go straight to the muxer, so their write progress is reported here
      // instead of after encoding.
      if (n == MC_STATE_MUX && slot >= 0 && m->streamCopy[slot]) {
        if (duration > 0) {
          const int64_t t = av_rescale_q(m->packet->dts, m->outStreams[slot]->time_base, AV_TIME_BASE_Q);
          task->ReportProgress(name, t, duration);
        } else {
          task->ReportProgress(name, m->bytesRead, m->inputSize);
        }
      }
    }
  } else if (p == MC_STATE_DECODE && n == MC_STATE_CONVERT && m->currentSlot == kMCVideoSlot &&
             m->frame->pts != AV_NOPTS_VALUE && frameTimeBase.num > 0) {
    const AVRational tb = m->inStreams[kMCVideoSlot]->time_base;
    const int64_t t = av_rescale_q(m->frame->pts, tb, frameTimeBase);
    // lastFrameIndex starts at -1, so the first frame with a non-negative index is kept. A frame
    // whose index is not past the last one is freed, and the machine is sent back to decode for
    // the next frame.
    if (t > lastFrameIndex) {
      lastFrameIndex = t;
    } else {
      av_frame_unref(m->frame.get());
      m->previousState = MC_STATE_CONVERT;
      m->nextState = MC_STATE_DECODE;
    }
  } else if (p == MC_STATE_ENCODE && n == MC_STATE_MUX && task) {
    if (CountdownDue(writeCountdown, interval)) {
      const int slot = m->currentSlot;
      if (duration > 0 && slot >= 0 && m->encoders[slot]) {
        const int64_t t =
            av_rescale_q(m->packet->dts, m->encoders[slot]->Context()->time_base, AV_TIME_BASE_Q);
        task->ReportProgress(name, t, duration);
      } else {
        task->ReportProgress(name, m->bytesRead, m->inputSize);
      }
    }
  }
  StopIfCancelled(task, m);
}

}  // namespace tw::engine
