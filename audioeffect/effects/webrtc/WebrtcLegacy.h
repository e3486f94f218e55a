// The legacy C interface of webrtc-audio-processing 0.3's noise suppressor
// and gain control. The library exports these functions but installs no
// headers for them, so they are declared here as the library defines them.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct NsHandleT;
using NsHandle = NsHandleT;

NsHandle* WebRtcNs_Create();
void WebRtcNs_Free(NsHandle* handle);
// Sample rate 8000, 16000, 32000 or 48000; 0 or -1.
int WebRtcNs_Init(NsHandle* handle, uint32_t fs);
// Policy 0 (mildest) to 3 (most aggressive); 0 or -1.
int WebRtcNs_set_policy(NsHandle* handle, int mode);
// One block of 10 ms of the lowest band, as floats on the 16-bit scale.
void WebRtcNs_Analyze(NsHandle* handle, const float* frame);
void WebRtcNs_Process(NsHandle* handle, const float* const* frame, size_t num_bands,
                      float* const* out);

struct WebRtcAgcConfig {
  int16_t targetLevelDbfs;
  int16_t compressionGaindB;
  uint8_t limiterEnable;
};

void* WebRtcAgc_Create();
void WebRtcAgc_Free(void* handle);
// Mode 0 unchanged, 1 adaptive analog, 2 adaptive digital, 3 fixed digital.
int WebRtcAgc_Init(void* handle, int32_t min_level, int32_t max_level, int16_t mode, uint32_t fs);
int WebRtcAgc_set_config(void* handle, WebRtcAgcConfig config);
// 160 samples per band (80 at 8000 Hz); 0 or -1.
int WebRtcAgc_Process(void* handle, const int16_t* const* in_near, size_t num_bands,
                      size_t samples, int16_t* const* out, int32_t in_mic_level,
                      int32_t* out_mic_level, int16_t echo, uint8_t* saturation_warning);
}
