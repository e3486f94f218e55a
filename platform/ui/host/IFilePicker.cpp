/*
 * Rewrites a wide glob so every ASCII letter matches either case, then returns it narrowed.
 */
#include "platform/ui/host/IFilePicker.h"

#include "platform/ui/text/UiText.h"

namespace tw::ui {

std::string CaseInsensitivePattern(const std::wstring& pattern) {
  std::wstring out;
  for (wchar_t c : pattern) {
    wchar_t lower = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    wchar_t upper = (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    // Only ASCII letters differ between the two forms; wildcards and digits pass through
    // unchanged.
    if (lower != upper) {
      out += L'[';
      out += lower;
      out += upper;
      out += L']';
    } else {
      out += c;
    }
  }
  return Narrow(out);
}

}  // namespace tw::ui
