#pragma once
// How the state column of an audio row looks for a row status: every
// attribute a known status sets, so that reused row panels show no trace of
// the row they showed before.
#include <string>

namespace tw::modules::audiovideo {

struct AudioRowFace {
  bool known = false;      // status is one of -2, -1, 0, 1; otherwise only textLeft applies
  std::wstring tip;        // "winStatus" tooltip (a failed row's code and message)
  std::wstring cursor;     // "winStatus" cursor
  bool iconShown = false;  // "img_state"
  std::wstring iconSkin;   // empty: the skin stays
  std::wstring stateTop;   // "win_audio_state" extend_top
  std::wstring text;       // "item_txt_status"
  std::wstring textLeft;
  std::wstring textClass;
  bool progressShown = false;  // "win_transformProgress"
  std::wstring progressTop;
  std::wstring progressSkin;
  bool removable = true;  // "btn_remove" enabled
};

// `percent` is the row's progress x 100 cut to an int; `translate` maps a
// source text to the shown one.
AudioRowFace AudioRowFaceOf(int status, int percent, int errorCode, const std::wstring& errorMessage,
                            std::wstring (*translate)(const std::wstring&));

// The skin of the row's start button for its button state; empty for an
// unknown state (the button stays as it was).
std::wstring AudioRowButtonSkin(int button);

}  // namespace tw::modules::audiovideo
