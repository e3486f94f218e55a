// The library's whole boundary: the RAE factories, release functions and
// sample-buffer functions.
#include "audioeffect/include/twAudioEffect.h"

#include "audioeffect/CAEArg.h"
#include "audioeffect/CAELinkerFfmpeg.h"
#include "audioeffect/CEffectRsmpl.h"
#include "audioeffect/SampleBuffer.h"
#include "audioeffect/effects/EffectFactory.h"

namespace {

// Tolerates a null handle and a null object, and nulls the caller's pointer so that a second
// release does nothing.
template <typename T>
void Release(T** object) {
  if (object && *object) {
    delete *object;
    *object = nullptr;
  }
}

}  // namespace

namespace RAE {

// The resampler is built here directly; every other type goes to ae::NewEffect, which returns null
// for types it does not know.
IAEEffect* __gnrEffect(AEEffectType type) {
  // FFmpeg's log stays the program's to route: the engine sends warnings
  // to its debug output, and a library that replaced it would hide them.
  switch (type) {
    case AE_EFFECT_RSMPL:
      return new CEffectRsmpl();
    default:
      return ae::NewEffect(type);
  }
}

IAEArg* __gnrArg() { return new CAEArg(); }
IAELinker* __gnrLinker() { return new CAELinker(); }
IAELinkerFfmpeg* __gnrLinkerFfmpeg() { return new CAELinkerFfmpeg(); }

void __releaseEffect(IAEEffect** effect) { Release(effect); }
void __releaseArg(IAEArg** arg) { Release(arg); }
void __releaseLinker(IAELinker** linker) { Release(linker); }
// Converts to IAELinker* before deleting, and clears the caller's pointer as Release does.
void __releaseLinker(IAELinkerFfmpeg** linker) {
  if (linker && *linker) {
    IAELinker* base = *linker;
    delete base;
    *linker = nullptr;
  }
}

// FFmpeg values without a mapping give AE_SMPL_FMT_NONE; in the other direction, invalid formats
// give -1.
AESmplFmt __FffmtToAefmt(int ffmpeg_fmt) { return ae::FfToAe(ffmpeg_fmt); }
int __aefmtToFFfmt(AESmplFmt fmt) { return ae::AeToFf(fmt); }
// Returns 0 for an invalid format.
int __getSmplBytes(AESmplFmt fmt) { return ae::BytesPerSample(fmt); }

AESmplBuf __newSmplBuf(int channels, int nb_samples, AESmplFmt fmt) {
  return ae::NewBuffer(channels, nb_samples, fmt);
}

// The result is always 0; FreeBuffer accepts null.
int __releaseSmplBuf(AESmplBuf buffer) {
  ae::FreeBuffer(buffer);
  return 0;
}

int __CopySmplBuf(int channels, AESmplFmt fmt, int src_offset, int nb_samples, AESmplBuf src,
                  int dst_offset, AESmplBuf dst) {
  return ae::CopyFrames(channels, fmt, src_offset, nb_samples, src, dst_offset, dst);
}

int __SwapSmplBuf(int channels, AESmplFmt fmt, int nb_samples, AESmplBuf a, int a_offset,
                  AESmplBuf b, int b_offset) {
  return ae::SwapFrames(channels, fmt, nb_samples, a, a_offset, b, b_offset);
}

}  // namespace RAE
