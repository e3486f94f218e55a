/*
 * Loads the advertising library, listens to its manager, and passes each status report to the
 * bound sink as an adStatus script; with no sink bound, reports are dropped.
 */
#include "app/core/CBLLAdvertiseUI.h"

#include "app/core/TextUtil.h"

CBLLAdvertiseUI::CBLLAdvertiseUI(std::string libraryFolder) : loader(std::move(libraryFolder)) {}

CBLLAdvertiseUI::~CBLLAdvertiseUI() {
  // Unregisters the listener that Start registered.
  if (manager != nullptr) manager->SetListener(nullptr);
}

void CBLLAdvertiseUI::Start() {
  loader.LoadOrExit();
  manager = loader.GetManager();
  if (manager != nullptr) manager->SetListener(this);
}

void CBLLAdvertiseUI::OnAdStatus(const wchar_t* status) {
  if (!scriptSink) return;  // no script window: the status is dropped
  scriptSink(kAdStatusScript, FormatWString(L"adStatus('%s')", status ? status : L""));
}

void CBLLAdvertiseUI::BindScript(ScriptSink sink) { scriptSink = std::move(sink); }
