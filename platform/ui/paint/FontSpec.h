#pragma once
// A font as layouts write it: "face:WenQuanYi Micro Hei,size:14,bold:1".
// The size is in pixels at 100 percent and scales with the window.
#include <optional>
#include <string>
#include <string_view>

namespace tw::ui {

struct FontSpec {
  std::wstring face;  // empty: the default face
  int size = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;

  // Parts not named keep the values of `base`; nullopt for a malformed text.
  static std::optional<FontSpec> Parse(std::wstring_view text, const FontSpec& base);
  bool operator==(const FontSpec&) const = default;
};

// The face used when a font names none; CJK-capable.
const char* DefaultFontFamilies();

}  // namespace tw::ui
