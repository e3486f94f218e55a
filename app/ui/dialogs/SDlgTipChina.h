#pragma once
// The program's message box ("LAYOUT:XML_TIP"): a title, lines of text, an
// optional icon and up to two buttons whose texts the caller gives (an empty
// text hides its button). Callers pass translated texts. End codes: 1 OK
// ("btn_ok", Enter), 2 cancel ("btn_no", N), 8 close ("btn_close", Esc),
// 100 when the registry of dialogs closes it.
//
// The text area grows with its widest line up to 800 (at 100 percent) and
// wraps beyond; the content is at least 320 wide at 100 percent. Each line
// is an element "tip_line"; the element report names them with "tip.".
#include <string>
#include <vector>

#include "app/ui/windows/SDlgBase.h"

namespace tw::ui {

class SDlgTipChina : public SDlgBase {
 public:
  SDlgTipChina(std::wstring title, std::wstring okText, std::wstring cancelText);
  SDlgTipChina(std::wstring title, std::wstring line1, std::wstring line2, std::wstring iconSkin, std::wstring okText,
               std::wstring cancelText);

  // Appends a line; an empty one is kept but shows nothing.
  SDlgTipChina& AddText(std::wstring line);

  const std::wstring& GetTitleText() const { return title_; }
  const std::vector<std::wstring>& GetLines() const { return lines_; }

  void OnEvent(tw::ui::EventArgs& evt) override;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  void BuildContent();
  // Takes the content's size, widens to the least width, centres on the parent.
  void SizeAndPlace();

  std::wstring title_;
  std::wstring iconSkin_;
  std::wstring okText_;
  std::wstring cancelText_;
  std::vector<std::wstring> lines_;
  int maxTextWidth_ = 800;
  int minWidth_ = 320;
};

}  // namespace tw::ui
