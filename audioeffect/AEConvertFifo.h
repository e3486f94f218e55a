// A sample converter in front of an audio FIFO. Samples are converted as they
// are written and kept in the output format, so reads are plain copies.
// Formats here are in FFmpeg's numbering.
#pragma once

#include "audioeffect/FfmpegHandles.h"

#include <cstdint>
#include <vector>

class AEConvertFifo {
public:
  // Sets both sides; a requested output below 0 (format) or below 1
  // (channels, rate) takes the input value. Samples already buffered are
  // carried over into the new output format. Returns 0 or an FFmpeg error;
  // after an error the buffered samples stay readable as they were and
  // writes are refused until a configuration succeeds.
  int Configure(int in_fmt, int in_rate, int in_channels, int out_fmt, int out_rate,
                int out_channels);

  bool HasFifo() const { return fifo_ != nullptr; }
  bool AcceptsInput() const { return fifo_ != nullptr && accepts_input_; }
  int Available() const;
  // Converts and buffers n frames; returns n, or a negative FFmpeg error.
  int Write(uint8_t* const* planes, int n);
  int Read(uint8_t* const* planes, int n);
  int Peek(uint8_t* const* planes, int n, int from) const;
  // A new frame holding n frames read from the FIFO, null on failure.
  AVFrame* ReadFrame(int n);
  // Empties the FIFO; the converter stays.
  int ClearFifo();
  // Moves what the converter still holds in its filter delay into the FIFO,
  // then readies the converter for a new stream.
  int Drain();

  int InFormat() const { return in_fmt_; }
  int InChannels() const { return in_channels_; }
  int OutFormat() const { return out_fmt_; }
  int OutChannels() const { return out_channels_; }
  int OutRate() const { return out_rate_; }

private:
  int Convert(SwrContext* ctx, const uint8_t* const* in, int n, int out_max);
  // Copies every buffered sample into held (left empty when none).
  int PeekAll(ae::FramePtr& held) const;
  // Converts held from the current output format into the new one.
  int CarryOver(ae::FramePtr& held, int new_fmt, int new_rate, int new_channels) const;

  int out_fmt_ = -1;
  int in_fmt_ = -1;
  int out_channels_ = 0;
  int in_channels_ = 0;
  int out_rate_ = 0;
  int in_rate_ = 0;
  bool accepts_input_ = false;
  ae::SwrPtr converter_;
  ae::FifoPtr fifo_;
  // Conversion output, reused across writes.
  std::vector<uint8_t> scratch_;
  uint8_t* scratch_planes_[8] = {};
};
