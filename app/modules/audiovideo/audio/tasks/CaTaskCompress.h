#pragma once
// Compresses one listed audio file: chooses the output's format, rate and
// channels from the settings and the source, reserves the output name,
// converts, applies the no-gain rule and reports with UM_AUDIO_FILE_STARTED
// and exactly one UM_AUDIO_FILE_DONE.
//
// The task's life is one atomic state: created -> running -> done, or
// created -> done when Cancel comes first. Whichever step moves the state to
// done posts the one UM_AUDIO_FILE_DONE; Cancel during the run only stops
// the conversion, and Run then reports it as cancelled.
#include <atomic>
#include <memory>
#include <string>

#include "app/core/files/OutputFile.h"
#include "app/modules/audiovideo/audio/tasks/CaOutputChoice.h"
#include "app/modules/audiovideo/audio/tasks/ICaConverter.h"
#include "app/modules/audiovideo/audio/tasks/ICaTaskBase.h"

namespace tw::modules::audiovideo {

// Results of the task's own rules (the engine's codes are negative FFmpeg codes).
inline constexpr int kCaTaskFailed = -1;

class CaTaskCompress : public ICaTaskBase {
 public:
  // Null: the media engine.
  explicit CaTaskCompress(std::unique_ptr<ICaConverter> converter = nullptr);
  ~CaTaskCompress() override;

  bool Run() override;
  bool Cancel() override;

  // The program's output-subfolder option, copied on the UI thread when the
  // task is made.
  bool outputSubfolder = false;

  // The engine's parameters for the chosen output.
  static engine::MCConvertParam MakeConvertParam(const CaOutputChoice& choice);
  // The folder the output goes to: `dir` for outputType other than 0, else
  // the source's folder; "TollwickZip/" inside when the program asks for it.
  static std::wstring OutputFolder(const CaConvertParams& settings, const std::wstring& source, bool subfolder);

 private:
  enum State : int { kCreated = 0, kRunning = 1, kDone = 2 };

  int Compress(const CaFileInfo& record, int formatId, const engine::MCConvertParam& param, core::OutputFile& output);
  int Convert(const std::wstring& input, const std::wstring& output, const engine::MCConvertParam& param);
  void PostResult(const std::wstring& output, int result, int cancelled);

  std::unique_ptr<ICaConverter> converter_;
  std::atomic<int> state_{kCreated};
  std::atomic<int> cancelled_{0};
  std::wstring resultText_;  // written and read by Run's thread only
};

}  // namespace tw::modules::audiovideo
