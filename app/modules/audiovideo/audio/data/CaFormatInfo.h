#pragma once
// The audio module's fixed format table: which extensions the audio page
// accepts, which formats it writes, and for each output format its encoder,
// its ordered choices (bit rates or quality steps) and the sample rates the
// encoder takes. Built once on first use; look-ups hand out copies.
#include <string>
#include <vector>

namespace tw::modules::audiovideo {

// Format ids with a meaning of their own.
inline constexpr int kCaFormatMp3 = 0;
inline constexpr int kCaFormatWav = 1;
inline constexpr int kCaFormatOgg = 2;
inline constexpr int kCaFormatFlac = 3;
inline constexpr int kCaFormatM4a = 5;
inline constexpr int kCaFormatM4r = 6;
inline constexpr int kCaFormatApe = 15;
inline constexpr int kCaFormatKeepSource = 67;  // the output keeps each source's own format
inline constexpr int kCaFormatNone = 68;        // a failed look-up; a source of no known format

struct CaFormatOption {
  int formatId = kCaFormatNone;
  std::wstring text;   // shown text, e.g. "128kbps"
  double value = 0.0;  // kbit/s for bit-rate formats, a quality step for OGG and FLAC, 0 for WAV
};

struct CaFormatInfo {
  int id = kCaFormatNone;
  std::wstring extension;    // lower case, no dot; the output's extension
  std::wstring displayName;  // upper case
  int isInput = 0;           // files with this extension may be listed
  // The format may be chosen as output. A row whose encoder this FFmpeg
  // build lacks (AMR) is not offered: its files convert to MP3 instead.
  int isOutput = 0;
  std::vector<CaFormatOption> choices;
  std::vector<int> sampleRates;  // Hz, ascending; empty without an encoder

  // The table in its fixed order (input rows are collected and extensions
  // searched in this order).
  static const std::vector<CaFormatInfo>& GetTable();
  // A copy of the row, or the id-68 row (empty texts, no flags, no lists).
  static CaFormatInfo FromId(int id);
  // Copies of every row accepted as input, in table order.
  static std::vector<CaFormatInfo> GetInputRows();
  // The FFmpeg encoder of an output row; null for any other id.
  static const char* EncoderName(int id);
  // The choice values in row order.
  static std::vector<double> GetOptionValues(const CaFormatInfo& row);
};

}  // namespace tw::modules::audiovideo
