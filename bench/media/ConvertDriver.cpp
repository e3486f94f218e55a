// One conversion through MCConvertTask in its own process, so the bench
// times it exactly as it times the ffmpeg program: start-up, the library
// loads and the conversion. Usage:
//   bench_media_convert IN OUT [abitrate=KBIT] [rate=HZ] [copy=0|1] [hw=0|1]
//                              [quality=N] [preset=NAME] [vcodec=ID] [acodec=ID]
// Exit code 0 on success, 1 on a failed conversion, 2 on bad arguments.
#include "app/engine/convert/MCConvertTask.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tw::engine;

extern "C" {
#include <libavutil/avutil.h>
}

namespace {

bool Apply(MCConvertParam& p, const std::string& option) {
  const size_t eq = option.find('=');
  if (eq == std::string::npos) return false;
  const std::string key = option.substr(0, eq);
  const std::string value = option.substr(eq + 1);
  const long number = std::strtol(value.c_str(), nullptr, 10);
  if (key == "abitrate") {
    p.audioBitRate = std::strtod(value.c_str(), nullptr);
  } else if (key == "rate") {
    p.sampleRate = static_cast<int32_t>(number);
  } else if (key == "copy") {
    p.allowStreamCopy = number != 0;
  } else if (key == "hw") {
    p.useHardware = number != 0;
  } else if (key == "quality") {
    p.quality = static_cast<int32_t>(number);
  } else if (key == "preset") {
    p.videoOptions["preset"] = value;
  } else if (key == "vcodec") {
    p.codecIds[AVMEDIA_TYPE_VIDEO] = static_cast<int32_t>(number);
  } else if (key == "acodec") {
    p.codecIds[AVMEDIA_TYPE_AUDIO] = static_cast<int32_t>(number);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IN OUT [key=value...]\n", argv[0]);
    return 2;
  }
  MCConvertParam param;
  for (int i = 3; i < argc; ++i) {
    if (!Apply(param, argv[i])) {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  MCConvertTask task;
  const int code = task.Convert(argv[1], argv[2], param);
  if (code != 0) std::fprintf(stderr, "conversion failed: %d %s\n", code, task.GetError().where.c_str());
  return code == 0 ? 0 : 1;
}
