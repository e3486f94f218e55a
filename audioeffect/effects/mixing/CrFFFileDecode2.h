// A media file with a decoder for its first audio stream whose decoder opens.
#pragma once

#include "audioeffect/effects/mixing/CrFFFile.h"

#include <functional>

struct AVCodecContext;
struct AVFrame;
struct AVStream;

class CrFFFileDecode2 : public CrFFFile {
public:
  ~CrFFFileDecode2() override;

  // 0 when a decoder is open; FFmpeg's error when the file does not open;
  // -1 when no audio stream can be decoded.
  int Open(const std::string& path);
  void Close();
  // Calls `visit` for every stream in index order; -1 when nothing is open.
  int WalkStreams(const std::function<void(int, AVStream*)>& visit) const;

  int Duration() const override;
  int SampleRate() const override;
  int Channels() const override;
  int SampleFormat() const override;

  // The next decoded frame into `frame`: 0, AVERROR_EOF at the end of the
  // file, or another negative FFmpeg error.
  int ReadFrame(AVFrame* frame);

private:
  AVCodecContext* decoder_ = nullptr;
  int stream_ = -1;
};
