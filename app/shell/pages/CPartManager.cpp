/*
 * Builds the module pages through the supplied creator and switches between them. On each switch
 * it keeps the host's attached page and the usage context in step with the current module.
 */
#include "app/shell/pages/CPartManager.h"

#include "app/core/maker/UsageEvents.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::shell {

namespace {

// Pages are created in this order; a module whose creator returns null is simply left out of
// pages_.
constexpr int kCreationOrder[] = {2, 3, 1, 5, 4, 7, 6, 8};
// Indexed by module number; index 0 is the home view and has no name.
constexpr const wchar_t* kModuleNames[] = {L"", L"picture", L"video", L"audio", L"PDF", L"GIF", L"PPT", L"Word", L"Excel"};
constexpr const wchar_t* kUsageKey = L"function_module";

}  // namespace

CPartManager::CPartManager(IPageHost& host,
                           const std::function<std::unique_ptr<ICompressPart>(int module)>& create)
    : host_(host) {
  for (int module : kCreationOrder) {
    if (auto page = create(module)) pages_[module] = std::move(page);
  }
}

std::wstring CPartManager::ModuleName(int module) {
  return module >= kFirstModule && module <= kLastModule ? kModuleNames[module] : L"";
}

ICompressPart* CPartManager::Page(int module) const {
  auto it = pages_.find(module);
  return it == pages_.end() ? nullptr : it->second.get();
}

bool CPartManager::SwitchPart(int module, const std::vector<std::wstring>& files) {
  if (current_) {
    if (!current_->CanLeave(module, files)) return false;
    // A refusal returns with nothing changed. Otherwise the old page is detached first, so any
    // failure later in the switch leaves no page current.
    host_.DetachPage(*current_);
  }
  current_ = nullptr;
  if (module == 0) {
    SetUsageContext(kUsageKey, L"");
    currentModule_ = 0;
    return true;
  }
  ICompressPart* page = Page(module);
  // A module without a page reports success with no page current, while currentModule_ and the
  // usage context keep their previous values.
  if (!page) return true;
  // For example, if AddFiles reports 0 items, the switch fails and no page is current; an empty
  // file list skips this check.
  if (!files.empty() && page->AddFiles(files) < 1) return false;
  current_ = page;
  host_.AttachPage(*page);
  SetUsageContext(kUsageKey, ModuleName(module));
  currentModule_ = module;
  return true;
}

}  // namespace tw::shell
