/*
 * Owns the loader, registers itself as the manager's listener in Start, and sends each status to
 * the bound window as a script record. The destructor body unregisters before the loader member is
 * destroyed and releases the manager and library.
 */
#include "app/core/maker/CBLLAdvertiseUI.h"

#include "app/core/text/TextUtil.h"
#include "app/core/ui/WindowUtil.h"

namespace tw::core {

CBLLAdvertiseUI::CBLLAdvertiseUI(std::string libraryFolder) : loader(std::move(libraryFolder)) {}

CBLLAdvertiseUI::~CBLLAdvertiseUI() {
  if (manager != nullptr) manager->SetListener(nullptr);
}

void CBLLAdvertiseUI::Start() {
  loader.LoadOrExit();
  manager = loader.GetManager();
  if (manager != nullptr) manager->SetListener(this);
}

void CBLLAdvertiseUI::OnAdStatus(const wchar_t* status) {
  // A null status is sent as empty quotes.
  const std::wstring script = FormatWString(L"adStatus('%s')", status ? status : L"");
  CopyDataWebScript record;
  record.code = kWebScriptAdvertStatus;
  // The record points into script, which lives only until this method returns.
  record.script = script.c_str();
  SendCopyDataRecord(&record, scriptWindow);  // no script window: the status is dropped
}

void CBLLAdvertiseUI::BindScript(tw::HWND window) { scriptWindow = window; }

}  // namespace tw::core
