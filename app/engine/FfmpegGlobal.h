// FFmpeg's process-wide registration (devices), done once before
// the first input is opened, whichever thread gets there first.
#pragma once

void EnsureFfmpegRegistered();
