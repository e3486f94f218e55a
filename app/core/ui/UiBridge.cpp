/*
 * Keeps the process-wide translator and prompt behind one mutex, with a debug-output prompt as the
 * fallback when none is installed.
 */
#include "app/core/ui/UiBridge.h"

#include <mutex>

#include "app/core/text/TextUtil.h"
#include "platform/base/DebugOutput.h"

namespace tw::core {

namespace {

class CDebugPrompt : public IUserPrompt {
 public:
  int ShowTip(const TipRequest& tip) override {
    tw::OutputDebugText(WideToUtf8(tip.title + L": " + JoinByDelimiter(tip.lines, L" / ")));
    // 2 is the cancel code, so callers take the fallback tip as cancelled.
    return 2;
  }
  void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override {
    tw::OutputDebugText(WideToUtf8(caption + L": " + text));
  }
};

std::mutex gLock;
// guarded by gLock
std::function<std::wstring(const std::wstring&)> gTranslator;
std::shared_ptr<IUserPrompt> gPrompt;

}  // namespace

void SetTextTranslator(std::function<std::wstring(const std::wstring&)> translator) {
  std::lock_guard lock(gLock);
  gTranslator = std::move(translator);
}

// The translator is copied under the lock and called outside it, so a slow translation does not
// block the setters, and a translator that calls SetTextTranslator does not deadlock.
std::wstring TrText(const std::wstring& text) {
  std::function<std::wstring(const std::wstring&)> translator;
  {
    std::lock_guard lock(gLock);
    translator = gTranslator;
  }
  return translator ? translator(text) : text;
}

void SetUserPrompt(std::shared_ptr<IUserPrompt> prompt) {
  std::lock_guard lock(gLock);
  gPrompt = std::move(prompt);
}

std::shared_ptr<IUserPrompt> GetUserPrompt() {
  std::lock_guard lock(gLock);
  // The fallback is created on the first request after none, or null, was installed, and stays
  // installed.
  if (!gPrompt) gPrompt = std::make_shared<CDebugPrompt>();
  return gPrompt;
}

}  // namespace tw::core
