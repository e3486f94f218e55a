// Tags of a file as wide text: read from FFmpeg dictionaries, written back
// into them for an output.
#pragma once

#include <map>
#include <string>

struct AVDictionary;

namespace tw::engine {

class MCMediaTags {
public:
  // Upper-cased key -> value.
  std::map<std::wstring, std::wstring> tags;
  // Short names of the input container, each mapped to itself.
  std::map<std::wstring, std::wstring> formatNames;

  // Copies every entry of dict; with overwrite false an existing key keeps
  // its value.
  void ReadTags(const AVDictionary* dict, bool overwrite);
  // A new dictionary (the caller frees it) with the tags in UTF-8 or in the
  // OEM code page.
  AVDictionary* ToDictionary(bool utf8) const;
  void AddFormatNames(const char* names);
};

// Whether an output's tags are written as UTF-8 (everything but WAV and AAC).
bool TagsAsUtf8(const std::wstring& output_path);

}  // namespace tw::engine
