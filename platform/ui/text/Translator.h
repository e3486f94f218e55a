#pragma once
// The string translator: installed language packs, a current language, and
// tr(text, context). A text without translation in the current language's
// packs comes back as it was given.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/WideFormat.h"
#include "platform/ui/text/LanguagePack.h"

namespace tw::ui {

class Translator {
 public:
  void Install(std::shared_ptr<LanguagePack> pack);
  void SetCurrentLanguage(std::wstring name) { current_ = std::move(name); }
  const std::wstring& CurrentLanguage() const { return current_; }
  size_t PackCount() const { return packs_.size(); }

  std::wstring Tr(const std::wstring& text, const std::wstring& context) const;
  // The format is translated first, then filled.
  template <class... Args>
  std::wstring TrFormat(const std::wstring& format, const std::wstring& context, const Args&... args) const {
    return tw::FormatWide(Tr(format, context), args...);
  }
  // The font description a pack of the current language gives a font name.
  std::wstring FontOverride(const std::wstring& fontName) const;

 private:
  std::wstring current_ = L"en";
  std::vector<std::shared_ptr<LanguagePack>> packs_;  // in installation order
};

}  // namespace tw::ui
