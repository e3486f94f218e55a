// One FFmpeg decoder for one input stream. Audio frames leave with times in
// samples (time base 1/sample rate), continued from the previous frame when
// packets carry none. Subtitles are held back until the next one arrives, so
// that the held one's display duration is known.
#pragma once

#include "app/engine/FfmpegHandles.h"
#include "app/engine/MCError.h"

#include <atomic>
#include <cstdint>
#include <deque>

namespace tw::engine {

class MCDeCoderBase {
public:
  MCDeCoderBase();
  MCDeCoderBase(const MCDeCoderBase&) = delete;
  MCDeCoderBase& operator=(const MCDeCoderBase&) = delete;
  virtual ~MCDeCoderBase();

  virtual int InitDeCoder(const AVCodecParameters* parameters, AVRational time_base,
                          AVDictionary** options);
  // Takes the packet's reference; an empty packet ends the stream.
  virtual int SendPacket(AVPacket* packet);
  // 0, AVERROR(EAGAIN) or AVERROR_EOF.
  virtual int ReceiveFrame(AVFrame* frame, AVSubtitle* subtitle);
  virtual void FlushDeCoder();
  virtual void SetInterrupt();
  virtual void ClearInterrupt();

  AVCodecContext* Context() const { return context.get(); }

  CodecContextPtr context;
  MCError error;
  bool passSubtitles = false;

private:
  int ReceiveVideo(AVFrame* frame);
  int ReceiveAudio(AVFrame* frame);
  int ReceiveSubtitle(AVSubtitle* subtitle);
  int NextFrame(AVFrame* frame);
  int Finish(int result);

  AVRational audioPtsBase{0, 1};
  AVRational packetTimeBase{0, 1};
  int64_t nextAudioPts = 0;
  bool haveNextAudioPts = false;
  PacketPtr savedPacket;
  AVSubtitle heldSubtitle{};
  std::atomic<uint8_t> interruptFlag{0};
  bool endOfStream = false;
  // Frames taken out of a full decoder during a send, handed out first.
  std::deque<FramePtr> pending;
};

}  // namespace tw::engine
