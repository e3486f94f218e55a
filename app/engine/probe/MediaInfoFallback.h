// Duration and bit rates from the MediaInfo library, for inputs FFmpeg
// cannot time. Each answers 0 when the library or the value is missing.
#pragma once

#include <cstdint>
#include <string>

namespace tw::engine {

double GetDurationByMediaInfo(const std::wstring& path);       // seconds
double GetAudioBitRateByMediaInfo(const std::wstring& path);   // kbit/s
int32_t GetVideoBitRateByMediaInfo(const std::wstring& path);  // kbit/s
// "HH:MM:SS.mmm" (or fewer fields) in seconds.
double ParseMediaInfoDuration(const std::wstring& text);

}  // namespace tw::engine
