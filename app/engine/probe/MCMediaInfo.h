// The description of a probed file.
#pragma once

#include "app/engine/probe/MCMediaTags.h"
#include "app/engine/probe/MCStreamInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tw::engine {

struct MCMediaInfo {
  MCMediaTags tags;  // container tags and every audio stream's tags
  std::wstring path;
  std::wstring formatName;  // lower case, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
  std::vector<std::wstring> formatNameList;
  double duration = -1.0;  // seconds
  int64_t fileSize = 0;
  bool hasVideo = false;
  bool hasAudio = false;
  bool hasSubtitle = false;
  MCAudioStreamInfo bestAudio;
  MCVideoStreamInfo bestVideo;
  std::vector<MCAudioStreamInfo> audioStreams;
  std::vector<MCVideoStreamInfo> videoStreams;
  std::vector<MCSubtitleStreamInfo> subtitleStreams;

  void ReadTags(const struct AVDictionary* dict, bool overwrite) { tags.ReadTags(dict, overwrite); }
};

}  // namespace tw::engine
