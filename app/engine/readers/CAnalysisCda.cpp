/*
 * Rips the CD track named by a ".cda" stub into a WAV file. SetInputFile reads the stub once.
 * Validate checks that it was read and carries the tags, both for Check and at the start of Rip.
 * Rip opens the stub's disc and streams the track's sectors into a WavWriter, and ConvertToWav
 * copies any recorded failure into the message. Cancel clears both flags: running_ stops the
 * sector loop and keep_output_ keeps Finish from running.
 */
#include "app/engine/readers/CAnalysisCda.h"

#include "app/engine/readers/CdDisc.h"
#include "app/engine/readers/WavFile.h"

namespace tw::engine {

namespace {

const char kOpenFailed[] = "文件打开失败！";
const char kNotCda[] = "文件信息不正确，该文件不是CDA文件";
const char kNotOnDisc[] = "文件位置错误，cda文件必须在CD磁盘中才可进行读取！";
const char kNoToc[] = " 读取磁盘信息失败，无法读取CD磁盘，请检查磁盘是否损坏！";
const char kReadFailed[] = "读取该文件失败，如需帮助请联系客服！";

}  // namespace

int CAnalysisCda::SetInputFile(const char* path) {
  path_ = path ? path : "";
  stub_read_ = stub_.Read(path_);
  return stub_read_ ? 0 : -1;
}

bool CAnalysisCda::Validate() {
  if (!stub_read_) {
    last_error_ = kOpenFailed;
    return false;
  }
  if (!stub_.HasCdaTags()) {
    last_error_ = kNotCda;
    return false;
  }
  return true;
}

int CAnalysisCda::Check() { return Validate() ? 0 : -1; }

bool CAnalysisCda::Cancel(bool cancel) {
  // running_ is polled after every block by ReadTrack, while keep_output_ is checked before and
  // after the read; the previous keep_output_ is returned.
  running_.exchange(!cancel);
  return keep_output_.exchange(!cancel);
}

bool CAnalysisCda::Rip(const std::string& wav_path) {
  if (!Validate()) return false;
  WavWriter wav;
  if (!wav.Open(wav_path) || !keep_output_.load()) return false;
  CdDisc disc;
  if (!disc.Open(path_)) {
    last_error_ = kNotOnDisc;
    return false;
  }
  if (disc.TrackCount() < 1 || !keep_output_.load()) {
    last_error_ = kNoToc;
    return false;
  }
  const bool read = disc.ReadTrack(
      stub_.track_number, [&](const uint8_t* data, size_t n) { return wav.Append(data, n); },
      [&] { return running_.load(); });
  if (!read) {
    last_error_ = kReadFailed;
    return false;
  }
  // A cancel that came during the read leaves no file behind.
  return keep_output_.load() && wav.Finish(2, 44100);
}

bool CAnalysisCda::ConvertToWav(const char* wav_path) {
  last_error_.clear();
  const bool ok = wav_path && *wav_path && Rip(wav_path);
  // A null or empty path leaves last_error_ cleared, so message_ becomes empty; a success leaves
  // the message of an earlier failure in place.
  if (!ok) message_ = last_error_;
  return ok;
}

}  // namespace tw::engine
