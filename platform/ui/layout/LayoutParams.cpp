/*
 * Parses layout attribute strings into LayoutParams pieces; each parser returns nothing when any
 * part is invalid, so the caller can refuse the whole value.
 */
#include "platform/ui/layout/LayoutParams.h"

#include "platform/ui/text/UiText.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

// Each coordinate is an optional one-character reference prefix followed by a length or a percent.
// "@" is refused in the first two places, a percent only without a prefix, and a bare prefix such
// as "-" means an offset of 0 from that reference.
std::optional<std::vector<PosItem>> ParsePos(std::wstring_view text) {
  auto parts = SplitList(text);
  if (parts.size() != 2 && parts.size() != 4) return std::nullopt;
  std::vector<PosItem> items;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::wstring_view p = parts[i];
    if (p.empty()) return std::nullopt;
    PosItem item;
    wchar_t first = p[0];
    if (first == L'|') {
      item.ref = PosRef::Center;
      p.remove_prefix(1);
    } else if (first == L'[') {
      item.ref = PosRef::PrevEnd;
      p.remove_prefix(1);
    } else if (first == L']') {
      item.ref = PosRef::PrevStart;
      p.remove_prefix(1);
    } else if (first == L'@') {
      if (i < 2) return std::nullopt;
      item.ref = PosRef::Size;
      p.remove_prefix(1);
    } else if (first == L'-') {
      item.ref = PosRef::End;
      p.remove_prefix(1);
    }
    if (!p.empty() && p.back() == L'%') {
      if (item.ref != PosRef::Start) return std::nullopt;
      auto v = ParseFloat(p.substr(0, p.size() - 1));
      if (!v) return std::nullopt;
      item.ref = PosRef::Percent;
      item.percent = *v;
    } else {
      if (p.empty()) p = L"0";
      auto d = ParseDim(p);
      if (!d) return std::nullopt;
      item.offset = *d;
    }
    items.push_back(item);
  }
  return items;
}

std::optional<SizeSpec> ParseSizeSpec(std::wstring_view text) {
  auto t = TrimView(text);
  // Wrap and match are the only negatives taken; any other negative length is refused.
  if (t == L"-1" || IEquals(t, L"wrap") || IEquals(t, L"wrap_content")) return SizeSpec{SizeMode::Wrap, {}};
  if (t == L"-2" || IEquals(t, L"full") || IEquals(t, L"match_parent")) return SizeSpec{SizeMode::Match, {}};
  auto d = ParseDim(t);
  if (!d || d->value < 0) return std::nullopt;
  return SizeSpec{SizeMode::Fixed, *d};
}

// Tokens split on '|' apply in order, so later ones override: "center|left" gives left
// horizontally and centre vertically. Any unknown token refuses the whole value.
std::optional<GravityPair> ParseGravity(std::wstring_view text) {
  GravityPair g;
  for (const auto& token : SplitList(text, L'|')) {
    if (IEquals(token, L"left")) g.h = Gravity::Start;
    else if (IEquals(token, L"right")) g.h = Gravity::End;
    else if (IEquals(token, L"top")) g.v = Gravity::Start;
    else if (IEquals(token, L"bottom")) g.v = Gravity::End;
    else if (IEquals(token, L"center")) g.h = g.v = Gravity::Center;
    else if (IEquals(token, L"hcenter") || IEquals(token, L"center_horizontal")) g.h = Gravity::Center;
    else if (IEquals(token, L"vcenter") || IEquals(token, L"center_vertical")) g.v = Gravity::Center;
    else return std::nullopt;
  }
  return g;
}

}  // namespace tw::ui
