/*
 * Fills the name-conflict dialog from the two file records once the base class has built it, and
 * turns a click on any of the eight named buttons into its end code. Order matters at init: the
 * base handles WM_INITDIALOG first, then the texts and button classes are set and the layout is
 * redone, and cancel polling starts last, so a job that is already cancelled ends the dialog only
 * after it is fully built.
 */
#include "app/archive/dialogs/ask/SDlgFileNameSampleHandle.h"

#include <utility>

#include "app/core/ui/WindowUtil.h"
#include "app/ui/windows/ElementReport.h"
#include "app/ui/windows/IDlgRecall.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::archive {

namespace {
// Pairs a button's element name with the NameConflictCode the dialog ends with; OnEvent searches
// kButtons in order for each command.
struct ButtonCode {
  const wchar_t* name;
  int code;
};
constexpr ButtonCode kButtons[] = {
    {L"btn_file_cancel", kConflictCancel},        {L"btn_close", kConflictClose},
    {L"btn_file_replace", kConflictReplace},      {L"btn_file_allreplace", kConflictReplaceAll},
    {L"btn_file_skip", kConflictSkip},            {L"btn_file_allskip", kConflictSkipAll},
    {L"btn_file_rename", kConflictRename},        {L"btn_file_allrename", kConflictRenameAll},
};
}  // namespace

SDlgFileNameSampleHandle::SDlgFileNameSampleHandle(ConflictFileInfo existing, ConflictFileInfo extracted)
    : SDlgJobAsk(L"LAYOUT:dlg_fileName_sample_handle"), existing_(std::move(existing)), extracted_(std::move(extracted)) {}

tw::LRESULT SDlgFileNameSampleHandle::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == tw::WM_INITDIALOG) {
    const tw::LRESULT r = SDlgJobAsk::ProcessWindowMessage(msg, wParam, lParam);
    OnInitDialog();
    return r;
  }
  return SDlgJobAsk::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgFileNameSampleHandle::OnInitDialog() {
  UpdateLayout();
  if (auto* path = FindChildByName(L"tv_sameNameFile")) {
    const tw::ui::FontSpec font = path->GetFont();
    const int scale = GetScale();
    const auto width = [&](const std::wstring& text) {
      return tw::ui::Canvas::MeasureText(text, font, scale, false).cx;
    };
    // The path is shortened to twice the label's pixel width, measured with the label's own font
    // and scale, and the tooltip keeps the full path.
    const int limit = 2 * path->GetWindowRect().Width();
    path->SetWindowText(FitPathText(existing_.path, limit, width));
    path->SetToolTipText(existing_.path);
  }
  // Row 1 shows the extracted file and row 2 the existing one, each with name, size and time.
  const std::pair<const wchar_t*, const std::wstring*> fields[] = {
      {L"head1_fileName", &extracted_.name}, {L"head1_fileSize", &extracted_.size},
      {L"head1_fileTime", &extracted_.time}, {L"head2_fileName", &existing_.name},
      {L"head2_fileSize", &existing_.size},  {L"head2_fileTime", &existing_.time},
  };
  for (const auto& [name, text] : fields) {
    if (auto* cell = FindChildByName(name)) cell->SetWindowText(*text);
  }
  for (const wchar_t* name : {L"btn_file_allreplace", L"btn_file_allskip", L"btn_file_allrename", L"btn_file_cancel"}) {
    const std::wstring button = name;
    // substr(9) drops the nine-character prefix "btn_file_", so btn_file_allreplace gets the class
    // os_cls_smpfiledlg_btn_allreplace.
    if (auto* w = FindChildByName(button)) w->SetAttribute(L"class", L"os_cls_smpfiledlg_btn_" + button.substr(9));
  }
  UpdateLayout();
  ReportElementsIfAsked(*this);
  ForceForeground(GetHwnd());
  StartCancelPoll();
}

void SDlgFileNameSampleHandle::OnEvent(tw::ui::EventArgs& evt) {
  if (evt.id == tw::ui::kEvtCmd) {
    for (const ButtonCode& button : kButtons) {
      // A command whose sender matches no listed button falls through to the base class.
      if (evt.senderName == button.name) {
        evt.handled = true;
        EndDialog(button.code);
        return;
      }
    }
  }
  SDlgJobAsk::OnEvent(evt);
}

}  // namespace tw::archive
