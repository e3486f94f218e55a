// A media file opened with FFmpeg, with its container tags. Paths are UTF-8
// all the way to FFmpeg. Only regular files are opened: a pipe or a device
// in place of a file would block the caller or never end.
#pragma once

#include <map>
#include <memory>
#include <string>

struct AVFormatContext;

class CrFFFile {
public:
  CrFFFile() = default;
  CrFFFile(const CrFFFile&) = delete;
  CrFFFile& operator=(const CrFFFile&) = delete;
  virtual ~CrFFFile();

  virtual std::string Path() const { return path_; }
  virtual int Duration() const { return 0; }
  virtual int SampleRate() const { return 0; }
  virtual int Channels() const { return 0; }
  virtual int SampleFormat() const { return -1; }

  const std::map<std::string, std::string>& Tags() const { return tags_; }
  AVFormatContext* Format() const { return format_; }

protected:
  // Opens and probes the file; 0 or a negative FFmpeg error.
  int OpenInput(const std::string& path);
  void CloseInput();

private:
  std::string path_;
  AVFormatContext* format_ = nullptr;
  std::map<std::string, std::string> tags_;
};
