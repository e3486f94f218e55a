#include "app/engine/readers/CAnalysisMidi.h"

#include "app/engine/readers/MidiSong.h"
#include "app/engine/readers/WavFile.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

namespace tw::engine {

namespace {

constexpr int kBlockFrames = 1024;
// Larger files are no songs the player could render in any sensible time.
constexpr std::streamoff kMaxMidiBytes = 64 << 20;

void LogToStandardError(int, const char* message, void*) {
  std::fprintf(stderr, "fluidsynth: %s\n", message);
}

// FluidSynth logs to standard output by default; its log table is
// process-wide, so it is set once: problems to standard error, chatter off.
void QuietFluidSynth() {
  static std::once_flag once;
  std::call_once(once, [] {
    fluid_set_log_function(FLUID_PANIC, LogToStandardError, nullptr);
    fluid_set_log_function(FLUID_ERR, LogToStandardError, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  });
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

MidiSong ReadSongFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() > kMaxMidiBytes) return {};
  const std::streamoff size = in.tellg();
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return {};
  return ReadMidiSong(bytes);
}

struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct RouterDeleter {
  void operator()(fluid_midi_router_t* r) const { delete_fluid_midi_router(r); }
};
struct PlayerDeleter {
  void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
};

}  // namespace

int CAnalysisMidi::SetInputFile(const char* path) {
  source_ = path ? path : "";
  sample_rate_ = 44100;
  channels_ = 2;
  running_ = true;
  return 0;
}

int CAnalysisMidi::SetResourcePath(const char* path) {
  sound_font_ = path ? path : "";
  return 0;
}

bool CAnalysisMidi::Render(WavWriter& wav) {
  QuietFluidSynth();
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
  if (!settings) return false;
  fluid_settings_setint(settings.get(), "synth.audio-channels", 1);
  fluid_settings_setnum(settings.get(), "synth.sample-rate", sample_rate_);
  fluid_settings_setnum(settings.get(), "synth.gain", 0.4);
  fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
  fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
  fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
  // Members are destroyed in reverse: player, router, synthesizer, settings.
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
  const std::string font = sound_font_.empty() ? kDefaultSoundFont : sound_font_;
  if (!synth || !IsRegularFile(font) || fluid_synth_sfload(synth.get(), font.c_str(), 1) == FLUID_FAILED) {
    message_ = "音色文件加载异常";
    return false;
  }
  std::unique_ptr<fluid_midi_router_t, RouterDeleter> router(
      new_fluid_midi_router(settings.get(), fluid_synth_handle_midi_event, synth.get()));
  if (!router) {
    message_ = "创建 fluid_midi_router_t 失败，midi文件可能存在异常";
    return false;
  }
  std::unique_ptr<fluid_player_t, PlayerDeleter> player(new_fluid_player(synth.get()));
  if (!player) {
    message_ = "创建 fluid_player_t 失败";
    return false;
  }
  fluid_player_set_playback_callback(player.get(), fluid_midi_router_handle_midi_event,
                                     router.get());
  // A pipe in place of the file would block the player's read; a file that
  // is no MIDI file, or a damaged one, would still render a block of silence.
  if (!IsRegularFile(source_) || !fluid_is_midifile(source_.c_str())) return false;
  const MidiSong song = ReadSongFile(source_);
  if (!song.valid) {
    message_ = "MIDI文件已损坏，无法读取";
    return false;
  }
  if (fluid_player_add(player.get(), source_.c_str()) != FLUID_OK ||
      fluid_player_play(player.get()) != FLUID_OK) {
    return false;
  }
  // A huge delta time would otherwise render silence up to the WAV limit.
  const int64_t limit = MidiRenderFrames(song, sample_rate_);
  std::vector<int16_t> block(static_cast<size_t>(kBlockFrames) * channels_);
  for (int64_t frames = 0; frames < limit && running_.load() &&
                           fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING;
       frames += kBlockFrames) {
    if (fluid_synth_write_s16(synth.get(), kBlockFrames, block.data(), 0, 2, block.data(), 1, 2) !=
            FLUID_OK ||
        !wav.Append(block.data(), block.size() * sizeof(int16_t))) {
      return false;
    }
  }
  fluid_player_stop(player.get());
  return running_.load();
}

bool CAnalysisMidi::ConvertToWav(const char* wav_path) {
  if (!wav_path || !*wav_path) return false;
  WavWriter wav;
  if (!wav.Open(wav_path)) return false;
  // An unreadable MIDI file renders nothing: no WAV file then.
  return Render(wav) && wav.DataBytes() > 0 && wav.Finish(channels_, sample_rate_);
}

}  // namespace tw::engine
