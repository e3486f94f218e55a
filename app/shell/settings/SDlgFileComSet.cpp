/*
 * Builds the settings dialog's grid of type boxes from the association state in the user registry,
 * and keeps tickedCount_ in step with the boxes and the select-all box. On save it writes the
 * options to GlobalSetting, then decides whether filebind must run. When it must, a worker thread
 * runs the tool and posts kAssociationsDone back. ProcessWindowMessage then joins the worker and
 * passes the status to Finish, which reports the result and ends the dialog. IsBusy is true while
 * the worker is joinable, so close and save requests are ignored until the result arrives.
 */
#include "app/shell/settings/SDlgFileComSet.h"

#include <cwctype>

#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/shell/settings/FileAssociations.h"
#include "app/ui/windows/ElementReport.h"
#include "app/ui/windows/SDlgToastOwn.h"
#include "platform/base/DebugOutput.h"
#include "platform/registry/Registry.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::shell {

namespace {

// Type boxes get consecutive ids from here in AssociationExtensions order; OnEvent knows a type
// box by an id in [kFirstTypeId, kFirstTypeId + count).
constexpr int kFirstTypeId = 10;

// Upper-cases each character on its own in the current C locale, e.g. "squashfs" becomes
// "SQUASHFS" for a box caption.
std::wstring Upper(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

}  // namespace

SDlgFileComSet::SDlgFileComSet(tw::HWND notify) : SDlgBase(L"LAYOUT:dlg_file_com_set"), notify_(notify) {}

// Joins a worker still running filebind, since destroying a joinable std::thread calls
// std::terminate; this may block until the tool's time limit.
SDlgFileComSet::~SDlgFileComSet() {
  if (worker_.joinable()) worker_.join();
}

tw::LRESULT SDlgFileComSet::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  // The base handles WM_INITDIALOG first so the layout's children exist before Init looks them up
  // and adds the type rows.
  if (msg == tw::WM_INITDIALOG) {
    const tw::LRESULT r = SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
    Init();
    return r;
  }
  // Joining here makes IsBusy false again. A nonzero lParam means filebind did not start or was
  // stopped and becomes nullopt; otherwise wParam is the exit status.
  if (msg == kAssociationsDone) {
    if (worker_.joinable()) worker_.join();
    Finish(lParam ? std::nullopt : std::optional<int>(static_cast<int>(wParam)));
    return 0;
  }
  // Refusing to close while busy keeps the window alive for the worker's message.
  if (msg == tw::WM_CLOSE && IsBusy()) return 0;  // ends once filebind has ended
  return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgFileComSet::Init() {
  auto registry = OpenUserRegistry();
  const CAssociationState state(*registry);
  tw::ui::SWindow* area = FindChildByName(L"wnd_types");
  tw::ui::SWindow* row = nullptr;
  int id = kFirstTypeId;
  tickedCount_ = 0;
  for (const std::wstring& extension : AssociationExtensions()) {
    if (!area) break;
    // Six even columns leave room for the longest name ("SQUASHFS").
    if ((id - kFirstTypeId) % 6 == 0) row = area->CreateChildren(L"<window size=\"-2,-1\" layout=\"hbox\"/>");
    if (!row) break;
    // The name drops the leading dot, e.g. ".001" gives "chk_type001".
    const std::wstring name = L"chk_type" + extension.substr(1);
    tw::ui::SWindow* box = row->CreateChildren(L"<check size=\"0,-1\" weight=\"1\" colorText=\"@color/text_black\" name=\"" + name +
                                               L"\" id=\"" + std::to_wstring(id++) + L"\"/>");
    // id was already advanced, so a box that fails still uses up its id and later ids keep
    // matching extension order.
    if (!box) continue;
    box->SetWindowText(Upper(extension.substr(1)));
    const bool on = state.IsAssociated(extension);
    box->SetCheck(on);
    tickedCount_ += on ? 1 : 0;
    typeBoxes_[extension] = box;
  }
  // The last row keeps the columns of the others.
  for (int i = id - kFirstTypeId; row && i % 6 != 0; ++i) row->CreateChildren(L"<window size=\"0,-1\" weight=\"1\"/>");
  const int all = static_cast<int>(AssociationExtensions().size());
  if (auto* box = FindChildByName(L"file_association_allselect")) box->SetCheck(tickedCount_ == all);
  const GlobalSetting& settings = GlobalSetting::Instance();
  if (auto* box = FindChildByName(L"check_done_openfile")) box->SetCheck(settings.doneOpenFile);
  if (auto* box = FindChildByName(L"check_done_creatNewDir")) box->SetCheck(settings.doneCreatDir);
  if (auto* box = FindChildByName(L"check_video_openHW")) box->SetCheck(settings.videoHw);
  // A nonzero doubleclickfile selects the preview radio and zero the direct-extract one; Save
  // writes back 1 or 0.
  if (auto* radio = FindChildByName(settings.doubleclickfile != 0 ? L"rd_preview_file" : L"rd_direct_uncompress")) {
    radio->SetCheck(true);
  }
  // The window's height was measured before the type rows were made.
  Resize(GetLayoutSize(GetScale()));
  ReportElementsIfAsked(*this);
}

std::map<std::wstring, bool> SDlgFileComSet::Ticked() const {
  std::map<std::wstring, bool> ticked;
  for (const auto& [extension, box] : typeBoxes_) ticked[extension] = box->IsChecked();
  return ticked;
}

void SDlgFileComSet::OnEvent(tw::ui::EventArgs& evt) {
  if (evt.id != tw::ui::kEvtCmd) {
    SDlgBase::OnEvent(evt);
    return;
  }
  const int all = static_cast<int>(AssociationExtensions().size());
  if (evt.senderName == L"btn_close") {
    evt.handled = true;
    if (!IsBusy()) EndDialog(8);
  } else if (evt.senderName == L"btn_set_ok") {
    evt.handled = true;
    if (!IsBusy()) Save();
  } else if (evt.senderName == L"file_association_allselect" && evt.sender) {
    evt.handled = true;
    const bool on = evt.sender->IsChecked();
    for (auto& [extension, box] : typeBoxes_) box->SetCheck(on);
    tickedCount_ = on ? all : 0;
  } else if (evt.senderId >= kFirstTypeId && evt.senderId < kFirstTypeId + all && evt.sender) {
    evt.handled = true;
    tickedCount_ += evt.sender->IsChecked() ? 1 : -1;
    if (auto* box = FindChildByName(L"file_association_allselect")) box->SetCheck(tickedCount_ == all);
  } else {
    SDlgBase::OnEvent(evt);
  }
}

void SDlgFileComSet::SetBusy(bool busy) {
  if (auto* indicator = FindChildByName(L"gif_loading")) indicator->SetVisible(busy);
  for (const wchar_t* name : {L"btn_set_ok", L"wnd_types", L"file_association_allselect", L"check_done_openfile",
                              L"check_done_creatNewDir", L"check_video_openHW", L"rd_direct_uncompress",
                              L"rd_preview_file"}) {
    if (auto* w = FindChildByName(name)) w->EnableWindow(!busy);
  }
}

void SDlgFileComSet::Save() {
  auto checked = [&](const wchar_t* name) {
    auto* w = FindChildByName(name);
    return w && w->IsChecked();
  };
  const bool subfolder = checked(L"check_done_creatNewDir");
  // The main window is told of the subfolder choice with 1 or 0 in wParam.
  if (notify_) tw::PostMessage(notify_, UM_OUTPUT_SUBFOLDER_CHANGED, subfolder ? 1 : 0, 0);
  GlobalSetting& settings = GlobalSetting::Instance();
  settings.doneOpenFile = checked(L"check_done_openfile");
  settings.doneCreatDir = subfolder;
  settings.videoHw = checked(L"check_video_openHW");
  // With neither radio checked, doubleclickfile keeps its previous value.
  if (checked(L"rd_direct_uncompress")) {
    settings.doubleclickfile = 0;
  } else if (checked(L"rd_preview_file")) {
    settings.doubleclickfile = 1;
  }
  settings.haveFileRelation = tickedCount_ != 0;
  settings.Save();

  auto registry = OpenUserRegistry();
  const CAssociationState state(*registry);
  const bool all = checked(L"file_association_allselect");
  lastCommand_.clear();
  // With select-all, filebind runs only if some type is not yet associated; otherwise it runs if
  // any type is ticked or anything of ours is still registered. With nothing ticked and
  // NothingRegistered true, the tool is skipped.
  if (all ? !state.AllAssociated() : (tickedCount_ != 0 || !state.NothingRegistered())) {
    lastCommand_ = AssociationCommand(Ticked(), all);
  }
  // Nothing to change: the dialog takes the success path and ends at once.
  if (lastCommand_.empty()) {
    Finish(0);
    return;
  }
  // The worker captures only the window handle and a copy of the command, so it touches no dialog
  // member.
  SetBusy(true);
  const tw::HWND self = GetHwnd();
  worker_ = std::thread([self, command = lastCommand_] {
    const auto status = RunAssociationTool(command);
    // A missing status is sent as wParam 0 with lParam 1, which ProcessWindowMessage turns back
    // into nullopt.
    tw::PostMessage(self, kAssociationsDone, static_cast<tw::WPARAM>(status.value_or(0)), status ? 0 : 1);
  });
}

void SDlgFileComSet::Finish(std::optional<int> status) {
  SetBusy(false);
  // Only exit status 0 counts as success; a nonzero status or nullopt is logged and shown as a
  // failure tip.
  if (status && *status == 0) {
    SDlgToastOwn::Instance().Show(TrText(L"配置成功"));
  } else {
    tw::OutputDebugText(status ? L"filebind: ended with status " + std::to_wstring(*status) + L"\n"
                               : std::wstring(L"filebind: did not run to its end\n"));
    if (auto prompt = GetUserPrompt()) {
      prompt->ShowTip({TrText(L"提示"), {TrText(L"文件关联设置失败")}, TrText(L"确认"), L""});
    }
  }
  EndDialog(8);
}

}  // namespace tw::shell
