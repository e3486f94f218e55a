/*
 * Turns accelerator texts into packed values, and key presses into the same form, so a pressed key
 * can be matched against a parsed "accel" with one integer comparison.
 */
#include "app/ui/controls/edit/Accelerator.h"

#include <string>

#include "platform/ui/host/UiMessages.h"
#include "platform/ui/text/UiText.h"

namespace tw::ui {
namespace {

struct KeyName {
  const wchar_t* name;
  unsigned key;
};
constexpr KeyName kKeys[] = {
    {L"enter", ui::VK_RETURN}, {L"return", ui::VK_RETURN}, {L"esc", ui::VK_ESCAPE}, {L"escape", ui::VK_ESCAPE},
    {L"tab", ui::VK_TAB},      {L"space", 0x20},           {L"back", ui::VK_BACK},   {L"backspace", ui::VK_BACK},
    {L"del", ui::VK_DELETE},   {L"delete", ui::VK_DELETE}, {L"home", ui::VK_HOME},   {L"end", ui::VK_END},
    {L"left", ui::VK_LEFT},    {L"up", ui::VK_UP},         {L"right", ui::VK_RIGHT}, {L"down", ui::VK_DOWN},
    {L"pageup", 0x21},         {L"pagedown", 0x22},        {L"insert", 0x2D},
};

// A single letter gives its uppercase code ("a" gives 'A') and a digit its own code. "f" with one
// or two digits from 1 to 24 gives 0x70 plus the number less one, so "f2" gives 0x71. "f25" and
// other unknown names give 0.
unsigned KeyOf(const std::wstring& name) {
  if (name.size() == 1) {
    wchar_t c = name[0];
    if (c >= L'a' && c <= L'z') return c - L'a' + L'A';
    if (c >= L'0' && c <= L'9') return c;
    return 0;
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == L'f') {
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (name[i] < L'0' || name[i] > L'9') return 0;
      n = n * 10 + (name[i] - L'0');
    }
    return n >= 1 && n <= 24 ? 0x70 + n - 1 : 0;
  }
  for (const auto& k : kKeys) {
    if (name == k.name) return k.key;
  }
  return 0;
}

}  // namespace

std::uint32_t ParseAccelerator(std::wstring_view text) {
  if (text.empty() || text.size() > 99) return 0;
  std::uint32_t mods = 0;
  unsigned key = 0;
  // Parts are lowercased and trimmed, so "Ctrl + Shift + F2" gives modifiers 2|4 = 6 and key 0x71,
  // which is the value 0x00060071. A repeated modifier does no harm, but a second key part after a
  // key was found rejects the whole text.
  for (const std::wstring& raw : ui::SplitList(ui::ToLowerAscii(text), L'+')) {
    std::wstring part(ui::TrimView(raw));
    if (part == L"ctrl") mods |= kAccelCtrl;
    else if (part == L"alt") mods |= kAccelAlt;
    else if (part == L"shift") mods |= kAccelShift;
    else if (key == 0) key = KeyOf(part);
    else return 0;
  }
  return key == 0 ? 0 : (mods << 16) | key;
}

std::uint32_t AcceleratorOf(unsigned key, unsigned modifiers) {
  std::uint32_t mods = 0;
  if (modifiers & ui::MK_CONTROL) mods |= kAccelCtrl;
  if (modifiers & ui::MK_SHIFT) mods |= kAccelShift;
  return (mods << 16) | (key & 0xFFFF);
}

}  // namespace tw::ui
