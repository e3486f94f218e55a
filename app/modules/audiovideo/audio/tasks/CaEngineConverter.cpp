#include <mutex>

#include "app/core/text/FailCause.h"
#include "app/core/text/TextUtil.h"
#include "app/engine/MCError.h"
#include "app/engine/convert/MCConvertTask.h"
#include "app/modules/audiovideo/audio/tasks/ICaConverter.h"

using namespace tw::engine;

namespace tw::modules::audiovideo {

namespace {

class CaEngineConverter : public ICaConverter {
 public:
  int Convert(const std::string& input, const std::string& output, const MCConvertParam& param,
              IProgressHandler* progress) override {
    task_.progress = progress;
    const int result = task_.Convert(input, output, param);
    // One text a cause, which the task translates: the engine's table
    // texts are mostly untranslated and FFmpeg's own words are English.
    if (result != 0) message_ = core::WideToUtf8(core::FailCauseSource(MCErrorCause(task_.GetError())));
    // Reset re-arms the run flag; a stop that came meanwhile has done its work.
    task_.Reset();
    if (stopped_.load()) task_.run = 0;
    return result;
  }
  void Stop() override {
    stopped_.store(true);
    task_.run = 0;
  }
  std::string ErrorMessage() const override { return message_; }

 private:
  MCConvertTask task_;
  std::atomic<bool> stopped_{false};
  std::string message_;  // written and read on the converting thread
};

}  // namespace

std::unique_ptr<ICaConverter> MakeEngineConverter() { return std::make_unique<CaEngineConverter>(); }

}  // namespace tw::modules::audiovideo
