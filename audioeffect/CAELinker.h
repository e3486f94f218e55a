// Effect chains keyed by id. Samples pushed into a chain's head travel down
// the chain as far as each effect yields output; pulls read the tail of the
// lowest-numbered chain. The linker owns every effect in its chains.
#pragma once

#include "audioeffect/CAENode.h"
#include "audioeffect/SampleBuffer.h"
#include "audioeffect/include/twAudioEffect.h"

#include <map>
#include <memory>

class CAELinker : public virtual IAELinker {
public:
  CAELinker() = default;
  CAELinker(const CAELinker&) = delete;
  CAELinker& operator=(const CAELinker&) = delete;
  ~CAELinker() override;

  void SetHead(int chain, IAEEffect* effect) override;
  IAEEffect* GetHead(int chain) override;
  void Link(int input, IAEEffect* from, IAEEffect* to) override;
  void Unlink(IAEEffect* prev, IAEEffect* effect) override;
  int Append(int chain, IAEEffect* effect) override;
  int GetCount(int chain) override;
  int Configure(int chain, AESmplFmt in_fmt, int in_channels, int in_rate, AESmplFmt out_fmt,
                int out_channels, int out_rate) override;
  int PushSamples(int chain, AESmplBuf buffer, int nb_samples) override;
  int GetAvailableSamples() override;
  int PullSamples(AESmplBuf buffer, int nb_samples) override;
  int EnableAll(bool on) override;
  void Clear() override;

protected:
  std::shared_ptr<CAENode> NodeOf(IAEEffect* effect) const;
  IAEEffect* TailOf(int chain) const;
  // Tail effect of the lowest-numbered chain, null without chains.
  IAEEffect* FirstTail() const;

private:
  std::shared_ptr<CAENode> NewNode(IAEEffect* effect, int input);
  int MoveSamples(const CAENode& sender, const CAENode& receiver);

  // Transfer buffer between effects, kept while its shape fits.
  struct Scratch {
    ae::BufferPtr buffer;
    int channels = 0;
    int frames = 0;
    AESmplFmt fmt = AE_SMPL_FMT_NONE;
  };
  AESmplBuf ScratchFor(int channels, int frames, AESmplFmt fmt);

  Scratch scratch_;
  std::map<int, IAEEffect*> chains_;
  std::map<IAEEffect*, std::shared_ptr<CAENode>> nodes_;
};
