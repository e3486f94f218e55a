/*
 * Joins several inputs into one output with a single state machine. While inputs remain,
 * StatePrepare catches each flush. EndOfInput then drains each slot's decoder and converter, and
 * OpenNextInput swaps in the next demuxer and decoders while the encoders stay. AfterConvert moves
 * each frame forward by timeOffset, and maxPts records where each output slot stands. The flush is
 * let through once every slot passes limit or the last input ends.
 */
#include "app/engine/convert/hooks/MergeHook.h"

#include "app/engine/MediaText.h"
#include "app/engine/StreamUtils.h"
#include "app/engine/convert/MCConvertTask.h"
#include "app/engine/convert/MCStates.h"
#include "app/engine/convert/hooks/ConvertHook.h"

#include <algorithm>

namespace tw::engine {

namespace {

constexpr int64_t kDefaultGap = 100000;  // 0.1 s between inputs

}  // namespace

// A slot is counted only once, so doneCount never exceeds kMCSlots.
void MergeHook::MarkDone(int slot) {
  if (!done[slot]) {
    done[slot] = true;
    ++doneCount;
  }
}

void MergeHook::EndOfInput(MCStateMachine* m) {
  const int p = m->previousState;
  if (task) {
    task->ReportProgress(name, 100, 100);
    task->ReportReadProgress(name, 100, 100);
  }
  if (p == MC_STATE_DEMUX || p == MC_STATE_ENCODE) {
    m->currentSlot = -1;
    // OpenNextInput resets cursor to -1, so the first pass picks slot 0. Only slots with both a
    // decoder and an encoder are drained.
    for (++cursor; cursor <= 2; ++cursor) {
      if (m->encoders[cursor] && m->decoders[cursor]) {
        m->currentSlot = cursor;
        av_packet_unref(m->packet.get());
        m->packet->stream_index = m->inStreams[cursor] ? m->inStreams[cursor]->index : -1;
        m->previousState = MC_STATE_FLUSH;
        m->nextState = MC_STATE_DECODE;
        AVStream* in = m->inStreams[cursor];
        AVStream* out = m->outStreams[cursor];
        if (cursor == kMCVideoSlot && in && out && (in->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            (out->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
          av_packet_ref(m->packet.get(), &in->attached_pic);
          // The cover picture is timed at minus timeOffset, which the shift added in AfterConvert
          // cancels.
          const int64_t t = av_rescale_q(-timeOffset, AV_TIME_BASE_Q, in->time_base);
          m->packet->pts = m->packet->dts = t;
        }
        break;
      }
    }
    // No slot is left, so the next input is due. StatePrepare opens it in this same call, because
    // it tests for INIT to DEMUX after EndOfInput.
    if (m->currentSlot == -1) {
      ++inputIndex;
      m->previousState = MC_STATE_INIT;
      m->nextState = MC_STATE_DEMUX;
    }
    return;
  }
  // Each stage gives back what it holds; the encoders go on across inputs.
  const int slot = m->currentSlot;
  if (p == MC_STATE_DECODE && slot == kMCAudioSlot && m->audioConverter) {
    m->audioConverter->ResetConvert();
    m->previousState = MC_STATE_FLUSH;
    m->nextState = MC_STATE_CONVERT;
  } else if (p == MC_STATE_DECODE && slot == kMCVideoSlot && m->videoConverter) {
    m->videoConverter->FlushConvert();
    m->previousState = MC_STATE_FLUSH;
    m->nextState = MC_STATE_CONVERT;
  } else if (p == MC_STATE_DECODE || p == MC_STATE_CONVERT) {
    // Reading the ended input again brings the machine back here for the
    // next slot.
    m->previousState = MC_STATE_FLUSH;
    m->nextState = MC_STATE_DEMUX;
  }
}

void MergeHook::AfterConvert(MCStateMachine* m) {
  const int slot = m->currentSlot;
  // OpenNextInput sets fillGaps again for every input, so it is turned off here when the
  // parameters ask for no gap filling.
  if (slot == kMCAudioSlot && !m->param.fillAudioGaps && m->audioConverter) {
    m->audioConverter->fillGaps = false;
  }
  if (m->nextState != MC_STATE_ENCODE || slot < 0) return;
  int64_t position = 0;
  int64_t within = 0;
  AVFrame* frame = m->frame.get();
  if (slot == kMCSubtitleSlot) {
    // The subtitle pts is shifted without rescaling, so it shares the AV_TIME_BASE units of
    // timeOffset.
    const int64_t t = m->subtitle.pts + timeOffset;
    m->subtitle.pts = t;
    maxPts[slot] = std::max(maxPts[slot], t);
    position = maxPts[slot];
    within = t - timeOffset;
  } else if (m->encoders[slot]) {
    const AVRational tb = m->encoders[slot]->Context()->time_base;
    if (slot == kMCVideoSlot) {
      const int64_t t = av_rescale_q(frame->pts, tb, AV_TIME_BASE_Q);
      // Example: with encoder time base 1/25, timeOffset 10 s and pts 50, t is 2 000 000 and the
      // new pts is 300.
      frame->pts = av_rescale_q(t + timeOffset, AV_TIME_BASE_Q, tb);
      maxPts[slot] = std::max(maxPts[slot], frame->pts);
      position = t + timeOffset;
      within = t;
    } else {
      frame->pts += av_rescale_q(timeOffset, AV_TIME_BASE_Q, tb);
      // For audio, maxPts marks the end of the latest frame: its pts plus its sample count.
      if (maxPts[slot] <= frame->pts) maxPts[slot] = frame->pts + frame->nb_samples;
      position = av_rescale_q(maxPts[slot], tb, AV_TIME_BASE_Q);
      within = position - timeOffset;
    }
  }
  // position is the output time in microseconds. Past limit the frame is thrown away and the slot
  // closed, while the other slots go on until they pass it too.
  if (position > limit) {
    av_frame_unref(frame);
    ClearSubtitleRecord(m->subtitle);
    m->previousState = MC_STATE_ENCODE;
    m->nextState = slot == kMCSubtitleSlot ? MC_STATE_DECODE : MC_STATE_CONVERT;
    MarkDone(slot);
    if (doneCount >= kMCSlots) {
      m->previousState = MC_STATE_DEMUX;
      m->nextState = MC_STATE_FLUSH;
      // The merge ends here: the last input is taken as the current one.
      inputIndex = static_cast<int32_t>(inputs.size()) - 1;
    }
    return;
  }
  AVStream* out = m->outStreams[kMCVideoSlot];
  if (slot == kMCVideoSlot && out && (out->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
    // When the output video is a cover picture, only the first picture of the whole merge is
    // encoded. Later pictures are dropped and reading goes on.
    if (firstPicturePending) {
      firstPicturePending = false;
    } else {
      av_frame_unref(frame);
      av_packet_unref(m->packet.get());
      m->previousState = MC_STATE_DECODE;
      m->nextState = MC_STATE_DEMUX;
      return;
    }
  }
  if (task && CountdownDue(writeCountdown, m->param.progressInterval)) {
    const int64_t duration = m->InputDuration();
    if (duration > 0) {
      task->ReportProgress(name, within, duration);
    } else {
      task->ReportProgress(name, m->bytesRead, m->inputSize);
    }
  }
}

int32_t MergeHook::OpenNextInput(MCStateMachine* m) {
  cursor = -1;
  if (m->videoConverter) {
    m->videoConverter->embeddedSubtitleFile.clear();
    m->videoConverter->streamRotation = 0;
  }
  if (task) {
    task->convertDone = task->readDone = 0;
    task->convertTotal = task->readTotal = 1;
  }
  // Example: the first input lasts 5 s, its last dts is 5.2 s and mergeGaps is empty. timeOffset
  // then grows by 5.2 s + 0.1 s = 5.3 s before the second input. Input 0 adds nothing.
  if (inputIndex > 0 && m->lastDts >= 0) {
    int64_t duration = m->InputDuration();
    if (duration <= 0) duration = m->lastDts;
    const int64_t l = std::max(m->lastDts, duration);
    const size_t gapIndex = static_cast<size_t>(inputIndex - 1);
    timeOffset += l + (gapIndex < m->param.mergeGaps.size() ? m->param.mergeGaps[gapIndex] : kDefaultGap);
  }
  m->lastDts = 0;
  m->bytesRead = 0;
  av_packet_unref(m->packet.get());
  av_frame_unref(m->frame.get());
  ClearSubtitleRecord(m->subtitle);
  m->demuxer.reset();
  doneCount = 0;
  name = Utf8ToWString(inputs[inputIndex]);
  for (int i = 0; i < kMCSlots; ++i) {
    m->decoders[i].reset();
    m->inStreams[i] = nullptr;
    done[i] = false;
  }
  int result = 0;
  m->demuxer = std::make_unique<MCDeMuxerBase>();
  m->demuxer->SetRunFlag(m->RunFlag());
  result = m->demuxer->InitDeMuxer(inputs[inputIndex].c_str(), nullptr);
  if (result != 0) {
    m->nextState = MC_STATE_ERROR;
    return result;
  }
  m->inputSize = GetFileSize64(name);
  static_cast<StateDeMux*>(m->State(MC_STATE_DEMUX))->ResetTimestamps();
  AVFormatContext* ic = m->InputContext();
  MCDeMuxerBase& dm = *m->demuxer;
  // Video is taken only while firstPicturePending is set. Once a cover picture has been written,
  // later inputs add no video.
  if (dm.videoIndex >= 0 && firstPicturePending) m->inStreams[kMCVideoSlot] = ic->streams[dm.videoIndex];
  if (dm.audioIndex >= 0) m->inStreams[kMCAudioSlot] = ic->streams[dm.audioIndex];
  if (dm.subtitleIndex >= 0 && m->param.keepSubtitles) {
    m->inStreams[kMCSubtitleSlot] = ic->streams[dm.subtitleIndex];
  }
  m->startTime = 0;
  if (AVStream* sub = m->inStreams[kMCSubtitleSlot]) {
    const bool text = IsTextSubtitleCodec(sub->codecpar->codec_id);
    AVStream* outSub = m->outStreams[kMCSubtitleSlot];
    // This branch runs when there is no output subtitle stream or the text kinds differ. A text
    // track's path then goes to the video converter. The track stays in decoding only if the
    // output has a subtitle stream, the track is text and a video converter exists.
    if (!outSub || text != IsTextSubtitleCodec(outSub->codecpar->codec_id)) {
      if (text && m->videoConverter) m->videoConverter->embeddedSubtitleFile = inputs[inputIndex];
      if (!outSub || !text || !m->videoConverter) m->inStreams[kMCSubtitleSlot] = nullptr;
      if (!outSub) m->inStreams[kMCSubtitleSlot] = nullptr;
    }
  }
  if (ic->start_time != AV_NOPTS_VALUE) m->startTime = ic->start_time;
  for (int slot : {kMCVideoSlot, kMCAudioSlot, kMCSubtitleSlot}) {
    AVStream* in = m->inStreams[slot];
    if (!in || !m->outStreams[slot]) continue;
    m->decoders[slot] = std::make_unique<MCDeCoderBase>();
    DictionaryPtr opts = slot == kMCSubtitleSlot ? nullptr : DecoderThreadOptions();
    AVDictionary* raw = opts.release();
    result = m->decoders[slot]->InitDeCoder(in->codecpar, in->time_base, &raw);
    av_dict_free(&raw);
    if (result != 0) break;
    MCEnCoderBase* enc = m->encoders[slot].get();
    if (slot == kMCVideoSlot && m->videoConverter && enc) {
      m->videoConverter->streamRotation = static_cast<int32_t>(GetStreamRotation(in));
      const AVRational tb = enc->Context()->time_base;
      // The converter starts at maxPts minus the offset, so once AfterConvert adds timeOffset
      // back, the output continues where the previous input ended. Audio does the same below, in
      // sample-rate units.
      result = m->videoConverter->InitConvert(m->decoders[slot]->Context(), enc->Context(),
                                              maxPts[slot] - av_rescale_q(timeOffset, AV_TIME_BASE_Q, tb));
      if (result != 0) break;
    }
    if (slot == kMCAudioSlot && m->audioConverter && enc) {
      const AVRational tb = enc->Context()->time_base;
      const int64_t start = av_rescale_q(maxPts[slot] - av_rescale_q(timeOffset, AV_TIME_BASE_Q, tb), tb,
                                         AVRational{1, m->decoders[slot]->Context()->sample_rate});
      result = m->audioConverter->InitConvert(m->decoders[slot]->Context(), enc->Context(), start);
      if (result != 0) break;
      m->audioConverter->fillGaps = true;
    }
    if (in->start_time == AV_NOPTS_VALUE) in->start_time = 0;
    // startTime is the earliest start among the streams in use; a missing stream start counts as
    // 0.
    m->startTime = std::min(m->startTime, av_rescale_q(in->start_time, in->time_base, AV_TIME_BASE_Q));
  }
  for (int i = 0; i < kMCSlots; ++i) {
    // Slots with no input stream count as done from the start, so the limit check waits only for
    // slots this input feeds.
    if (!m->inStreams[i]) MarkDone(i);
  }
  if (result != 0) m->nextState = MC_STATE_ERROR;
  return result;
}

void MergeHook::StatePrepare(MCStateMachine* m) {
  if (task && task->progress) task->progress->OnMergeStep(inputIndex, m->nextState);
  if (m->nextState == MC_STATE_INIT) {
    // Every input is decoded and encoded again, so stream copy is off and timestamps are corrected
    // for the whole merge.
    m->param.allowStreamCopy = false;
    m->param.correctTimestamps = true;
  }
  const int32_t interval = m->param.progressInterval;
  if (m->previousState == MC_STATE_DEMUX && m->nextState == MC_STATE_DECODE && task &&
      CountdownDue(readCountdown, interval)) {
    const int64_t duration = m->InputDuration();
    const int slot = m->currentSlot;
    if (duration > 0 && slot >= 0 && m->inStreams[slot]) {
      task->ReportReadProgress(name, av_rescale_q(m->packet->pts, m->inStreams[slot]->time_base, AV_TIME_BASE_Q), duration);
    } else {
      task->ReportReadProgress(name, m->bytesRead, m->inputSize);
    }
  }
  // While inputs remain and not every slot has passed limit, a flush is turned into draining this
  // input and moving on to the next.
  if (m->nextState == MC_STATE_FLUSH && doneCount != kMCSlots &&
      inputIndex + 1 < static_cast<int32_t>(inputs.size())) {
    EndOfInput(m);
  }
  if (m->previousState == MC_STATE_CONVERT) AfterConvert(m);
  // This runs for any INIT to DEMUX step, including one that EndOfInput has just set in this same
  // call.
  if (m->previousState == MC_STATE_INIT && m->nextState == MC_STATE_DEMUX) OpenNextInput(m);
  StopIfCancelled(task, m);
}

}  // namespace tw::engine
