/*
 * Converts tags between FFmpeg dictionaries and wide text, upper-casing keys on the way in and
 * writing UTF-8 or the OEM code page on the way out. It also records the container's short format
 * names.
 */
#include "app/engine/probe/MCMediaTags.h"

#include "app/core/text/TextUtil.h"
#include "app/engine/MediaText.h"

#include <cctype>

using namespace tw::core;

extern "C" {
#include <libavutil/dict.h>
}

namespace tw::engine {

namespace {

std::wstring DecodeValue(const char* value) {
  // A null value decodes as empty text.
  const std::string bytes = value ? value : "";
  // UTF-8 with at least one non-ASCII byte; anything else is legacy text.
  if (IsUtf8(bytes)) return Utf8ToWString(bytes);
  bool ascii = true;
  for (unsigned char c : bytes) ascii = ascii && c < 0x80;
  // Pure ASCII goes through the OEM conversion, and any other non-UTF-8 bytes go through the
  // legacy one.
  return ascii ? OemToWString(bytes) : LegacyToWString(bytes);
}

}  // namespace

void MCMediaTags::ReadTags(const AVDictionary* dict, bool overwrite) {
  const AVDictionaryEntry* entry = nullptr;
  while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
    std::string key = entry->key;
    // Keys are upper-cased byte by byte, so "title" and "TITLE" land on one entry.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::wstring wide_key = Utf8ToWString(key);
    if (!overwrite && tags.count(wide_key)) continue;
    tags[wide_key] = DecodeValue(entry->value);
  }
}

AVDictionary* MCMediaTags::ToDictionary(bool utf8) const {
  AVDictionary* dict = nullptr;
  for (const auto& [key, value] : tags) {
    const std::string k = utf8 ? WStringToUtf8(key) : WStringToOem(key);
    const std::string v = utf8 ? WStringToUtf8(value) : WStringToOem(value);
    // On the first failed insert, the dictionary built so far is returned.
    if (av_dict_set(&dict, k.c_str(), v.c_str(), 0) < 0) break;
  }
  return dict;
}

void MCMediaTags::AddFormatNames(const char* names) {
  if (!names) return;
  for (const auto& name : SplitWString(Utf8ToWString(names), L",")) formatNames[name] = name;
}

bool TagsAsUtf8(const std::wstring& output_path) {
  const std::wstring ext = GetExtensionW(output_path);
  // The extension is compared exactly with "wav" and "aac", and any other extension gives UTF-8.
  return ext != L"wav" && ext != L"aac";
}

}  // namespace tw::engine
