#pragma once
// The conversion the audio tasks drive: the media engine in the program, a
// scripted fake in tests of the task flow.
#include <functional>
#include <memory>
#include <string>

#include "app/engine/MCConvertParam.h"

namespace tw::engine {
class IProgressHandler;
}  // namespace tw::engine

namespace tw::modules::audiovideo {

class ICaConverter {
 public:
  virtual ~ICaConverter() = default;
  // Converts on the calling thread; 0 on success, else the error code. A
  // failed or stopped run may leave the output file behind: the caller owns it.
  virtual int Convert(const std::string& input, const std::string& output, const engine::MCConvertParam& param,
                      engine::IProgressHandler* progress) = 0;
  // From any thread, before, during or after Convert: the run ends soon
  // (or at once) with a non-zero result.
  virtual void Stop() = 0;
  // The failure text (UTF-8) of the last Convert that returned non-zero.
  virtual std::string ErrorMessage() const = 0;
};

using CaConverterFactory = std::function<std::unique_ptr<ICaConverter>()>;

// The media engine's converter.
std::unique_ptr<ICaConverter> MakeEngineConverter();

}  // namespace tw::modules::audiovideo
