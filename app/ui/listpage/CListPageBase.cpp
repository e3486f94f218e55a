/*
 * Holds what every list page does over its part element. Elements are found by name under part_,
 * commands are bound through event subscriptions, and drops go to one shared drop target. The
 * output radio buttons, the folder picker and the open-folder command read and write the derived
 * page's OutputFolder and OutputType.
 */
#include "app/ui/listpage/CListPageBase.h"

#include "app/core/settings/GlobalSetting.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/parts/SCtrlPart.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/host/SHostWnd.h"

using namespace tw::core;

namespace tw::ui {

CListPageBase::CListPageBase(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const ListPageNames& names)
    : main_(main), part_(part), names_(names) {
  // Only an SCtrlPart part is given the layout; any other part is left as it is.
  if (auto* p = dynamic_cast<SCtrlPart*>(part_)) p->LoadSrc(names_.layout);
}

tw::ui::SWindow* CListPageBase::Find(const wchar_t* name) const {
  // With no part, every lookup answers null, so each helper below does nothing.
  return part_ ? part_->FindChildByName(name) : nullptr;
}

void CListPageBase::OnClick(const wchar_t* name, std::function<void()> action) {
  // A missing element gets no subscription. The handler answers true, marking the command as
  // handled.
  if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtCmd, [action = std::move(action)](tw::ui::EventArgs&) {
    action();
    return true;
  });
}

void CListPageBase::TakeDrops(std::function<void(const std::vector<std::wstring>*)> onDrop) {
  // One target is shared by all three elements, and the empty hint is handed to it as well.
  auto drop = std::make_shared<PageDropTarget>(std::move(onDrop), Find(kEmptyHint));
  for (const wchar_t* name : {names_.dropArea, names_.list, kEmptyHint})
    if (auto* w = Find(name)) w->SetDropTarget(drop);
}

void CListPageBase::PostFiles(std::unique_ptr<std::vector<std::wstring>> files) {
  PostOpenFiles(main_.GetHwnd(), std::move(files), Module());
}

void CListPageBase::ShowListState(bool empty) {
  if (auto* hint = Find(kEmptyHint)) hint->SetVisible(empty);
  if (auto* right = Find(names_.rightPanel)) right->EnableWindow(!empty);
}

void CListPageBase::ShowOutdir(bool withSubfolder) {
  ShowOutputBox(Find(L"winOutput"), Find(L"editOutdir"), OutputFolderText(OutputFolder(), withSubfolder),
                OutputType() == 1, withSubfolder);
}

void CListPageBase::ShowOutputType() {
  const int type = OutputType();
  if (auto* w = Find(names_.pathSource)) w->SetCheck(type == 0);
  if (auto* w = Find(names_.pathCustom)) w->SetCheck(type == 1);
  if (auto* w = Find(L"winOutput")) w->EnableWindow(type == 1);
}

void CListPageBase::BindOutputCommands() {
  OnClick(names_.openDir, [this] { OnOpenOutDir(); });
  OnClick(names_.selectFolder, [this] { OnBrowseOutDir(); });
  OnClick(names_.pathSource, [this] { OnOutputTypeChanged(0); });
  OnClick(names_.pathCustom, [this] { OnOutputTypeChanged(1); });
}

void CListPageBase::OnOutputTypeChanged(int type) {
  // The type is written straight into the page's settings, then the box is redrawn with the
  // current subfolder setting.
  OutputType() = type;
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
}

void CListPageBase::OnBrowseOutDir() {
  // A cancelled picker leaves both the folder and the box unchanged.
  if (!BrowseOutputFolder(main_.GetHwnd(), OutputFolder())) return;
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
}

void CListPageBase::OnOpenOutDir() {
  OpenOutputFolder(main_.GetHwnd(), OutputFolderText(OutputFolder(), GlobalSetting::Instance().doneCreatDir));
}

}  // namespace tw::ui
