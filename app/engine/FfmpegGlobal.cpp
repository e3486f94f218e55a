#include "app/engine/FfmpegGlobal.h"

#include <mutex>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

void EnsureFfmpegRegistered() {
  static std::once_flag once;
  // No network start-up: inputs are local files only (see InitDeMuxer).
  std::call_once(once, [] { avdevice_register_all(); });
}
