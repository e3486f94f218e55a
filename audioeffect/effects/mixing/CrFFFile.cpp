/*
 * Opens a media file with FFmpeg after checking that it is a regular file, probes its streams and
 * copies the container's metadata into `tags_`. `CloseInput` undoes all of this, and `OpenInput`
 * calls it first, so opening again releases the previous file.
 */
#include "audioeffect/effects/mixing/CrFFFile.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>

CrFFFile::~CrFFFile() { CloseInput(); }

int CrFFFile::OpenInput(const std::string& path) {
  CloseInput();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return AVERROR(errno);
  if (!S_ISREG(st.st_mode)) return AVERROR(EINVAL);
  int result = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
  if (result < 0) {
    format_ = nullptr;
    return result;
  }
  result = avformat_find_stream_info(format_, nullptr);
  if (result < 0) {
    CloseInput();
    return result;
  }
  const AVDictionaryEntry* entry = nullptr;
  // An empty key with `AV_DICT_IGNORE_SUFFIX` matches every entry, so this loop copies all of the
  // container's tags.
  while ((entry = av_dict_get(format_->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
    tags_[entry->key] = entry->value;
  }
  path_ = path;
  return 0;
}

void CrFFFile::CloseInput() {
  if (format_) avformat_close_input(&format_);
  format_ = nullptr;
  tags_.clear();
}
