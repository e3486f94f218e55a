#include "audioeffect/CEffectBase.h"

// Single-input effects keep one input format whatever index is named.
void CEffectBase::SetInChannels(int value, int) { channels_ = value; }
void CEffectBase::SetInSampleRate(int value, int) { sample_rate_ = value; }
void CEffectBase::SetInSampleFmt(AESmplFmt value, int) { sample_fmt_ = value; }
int CEffectBase::GetInChannels(int) { return channels_; }
int CEffectBase::GetInSampleRate(int) { return sample_rate_; }
AESmplFmt CEffectBase::GetInSampleFmt(int) { return sample_fmt_; }
