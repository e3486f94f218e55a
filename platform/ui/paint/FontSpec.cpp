/*
 * Builds a FontSpec from a list of "key:value" parts, split by SplitList. It starts from a copy of
 * `base` and applies the parts in order, so a later part overrides an earlier one. A part without
 * a colon, an unknown key or an unreadable number fails the whole text.
 */
#include "platform/ui/paint/FontSpec.h"

#include "platform/ui/text/UiText.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

std::optional<FontSpec> FontSpec::Parse(std::wstring_view text, const FontSpec& base) {
  FontSpec f = base;
  for (const auto& part : SplitList(text)) {
    if (part.empty()) continue;
    size_t colon = part.find(L':');
    if (colon == std::wstring::npos) return std::nullopt;
    std::wstring key(TrimView(std::wstring_view(part).substr(0, colon)));
    std::wstring value(TrimView(std::wstring_view(part).substr(colon + 1)));
    if (IEquals(key, L"face")) {
      f.face = value;
    } else if (IEquals(key, L"size")) {
      auto v = ParseInt(value);
      if (!v || *v <= 0) return std::nullopt;
      f.size = *v;
    } else if (IEquals(key, L"adding")) {
      auto v = ParseInt(value);
      if (!v) return std::nullopt;
      // "adding" shifts the size reached so far and keeps it at least 1. With base size 12,
      // "size:14,adding:2" gives 16 and "adding:-20" gives 1.
      f.size = std::max(1, f.size + *v);
    } else if (IEquals(key, L"bold") || IEquals(key, L"weight")) {
      // A weight counts as bold from 600 up. An unreadable weight reads as 400, so it gives not
      // bold.
      f.bold = IEquals(key, L"bold") ? ParseBool(value) : ParseInt(value).value_or(400) >= 600;
    } else if (IEquals(key, L"italic")) {
      f.italic = ParseBool(value);
    } else if (IEquals(key, L"underline")) {
      f.underline = ParseBool(value);
    } else if (IEquals(key, L"strike")) {
      f.strike = ParseBool(value);
    } else {
      return std::nullopt;
    }
  }
  return f;
}

const char* DefaultFontFamilies() { return "WenQuanYi Micro Hei,Noto Sans CJK SC,DejaVu Sans,sans-serif"; }

}  // namespace tw::ui
