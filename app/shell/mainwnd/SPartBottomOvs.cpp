/*
 * Sets up the bottom bar once its layout exists. It wires the product, support and update buttons
 * to their actions and hides the update button unless the product service reports a newer version
 * than this build. It also writes the version label, translated when a UiApp is present. The
 * update button does not run the check itself: it posts a command to the main window, where the
 * caption bar handles it.
 */
#include "app/shell/mainwnd/SPartBottomOvs.h"

#include <gio/gio.h>

#include "app/core/maker/CProductServiceLoader.h"
#include "app/core/ui/WindowMessages.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/host/UiApp.h"
#include "platform/win/Messages.h"

using namespace tw::core;

namespace tw::shell {

namespace {

// The project's version ("2.0.7"), and as the update check compares it: its
// digits alone ("207").
constexpr wchar_t kVersion[] = L"" TW_PRODUCT_VERSION;

// Drops every dot, so "2.0.7" becomes "207"; this is the form the update check compares against.
std::wstring VersionDigits() {
  std::wstring digits = kVersion;
  std::erase(digits, L'.');
  return digits;
}

}  // namespace

SPartBottomOvs::SPartBottomOvs(SDlgMain& main) : main_(main) {}

bool SPartBottomOvs::ShowsUpdate(const std::wstring& latestVersion) {
  // Plain string comparison: a latest version of "208" compares greater than "207" and shows the
  // button, while "207" or an empty string hides it.
  return latestVersion.compare(VersionDigits()) > 0;
}

void SPartBottomOvs::OnInit() {
  // The helper returns the element it found, or null, so a caller can adjust it further, as the
  // update button does. A name missing from the layout is skipped without error.
  auto click = [this](const wchar_t* name, std::function<void()> action) {
    tw::ui::SWindow* w = FindChildByName(name);
    if (w) {
      w->SubscribeEvent(tw::ui::kEvtCmd, [action = std::move(action)](tw::ui::EventArgs& e) {
        action();
        // Marks the command handled so that it does not travel on to other handlers.
        e.handled = true;
        return true;
      });
    }
    return w;
  };
  click(L"btn_web", [this] { OpenProductPage(); });
  click(L"btn_customer", [] { OpenContactPage(); });
  if (auto* w = click(L"btn_update", [this] { RequestUpdateCheck(); })) {
    w->SetVisible(ShowsUpdate(GetProductService().GetLatestVersion()));
  }
  if (auto* version = FindChildByName(L"version")) {
    auto* app = tw::ui::UiApp::Current();
    // Without a UiApp the label keeps its untranslated prefix.
    version->SetWindowText((app ? app->Tr(L"版本号：v") : std::wstring(L"版本号：v")) + kVersion);
  }
}

void SPartBottomOvs::OpenProductPage() {
  std::wstring url = GetProductService().GetProductPageUrl();
  // An empty address from the product service falls back to the site root followed by "zip".
  if (url.empty()) url = std::wstring(kProductSite) + L"zip";
  OpenWebPage(url);
}

void SPartBottomOvs::OpenContactPage(const std::function<bool(const std::wstring&)>& open) {
  const std::wstring url = std::wstring(kProductSite) + L"contact";
  // A successful open ends here. Otherwise the address is shown in a tip, but only when a user
  // prompt is available.
  if (open(url)) return;
  if (auto prompt = GetUserPrompt()) {
    prompt->ShowTip({TrText(L"提示"), {TrText(L"无法打开网页，请在浏览器中打开以下地址："), url}, TrText(L"确定"), L""});
  }
}

bool SPartBottomOvs::RequestUpdateCheck() {
  // Posted rather than run here, so the click returns at once; the result is always true.
  tw::PostMessage(main_.GetHwnd(), tw::WM_COMMAND, kCmdCheckForUpdates, 0);
  return true;
}

}  // namespace tw::shell
