#pragma once
// The few places where core services speak to the user: the translator of
// the program's texts, the modal tip dialog and the plain message box. The
// toolkit installs its implementations at start-up; until then (and in
// tests) texts stay as stored, and tips and boxes go to the debug output.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw::core {

struct TipRequest {
  std::wstring title;
  std::vector<std::wstring> lines;
  std::wstring okText;
  std::wstring cancelText;  // empty: no cancel button
};

class IUserPrompt {
 public:
  virtual ~IUserPrompt() = default;
  // Returns the dialog's end code (1 OK, 2 cancel).
  virtual int ShowTip(const TipRequest& tip) = 0;
  virtual void ShowMessageBox(const std::wstring& text, const std::wstring& caption) = 0;
};

void SetTextTranslator(std::function<std::wstring(const std::wstring&)> translator);
// The text as the installed translator gives it in the context "text".
std::wstring TrText(const std::wstring& text);

// Null restores the built-in fallback.
void SetUserPrompt(std::shared_ptr<IUserPrompt> prompt);
std::shared_ptr<IUserPrompt> GetUserPrompt();

}  // namespace tw::core
