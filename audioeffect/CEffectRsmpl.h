// Converts channel count, sample rate and sample format, and buffers the
// converted samples until they are pulled. With no output arguments it is a
// plain FIFO; the other effects embed it in both roles.
// Arguments (int32): "chnl_out", "smplr_out", "fmt_out" (an AESmplFmt).
#pragma once

#include "audioeffect/AEConvertFifo.h"
#include "audioeffect/CEffectBase.h"

class CEffectRsmpl : public CEffectBase {
public:
  int Reset() override;
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  int PullSamples(AESmplBuf buffer, int nb_samples) override;
  int GetAvailableSamples() override;
  int Enable(bool on) override;
  bool IsMultiInput() override { return false; }
  int GetOutChannels() override;
  int GetOutSampleRate() override;
  AESmplFmt GetOutSampleFmt() override;

  virtual int PushSamplesAt(AESmplBuf buffer, int offset, int nb_samples, int input);
  virtual int PullSamplesAt(AESmplBuf buffer, int offset, int nb_samples);
  // A new frame of nb_samples output samples (the caller frees it), or null
  // when fewer are buffered.
  virtual AVFrame* PullFrame(int nb_samples);
  // Copies nb_samples starting at sample `from` of the buffer without
  // taking them out.
  virtual int PeekSamples(AESmplBuf buffer, int offset, int nb_samples, int from);

private:
  bool enabled_ = false;
  AEConvertFifo fifo_;
};
