/*
 * Reads and writes the audio settings record through the inherited INI file, storing quality_audio
 * as locale-independent text. Load and Save need filePath set first. Both switch sections as they
 * go, so each key is read or written under COMPRESS or OUT.
 */
#include "app/modules/audiovideo/audio/data/CaFileArgConvert.h"

#include <charconv>
#include <cctype>
#include <cwctype>

#include "app/modules/audiovideo/audio/data/CaAudioFolders.h"

namespace tw::modules::audiovideo {

namespace {
constexpr wchar_t kCompressSection[] = L"COMPRESS";
constexpr wchar_t kOutSection[] = L"OUT";
}  // namespace

std::wstring FormatQualityText(double value) {
  char buffer[512];
  // to_chars ignores the process locale, so the decimal point is always '.', and fixed notation
  // with 6 decimals matches "%f".
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (error != std::errc()) return L"0.000000";
  return std::wstring(buffer, end);
}

double ParseQualityText(const std::wstring& text) {
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  bool negative = false;
  // The sign is taken here because from_chars does not accept a leading '+'.
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  std::string digits;
  // Only what a decimal number may hold; from_chars takes its longest prefix.
  for (; i < text.size() && text[i] < 0x80; ++i) {
    const char c = static_cast<char>(text[i]);
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') break;
    digits += c;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (error != std::errc() || end == digits.data()) return 0.0;
  return negative ? -value : value;
}

std::wstring CaFileArgConvert::DefaultPath() {
  const std::wstring module = GetModuleAudioDir();
  return module.empty() ? std::wstring() : module + L"convert_params.ini";
}

void CaFileArgConvert::Load() {
  params_ = CaConvertParams();
  if (filePath.empty()) return;
  SetSection(kCompressSection);
  // The format id is read first but applied last, through the table, so stored describe and
  // format_name texts are never used.
  const int formatId = GetInt(L"format", params_.format.id);
  SetSection(kOutSection);
  params_.dir = GetString(L"dir", params_.dir);
  params_.outputType = GetInt(L"outputType", params_.outputType);
  params_.type = GetInt(L"type", params_.type);
  // Any stored truth value becomes exactly 0 or 1.
  params_.shutdown = GetBool(L"shutdown", params_.shutdown != 0) ? 1 : 0;
  params_.type_compress_level = GetInt(L"type_compress_level", params_.type_compress_level);
  params_.type_compress_size = GetInt(L"type_compress_size", params_.type_compress_size);
  const std::wstring quality = GetString(L"quality_audio", L"");
  // A missing or empty key keeps the 256.0 default; a text without a leading number gives 0.0.
  if (!quality.empty()) params_.quality_audio = ParseQualityText(quality);
  params_.format = CaFormatInfo::FromId(formatId);
}

int CaFileArgConvert::Save() {
  if (filePath.empty()) return 0;
  // A failed key does not stop the others.
  SetSection(kCompressSection);
  WriteInt(L"format", params_.format.id);
  // describe and format_name are written for readers of the file only; Load rebuilds both from the
  // id.
  WriteString(L"describe", params_.format.displayName);
  WriteString(L"format_name", params_.format.extension);
  SetSection(kOutSection);
  WriteString(L"dir", params_.dir);
  WriteInt(L"outputType", params_.outputType);
  WriteInt(L"type", params_.type);
  WriteBool(L"shutdown", params_.shutdown != 0);
  WriteString(L"quality_audio", FormatQualityText(params_.quality_audio));
  WriteInt(L"type_compress_level", params_.type_compress_level);
  WriteInt(L"type_compress_size", params_.type_compress_size);
  return 1;
}

}  // namespace tw::modules::audiovideo
