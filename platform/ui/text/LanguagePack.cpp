/*
 * Reads one language node into a name, a guid, font descriptions and per-context translation
 * tables, and answers lookups by source text and context. Load accumulates, so each call adds to
 * or replaces entries from earlier calls.
 */
#include "platform/ui/text/LanguagePack.h"

#include "platform/ui/text/UiText.h"

namespace tw::ui {

bool LanguagePack::Load(const LayoutNode& language) {
  if (!IEquals(language.tag, L"language")) return false;
  // name and guid are overwritten only when the node carries them.
  if (auto* n = language.Attr(L"name")) name_ = *n;
  if (auto* g = language.Attr(L"guid")) guid_ = *g;
  for (const auto& child : language.children) {
    if (IEquals(child.tag, L"fonts")) {
      for (const auto& font : child.children) {
        const std::wstring* fname = font.Attr(L"name");
        if (!fname) continue;
        // Every other attribute is one part of the description.
        std::wstring desc;
        for (const auto& a : font.attrs) {
          if (IEquals(a.name, L"name")) continue;
          if (!desc.empty()) desc += L',';
          // Attributes are joined in order: face="Sans" and size="9" become "face:Sans,size:9".
          desc += a.name + L":" + a.value;
        }
        fonts_[*fname] = desc;
      }
    } else if (IEquals(child.tag, L"context")) {
      const std::wstring* cname = child.Attr(L"name");
      // Messages of an unnamed context go under the empty context, and context nodes with the same
      // name fill one table.
      std::wstring context = cname ? *cname : L"";
      auto& table = contexts_[context];
      for (const auto& message : child.children) {
        if (!IEquals(message.tag, L"message")) continue;
        const LayoutNode* source = message.Child(L"source");
        const LayoutNode* translation = message.Child(L"translation");
        // A message without both parts is skipped; a repeated source keeps the last translation.
        if (!source || !translation) continue;
        table[source->text] = translation->text;
      }
    }
  }
  return true;
}

std::optional<std::wstring> LanguagePack::Find(const std::wstring& source, const std::wstring& context) const {
  auto c = contexts_.find(context);
  if (c == contexts_.end()) return std::nullopt;
  auto m = c->second.find(source);
  // An empty translation counts as none, so the caller falls back to the source.
  if (m == c->second.end() || m->second.empty()) return std::nullopt;
  return m->second;
}

}  // namespace tw::ui
