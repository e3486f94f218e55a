#pragma once
// Messages of the file-manager extensions. They run inside the file manager,
// which owns the windows and the toolkit (another toolkit version, in one
// of them), so a message is a desktop notification on the session bus, sent
// without waiting for an answer. Where no notification service answers (a
// plain window-manager session), the message shows in a message box of the
// file manager's own toolkit instead; it also goes to the debug output.
#include <string>

// iconPath: a picture file for the notification; may be empty.
void NotifyShellMessage(const std::wstring& text, const std::wstring& caption, const std::string& iconPath);
