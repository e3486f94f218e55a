/*
 * Builds the audio format table from a fixed row list. At first use, each row gets its encoder's
 * choices and sample rates, and its output flag is checked against the linked FFmpeg. GetTable
 * owns the only table; FromId, GetInputRows and GetOptionValues hand out copies or values from it.
 * EncoderName decides which rows get encoder data at all.
 */
#include "app/modules/audiovideo/audio/data/CaFormatInfo.h"

#include <initializer_list>

#include "app/engine/EncoderCaps.h"
#include "app/engine/FfmpegGlobal.h"

using namespace tw::engine;

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tw::modules::audiovideo {

namespace {

struct RowSpec {
  int id;
  const wchar_t* extension;
  const wchar_t* displayName;
  int isInput;
  int isOutput;
};

// Pairs each value with the text at the same position; texts must hold at least as many entries as
// values.
std::vector<CaFormatOption> Kbps(int id, std::initializer_list<double> values, std::initializer_list<const wchar_t*> texts) {
  std::vector<CaFormatOption> out;
  auto text = texts.begin();
  for (double v : values) out.push_back({id, *text++, v});
  return out;
}

std::vector<CaFormatOption> Mp3Choices(int id) {
  return Kbps(id, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256, 320},
              {L"8kbps", L"16kbps", L"24kbps", L"32kbps", L"40kbps", L"48kbps", L"56kbps", L"64kbps", L"80kbps",
               L"96kbps", L"112kbps", L"128kbps", L"144kbps", L"160kbps", L"192kbps", L"224kbps", L"256kbps",
               L"320kbps"});
}

std::vector<CaFormatOption> AacChoices(int id) {
  return Kbps(id, {8, 16, 24, 32, 40, 48, 56, 64, 128, 192, 256, 320},
              {L"8kbps", L"16kbps", L"24kbps", L"32kbps", L"40kbps", L"48kbps", L"56kbps", L"64kbps", L"128kbps",
               L"192kbps", L"256kbps", L"320kbps"});
}

std::vector<CaFormatOption> ChoicesOf(int id) {
  switch (id) {
    case kCaFormatMp3:
    // MP2 (id 4) offers the same bit-rate list as MP3.
    case 4:
      return Mp3Choices(id);
    case kCaFormatWav:
      // WAV gets a single choice with value 0, so its choices list is not empty.
      return {{id, L"无可设置选项", 0}};
    case kCaFormatOgg:
      // Five quality steps are shown as 1 to 5, but the stored value comes from the second list:
      // OGG's step 3 means 6, and FLAC's step 5 means 12.
      return Kbps(id, {2, 4, 6, 8, 10}, {L"1", L"2", L"3", L"4", L"5"});
    case kCaFormatFlac:
      return Kbps(id, {2, 4, 6, 8, 12}, {L"1", L"2", L"3", L"4", L"5"});
    case kCaFormatM4a:
    case kCaFormatM4r:
      return AacChoices(id);
    case 8:
      return Kbps(id, {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512},
                  {L"32kbps", L"40kbps", L"48kbps", L"56kbps", L"64kbps", L"80kbps", L"96kbps", L"112kbps",
                   L"128kbps", L"160kbps", L"192kbps", L"224kbps", L"256kbps", L"320kbps", L"384kbps", L"448kbps",
                   L"512kbps"});
    case 9:
      return Kbps(id, {4.75, 5.15, 5.9, 6.7, 7.4, 7.95, 10.2, 12.2},
                  {L"4.75kbps", L"5.15kbps", L"5.90kbps", L"6.70kbps", L"7.40kbps", L"7.95kbps", L"10.20kbps",
                   L"12.20kbps"});
    case 10:
      return Kbps(id, {24, 32, 40, 48, 64, 80, 96, 128, 160, 192, 256, 320},
                  {L"24kbps", L"32kbps", L"40kbps", L"48kbps", L"64kbps", L"80kbps", L"96kbps", L"128kbps",
                   L"160kbps", L"192kbps", L"256kbps", L"320kbps"});
    // Reached only for ids without an encoder, which BuildTable never passes here.
    default:
      return {};
  }
}

// Table order is kept as written: writable rows first, then the keep-source row 67 (output only,
// no texts), then rows that can only be read. Ids are not sorted, so look-ups search by id rather
// than by index.
constexpr RowSpec kRows[] = {
    {0, L"mp3", L"MP3", 1, 1},    {1, L"wav", L"WAV", 1, 1},    {2, L"ogg", L"OGG", 1, 1},
    {3, L"flac", L"FLAC", 1, 1},  {4, L"mp2", L"MP2", 1, 1},    {5, L"m4a", L"M4A", 1, 1},
    {6, L"m4r", L"M4R", 1, 1},    {8, L"ac3", L"AC3", 1, 1},    {9, L"amr", L"AMR", 1, 1},
    {10, L"wma", L"WMA", 1, 1},   {67, L"", L"", 0, 1},         {11, L"mka", L"MKA", 1, 0},
    {7, L"m4b", L"M4B", 1, 0},    {12, L"aiff", L"AIFF", 1, 0}, {20, L"aifc", L"AIFC", 1, 0},
    {13, L"caf", L"CAF", 1, 0},   {14, L"aac", L"AAC", 1, 0},   {15, L"ape", L"APE", 1, 0},
    {16, L"mmf", L"MMF", 1, 0},   {17, L"wv", L"WV", 1, 0},     {18, L"au", L"AU", 1, 0},
    {19, L"voc", L"VOC", 1, 0},   {27, L"3gpp", L"3GPP", 1, 0}, {22, L"dff", L"DFF", 1, 0},
    {23, L"dsd", L"DSD", 1, 0},   {24, L"dsf", L"DSF", 1, 0},   {25, L"dst", L"DST", 1, 0},
    {26, L"sacd", L"SACD", 1, 0},
};

std::vector<CaFormatInfo> BuildTable() {
  // FFmpeg registration comes before any encoder query below.
  EnsureFfmpegRegistered();
  std::vector<CaFormatInfo> table;
  for (const RowSpec& spec : kRows) {
    CaFormatInfo row;
    row.id = spec.id;
    row.extension = spec.extension;
    row.displayName = spec.displayName;
    row.isInput = spec.isInput;
    row.isOutput = spec.isOutput;
    // Only rows that EncoderName knows get choices and sample rates; row 67 and the input-only
    // rows keep empty lists and their written flags.
    if (const char* encoder = CaFormatInfo::EncoderName(spec.id)) {
      row.choices = ChoicesOf(spec.id);
      row.sampleRates = GetEncoderSampleRatesByName(encoder);
      // Without its encoder a format can be read but not written.
      if (!avcodec_find_encoder_by_name(encoder)) row.isOutput = 0;
    }
    table.push_back(std::move(row));
  }
  return table;
}

}  // namespace

const std::vector<CaFormatInfo>& CaFormatInfo::GetTable() {
  // A function-local static is built once, even when threads race on the first call.
  static const std::vector<CaFormatInfo> table = BuildTable();
  return table;
}

CaFormatInfo CaFormatInfo::FromId(int id) {
  for (const CaFormatInfo& row : GetTable()) {
    if (row.id == id) return row;
  }
  // An unknown id, 68 included since no row has it, gives the default record with id 68.
  return CaFormatInfo{};
}

std::vector<CaFormatInfo> CaFormatInfo::GetInputRows() {
  std::vector<CaFormatInfo> rows;
  for (const CaFormatInfo& row : GetTable()) {
    if (row.isInput) rows.push_back(row);
  }
  return rows;
}

const char* CaFormatInfo::EncoderName(int id) {
  switch (id) {
    case 0: return "libmp3lame";
    case 1: return "pcm_s16le";
    case 2: return "libvorbis";
    case 3: return "flac";
    case 4: return "mp2";
    case 5:
    case 6: return "aac";
    case 8: return "ac3";
    case 9: return "libopencore_amrnb";
    case 10: return "wmav2";
    default: return nullptr;
  }
}

std::vector<double> CaFormatInfo::GetOptionValues(const CaFormatInfo& row) {
  std::vector<double> values;
  values.reserve(row.choices.size());
  for (const CaFormatOption& option : row.choices) values.push_back(option.value);
  return values;
}

}  // namespace tw::modules::audiovideo
