// FFmpeg's process-wide registration (devices), done once before
// the first input is opened, whichever thread gets there first.
#pragma once

namespace tw::engine {

void EnsureFfmpegRegistered();

}  // namespace tw::engine
