#include "app/engine/FfmpegGlobal.h"

#include "platform/base/DebugOutput.h"

#include <cstdarg>
#include <mutex>
#include <string_view>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace tw::engine {

namespace {

// Encoder statistics and driver probing are chatter at info level; what
// the libraries warn about goes to the program's debug output.
void RouteLog(void* avcl, int level, const char* format, va_list args) {
  // The high bits of the level carry a colour, not a severity.
  if ((level & 0xff) > av_log_get_level()) return;
  // A line may arrive in pieces; the prefix belongs to its first piece only.
  thread_local int printPrefix = 1;
  char line[1024];
  av_log_format_line2(avcl, level, format, args, line, sizeof line, &printPrefix);
  tw::OutputDebugText(std::string_view(line));
}

}  // namespace

void EnsureFfmpegRegistered() {
  static std::once_flag once;
  // No network start-up: inputs are local files only (see InitDeMuxer).
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(RouteLog);
    avdevice_register_all();
  });
}

}  // namespace tw::engine
