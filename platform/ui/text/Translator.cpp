/*
 * Looks texts and font names up in the installed packs whose name matches the current language
 * without case, newest pack first.
 */
#include "platform/ui/text/Translator.h"

#include "platform/ui/text/UiText.h"

namespace tw::ui {

void Translator::Install(std::shared_ptr<LanguagePack> pack) {
  // A null pack is ignored.
  if (pack) packs_.push_back(std::move(pack));
}

std::wstring Translator::Tr(const std::wstring& text, const std::wstring& context) const {
  if (text.empty()) return text;
  // A pack installed later answers first.
  for (auto it = packs_.rbegin(); it != packs_.rend(); ++it) {
    if (!IEquals((*it)->Name(), current_)) continue;
    if (auto t = (*it)->Find(text, context)) return *t;
  }
  return text;
}

std::wstring Translator::FontOverride(const std::wstring& fontName) const {
  for (auto it = packs_.rbegin(); it != packs_.rend(); ++it) {
    if (!IEquals((*it)->Name(), current_)) continue;
    auto f = (*it)->Fonts().find(fontName);
    // The first matching pack that names the font wins, even with an empty description. When no
    // pack names it, an empty string is returned.
    if (f != (*it)->Fonts().end()) return f->second;
  }
  return {};
}

}  // namespace tw::ui
