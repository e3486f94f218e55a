// Public interface of libtwAudioEffect: PCM effects and effect chains.
//
// Every object crosses the library boundary as a pointer to one of the
// abstract interfaces below. Objects come from the RAE factories and go back
// through the RAE release functions; a chain owns the effects appended to it.
// The library starts no threads: one object is used by one thread at a time.
//
// A sample buffer is an array of eight plane pointers. Interleaved formats
// use plane 0 only; planar formats use one plane per channel, so a buffer
// carries at most eight planar channels. An AVFrame's data array has the same
// shape, so frame->data may be passed wherever a sample buffer is expected.
// Offsets and counts are always in sample frames (one sample per channel).
#pragma once

#include <cstdint>

struct AVFrame;

#define TW_AE_API __attribute__((visibility("default")))

// Sample formats. 0-5 interleaved, 6-11 planar. The 64-bit integer formats
// sit beside the other integers, unlike FFmpeg's numbering.
enum AESmplFmt : int32_t {
  AE_SMPL_FMT_NONE = -1,
  AE_SMPL_FMT_U8 = 0,
  AE_SMPL_FMT_S16 = 1,
  AE_SMPL_FMT_S32 = 2,
  AE_SMPL_FMT_S64 = 3,
  AE_SMPL_FMT_FLT = 4,
  AE_SMPL_FMT_DBL = 5,
  AE_SMPL_FMT_U8P = 6,
  AE_SMPL_FMT_S16P = 7,
  AE_SMPL_FMT_S32P = 8,
  AE_SMPL_FMT_FLTP = 9,
  AE_SMPL_FMT_DBLP = 10,
  AE_SMPL_FMT_S64P = 11,
};

// Effects that RAE::__gnrEffect builds.
enum AEEffectType : int32_t {
  AE_EFFECT_RSMPL = 0,
  AE_EFFECT_MIXER = 2,
  AE_EFFECT_REMOVE_MUTE = 3,
  AE_EFFECT_FADDING = 4,
  AE_EFFECT_SPEED = 5,
  AE_EFFECT_VOLUME = 6,
  AE_EFFECT_SBSMS = 7,
  AE_EFFECT_SOUNTOUCH = 8,
  AE_EFFECT_WEBTRC_NS = 9,
  AE_EFFECT_SPLEETER = 10,
  AE_EFFECT_REVERSE = 11,
  AE_EFFECT_MIXER_MEM = 12,
  AE_EFFECT_AGC = 13,
};

using AESmplBuf = uint8_t**;

// Typed key/value store of an effect's parameters. Each getter answers its
// default when the key is absent or holds a value of another type. The
// overloads of SetArg and AddArrayArg keep this order on both sides.
class IAEArg {
public:
  virtual ~IAEArg() = default;
  virtual void CopyFrom(const IAEArg* other) = 0;

  virtual void SetArg(const char* key, const char* text) = 0;
  virtual void SetArg(const char* key, bool value) = 0;
  virtual void SetArg(const char* key, float value) = 0;
  virtual void SetArg(const char* key, uint64_t value) = 0;
  virtual void SetArg(const char* key, int64_t value) = 0;
  virtual void SetArg(const char* key, uint32_t value) = 0;
  virtual void SetArg(const char* key, int32_t value) = 0;

  virtual int32_t GetInt(const char* key, int32_t def) const = 0;
  virtual uint32_t GetUInt(const char* key, uint32_t def) const = 0;
  virtual int64_t GetInt64(const char* key, int64_t def) const = 0;
  virtual uint64_t GetUInt64(const char* key, uint64_t def) const = 0;
  virtual float GetFloat(const char* key, float def) const = 0;
  virtual bool GetBool(const char* key, bool def) const = 0;
  // The text stays owned by the store until the key changes.
  virtual const char* GetString(const char* key, const char* def) const = 0;

  virtual void AddArrayArg(const char* key, const char* text) = 0;
  virtual void AddArrayArg(const char* key, bool value) = 0;
  virtual void AddArrayArg(const char* key, float value) = 0;
  virtual void AddArrayArg(const char* key, uint64_t value) = 0;
  virtual void AddArrayArg(const char* key, int64_t value) = 0;
  virtual void AddArrayArg(const char* key, uint32_t value) = 0;
  virtual void AddArrayArg(const char* key, int32_t value) = 0;

  virtual int32_t GetArrayInt(const char* key, uint32_t index, int32_t def) const = 0;
  virtual uint32_t GetArrayUInt(const char* key, uint32_t index, uint32_t def) const = 0;
  virtual int64_t GetArrayInt64(const char* key, uint32_t index, int64_t def) const = 0;
  virtual uint64_t GetArrayUInt64(const char* key, uint32_t index, uint64_t def) const = 0;
  virtual float GetArrayFloat(const char* key, uint32_t index, float def) const = 0;
  virtual bool GetArrayBool(const char* key, uint32_t index, bool def) const = 0;
  virtual const char* GetArrayString(const char* key, uint32_t index, const char* def) const = 0;
  virtual int GetArraySize(const char* key) const = 0;
  virtual void RemoveArray(const char* key) = 0;
  virtual void RemoveArrayAt(const char* key, uint32_t index) = 0;
};

// One effect: takes samples in its input format, hands out samples in its
// output format. Set the input format and copy the arguments in before
// Enable(true); Enable(false) ends the stream and makes the rest available.
class IAEEffect {
public:
  virtual ~IAEEffect() = default;
  virtual int Reset() = 0;
  virtual int PushSamples(AESmplBuf buffer, int nb_samples, int input) = 0;
  // All or nothing: nb_samples frames copied, or 0.
  virtual int PullSamples(AESmplBuf buffer, int nb_samples) = 0;
  virtual int GetAvailableSamples() = 0;
  virtual int Enable(bool on) = 0;
  virtual float GetTimeRatio() = 0;
  virtual bool IsMultiInput() = 0;
  virtual void SetInChannels(int value, int input) = 0;
  virtual void SetInSampleRate(int value, int input) = 0;
  virtual void SetInSampleFmt(AESmplFmt value, int input) = 0;
  virtual int GetInChannels(int input) = 0;
  virtual int GetInSampleRate(int input) = 0;
  virtual AESmplFmt GetInSampleFmt(int input) = 0;
  virtual int GetOutChannels() = 0;
  virtual int GetOutSampleRate() = 0;
  virtual AESmplFmt GetOutSampleFmt() = 0;
  virtual IAEArg* GetArg() = 0;
};

// Chains of effects, keyed by chain id. Samples pushed into a chain's head
// move from effect to effect; pulls read the tail of the lowest-numbered
// chain. The linker owns and deletes every effect appended to it.
class IAELinker {
public:
  virtual ~IAELinker() = default;
  virtual void SetHead(int chain, IAEEffect* effect) = 0;
  virtual IAEEffect* GetHead(int chain) = 0;
  virtual void Link(int input, IAEEffect* from, IAEEffect* to) = 0;
  virtual void Unlink(IAEEffect* prev, IAEEffect* effect) = 0;
  virtual int Append(int chain, IAEEffect* effect) = 0;
  virtual int GetCount(int chain) = 0;
  // Sets every effect's input format down the chain and appends a
  // resampling effect when the tail does not yet produce the target.
  // A target value below 1 (format below 0) means the input value.
  virtual int Configure(int chain, AESmplFmt in_fmt, int in_channels, int in_rate,
                        AESmplFmt out_fmt, int out_channels, int out_rate) = 0;
  virtual int PushSamples(int chain, AESmplBuf buffer, int nb_samples) = 0;
  virtual int GetAvailableSamples() = 0;
  virtual int PullSamples(AESmplBuf buffer, int nb_samples) = 0;
  virtual int EnableAll(bool on) = 0;
  virtual void Clear() = 0;
};

// A chain driven by FFmpeg audio frames, carrying time stamps across it.
// Pushed frames stay the caller's; pulled frames become the caller's.
class IAELinkerFfmpeg : public virtual IAELinker {
public:
  virtual int PushFrame(int chain, const AVFrame* frame) = 0;
  virtual float GetTimeRatio(int chain) = 0;
  virtual AVFrame* PullFrame(int nb_samples, bool flush) = 0;
};

namespace RAE {

TW_AE_API IAEEffect* __gnrEffect(AEEffectType type);
TW_AE_API IAEArg* __gnrArg();
TW_AE_API IAELinker* __gnrLinker();
TW_AE_API IAELinkerFfmpeg* __gnrLinkerFfmpeg();
TW_AE_API void __releaseEffect(IAEEffect** effect);
TW_AE_API void __releaseArg(IAEArg** arg);
TW_AE_API void __releaseLinker(IAELinker** linker);
TW_AE_API void __releaseLinker(IAELinkerFfmpeg** linker);

TW_AE_API AESmplFmt __FffmtToAefmt(int ffmpeg_fmt);
TW_AE_API int __aefmtToFFfmt(AESmplFmt fmt);
TW_AE_API int __getSmplBytes(AESmplFmt fmt);

TW_AE_API AESmplBuf __newSmplBuf(int channels, int nb_samples, AESmplFmt fmt);
TW_AE_API int __releaseSmplBuf(AESmplBuf buffer);
TW_AE_API int __CopySmplBuf(int channels, AESmplFmt fmt, int src_offset, int nb_samples,
                            AESmplBuf src, int dst_offset, AESmplBuf dst);
TW_AE_API int __SwapSmplBuf(int channels, AESmplFmt fmt, int nb_samples, AESmplBuf a,
                            int a_offset, AESmplBuf b, int b_offset);

}  // namespace RAE
