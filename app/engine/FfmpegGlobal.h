// FFmpeg's process-wide registration (devices, network), done once before
// the first input is opened, whichever thread gets there first.
#pragma once

void EnsureFfmpegRegistered();
