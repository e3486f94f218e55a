/*
 * Builds the compress dialog's lists once the base has handled WM_INITDIALOG, then reacts to
 * control events by showing, hiding and enabling rows according to the chosen format, preset,
 * split and password switch. Format capabilities and byte sizes come from compress_choices, so the
 * dialog reads list item data and passes it on. The start handler checks the output folder, the
 * custom volume size and the password pair in that order, saves the folder choice, then hands a
 * FileCompressParam and the file list to the main window. initialised_, methodsCut_ and
 * keptMethod_ link the handlers' state.
 */
#include "app/archive/dialogs/SDlgFileCompress.h"

#include "app/archive/ArchiveParams.h"
#include "app/archive/dialogs/CompressChoices.h"
#include "app/archive/jobs/JobPaths.h"
#include "app/core/files/AppFolders.h"
#include "app/core/files/DesktopOpen.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/maker/UsageEvents.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/widgets/SWitchControl.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/ui/windows/ElementReport.h"
#include "app/ui/windows/SDlgToastOwn.h"
#include "platform/base/DebugOutput.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::archive {

namespace cc = compress_choices;

namespace {

// Gives -1 for a missing list or no selection; as a format, -1 takes no password and encrypts no
// names.
intptr_t DataOf(const tw::ui::SComboBoxEx* list) {
  if (!list || list->GetCurSel() < 0) return -1;
  return list->GetListBox()->GetItemData(list->GetCurSel());
}

}  // namespace

// Files live in a heap vector so OnStart can release it to the main window; folder_ starts from
// the loaded outputDir and is checked again in SetOutputFolder during Init.
SDlgFileCompress::SDlgFileCompress(std::vector<std::wstring> files, tw::HWND main)
    : SDlgBase(L"LAYOUT:dlg_file_compress"),
      main_(main),
      files_(std::make_unique<std::vector<std::wstring>>(std::move(files))) {
  // Keys become the method list's item data; key 0 is the standard entry that OnFormatChanged
  // keeps when levels are cut.
  methods_ = {{0, TrText(L"标准")}, {1, TrText(L"极速")}, {2, TrText(L"极限")}};
  // Keys 0..3 are the unitData values VolumeSize multiplies by 1, 1024, 1048576 and 1073741824.
  units_ = {{0, L"B"}, {1, L"KB"}, {2, L"MB"}, {3, L"GB"}};
  zipOut_.Load(0);
  folder_ = zipOut_.outputDir;
  SetUsageContext(L"function_module", L"fileCompressPage");
}

SDlgFileCompress::~SDlgFileCompress() { SetUsageContext(L"function_module", L""); }

// Paths within the limit are appended, so the reported count also includes the files given to the
// constructor.
void SDlgFileCompress::LoadFiles(std::vector<std::wstring> files) {
  RunLoadFiles(
      *this, files, kCompressDialogTarget,
      [this](const std::wstring& path) {
        if (!WithinPathLimit(path)) return false;
        files_->push_back(path);
        return true;
      },
      [this] { return static_cast<int>(files_->size()); }, main_);
}

// Init runs only after the base has processed WM_INITDIALOG, and the base's result is still
// returned.
tw::LRESULT SDlgFileCompress::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == tw::WM_INITDIALOG) {
    const tw::LRESULT r = SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
    Init();
    return r;
  }
  return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgFileCompress::Init() {
  SetTitle(TrText(L"压缩文件"));
  formatList_ = FindChildByName2<tw::ui::SComboBoxEx>(L"cbbx_compress_format");
  methodList_ = FindChildByName2<tw::ui::SComboBoxEx>(L"cbbx_compress_method");
  splitList_ = FindChildByName2<tw::ui::SComboBoxEx>(L"cbbx_compress_part");
  unitList_ = FindChildByName2<tw::ui::SComboBoxEx>(L"cbbx_compress_unit");
  passwordSwitch_ = FindChildByName2<tw::ui::SWitchControl>(L"switch_password");
  if (auto* tip = FindChildByName(L"txt_cus_opt_tip2")) tip->SetWindowText(L"Compression\nMethod");

  // Each list is filled only when found; a missing list later reads as -1 through DataOf.
  if (formatList_) {
    formatList_->DeleteAll();
    // Item data is the format number itself; zip is first for any source list, so it starts
    // selected.
    for (int f : cc::FormatsFor(*files_)) formatList_->AddString(cc::FormatLabel(f), f);
    formatList_->SetCurSel(0);
  }
  if (methodList_) {
    methodList_->DeleteAll();
    for (const auto& [data, label] : methods_) methodList_->AddString(label, data);
    methodList_->SetCurSel(0);
  }
  if (splitList_) {
    splitList_->DeleteAll();
    const auto labels = cc::SplitLabels();
    // Item data equals the index, matching VolumeSize: 0 no split, 1 custom, 2..9 presets.
    for (std::size_t i = 0; i < labels.size(); ++i) splitList_->AddString(labels[i], static_cast<intptr_t>(i));
    splitList_->SetCurSel(0);
  }
  if (unitList_) {
    unitList_->DeleteAll();
    for (const auto& [data, label] : units_) unitList_->AddString(label, data);
    unitList_->SetCurSel(1);  // KB
  }
  // The split list starts on no split, so this hides the custom value edit and the unit list.
  OnSplitChanged();
  SetOutputFolder(folder_);
  // Before this, OnEvent leaves combo selection changes to the base.
  initialised_ = true;
  UpdateLayout();
  ReportElementsIfAsked(*this);
}

// An empty path falls back to the desktop as well.
void SDlgFileCompress::SetOutputFolder(std::wstring path) {
  // A stored folder that is not absolute would land wherever the program
  // happens to run: the settings file is outside input, so it counts as none.
  if (path.empty() || path.front() != L'/') path = GetDesktopDir();
  folder_ = path;
  ShowOutputFolder();
}

void SDlgFileCompress::ShowOutputFolder() {
  // The box names where the archive goes: with "source folder" that is
  // beside the (first) file, not the custom folder kept for later.
  const bool besideSource = !customFolder_ && !files_->empty();
  // Source-folder output with files present shows the first file's folder; with no files it falls
  // back to folder_.
  shownFolder_ = archivejobs::OutputBase(besideSource ? GetFolderOfPath(files_->front(), false) : folder_);
  // The edit gets the same path as its tip.
  if (auto* edit = FindChildByName(L"edit_filecompress_dir")) {
    edit->SetWindowText(shownFolder_);
    edit->SetAttribute(L"tip", shownFolder_);
  }
}

// A missing control reads as empty text; Checked likewise reads it as unchecked.
std::wstring SDlgFileCompress::Text(const wchar_t* name) const {
  auto* w = FindChildByName(name);
  return w ? w->GetWindowText() : std::wstring();
}

bool SDlgFileCompress::Checked(const wchar_t* name) const {
  auto* w = FindChildByName(name);
  return w && w->IsChecked();
}

void SDlgFileCompress::Show(const wchar_t* name, bool visible) {
  if (auto* w = FindChildByName(name)) w->SetVisible(visible);
}

void SDlgFileCompress::Enable(const wchar_t* name, bool enabled) {
  if (auto* w = FindChildByName(name)) w->EnableWindow(enabled);
}

// -1 when the format list is missing or has no selection.
int SDlgFileCompress::CurrentFormat() const { return static_cast<int>(DataOf(formatList_)); }

// Dispatches by event kind, then by sender name; unmatched events go to the base, matched ones are
// marked handled and never reach it.
void SDlgFileCompress::OnEvent(tw::ui::EventArgs& evt) {
  const std::wstring& name = evt.senderName;
  bool handled = true;
  if (evt.id == tw::ui::kEvtCmd) {
    if (name == L"btn_close") {
      CloseDialog();
    } else if (name == L"btn_filecompress_sel") {
      PickFolder();
    } else if (name == L"btn_filecompress_open") {
      OpenShownFolder();
    } else if (name == L"btn_file_compress") {
      OnStart();
    } else if (name == L"btn_view_password1" || name == L"btn_view_password2") {
      TogglePasswordView();
    } else if (name == L"rd_path_original" || name == L"rd_path_auto") {
      OnOutputRadio(name);
    } else if (name == L"rd_param_fastspeed" || name == L"rd_param_minisize" || name == L"rd_param_custom") {
      OnPresetRadio(name);
    } else {
      handled = false;
    }
  } else if (evt.id == tw::ui::kEvtCBSelChange && initialised_) {
    if (name == L"cbbx_compress_format") {
      OnFormatChanged();
    } else if (name == L"cbbx_compress_method") {
      OnMethodChanged();
    } else if (name == L"cbbx_compress_part") {
      OnSplitChanged();
    } else {
      handled = false;
    }
  } else if (evt.id == tw::ui::kEvtRENotify) {
    if (name == L"value_partunit") {
      OnSplitValueChanged();
    } else if (name == L"add_password" || name == L"add_password_again") {
      // Focus or typing in either edit hides the mismatch line.
      Show(L"password_again_error", false);
    } else {
      handled = false;
    }
  } else if (evt.id == tw::ui::kEvtSwitchSelectChange && name == L"switch_password") {
    // The state carried by the switch event decides whether the password panel opens or closes.
    OnPasswordSwitch(static_cast<tw::ui::EventWBSelChanging&>(evt).state);
  } else {
    handled = false;
  }
  if (handled) {
    evt.handled = true;
    // Choices show and hide rows: tell the end-to-end tests where things went.
    if (GetHwnd()) ReportElementsIfAsked(*this);
  } else {
    SDlgBase::OnEvent(evt);
  }
}

// Custom (2) shows the options block and lets the format decide name encryption; the fixed presets
// hide it and allow name encryption only for smallest size (1).
void SDlgFileCompress::OnPresetRadio(const std::wstring& name) {
  if (name == L"rd_param_custom") {
    preset_ = 2;
    Show(L"compress_opt_auto", true);
    Enable(L"encrypt_file_name", cc::EncryptsNames(CurrentFormat()));
  } else {
    preset_ = name == L"rd_param_minisize" ? 1 : 0;
    Show(L"compress_opt_auto", false);
    Enable(L"encrypt_file_name", preset_ == 1);
  }
  UpdateLayout();
}

// rd_path_auto means a custom folder; the shown path depends on customFolder_, so it is
// recomputed.
void SDlgFileCompress::OnOutputRadio(const std::wstring& name) {
  customFolder_ = name == L"rd_path_auto";
  Enable(L"output_path_select", customFolder_);
  ShowOutputFolder();
}

void SDlgFileCompress::OnFormatChanged() {
  const int format = CurrentFormat();
  Enable(L"encrypt_file_name", cc::EncryptsNames(format));
  // The switch is toggled only while on, so for these formats it always ends off and the panel
  // hidden.
  if (!cc::TakesPassword(format)) {
    if (passwordSwitch_ && passwordSwitch_->GetState()) passwordSwitch_->Toggle();
    Show(L"file_password_handle", false);
  }
  if (!methodList_) return;
  // methodsCut_ makes cutting and restoring happen once per move between formats with and without
  // levels; for example 7z to tar leaves only standard, tar to zip re-adds keys 1 and 2 and
  // selects keptMethod_, whose index equals its data because standard stays first and the map adds
  // keys in order.
  if (!cc::HasLevels(format) && !methodsCut_) {
    // Only the standard entry stays.
    while (methodList_->GetCount() > 1) methodList_->GetListBox()->DeleteString(methodList_->GetCount() - 1);
    methodsCut_ = true;
    methodList_->SetCurSel(0);
  } else if (cc::HasLevels(format) && methodsCut_) {
    methodsCut_ = false;
    for (const auto& [data, label] : methods_) {
      if (data != 0) methodList_->AddString(label, data);
    }
    methodList_->SetCurSel(keptMethod_);
  }
  methodList_->Invalidate();
  UpdateLayout();
}

// Ignored while the list is cut, so the forced standard choice never overwrites keptMethod_.
void SDlgFileCompress::OnMethodChanged() {
  if (methodsCut_ || !cc::HasLevels(CurrentFormat())) return;
  const intptr_t data = DataOf(methodList_);
  if (data >= 0) keptMethod_ = static_cast<int>(data);
}

// Only item data 1 (custom) shows the value edit and unit list.
void SDlgFileCompress::OnSplitChanged() {
  const bool custom = DataOf(splitList_) == cc::kCustomSplit;
  Show(L"value_partunit", custom);
  Show(L"cbbx_compress_unit", custom);
  UpdateLayout();
}

// Rewrites the edit only when filtering changes the text, for example "12.5" to "12" or a lone "0"
// to empty, then puts the caret at the end.
void SDlgFileCompress::OnSplitValueChanged() {
  auto* edit = FindChildByName2<tw::ui::SEdit>(L"value_partunit");
  if (!edit) return;
  const std::wstring text = edit->GetWindowText();
  const std::wstring kept = cc::FilterSplitValue(text);
  if (kept == text) return;
  edit->SetWindowText(kept);  // raises the notification again; the kept text passes unchanged
  const int end = static_cast<int>(kept.size());
  edit->SetSel(end, end);
}

// Turning on goes through ShowPasswordPanel, which may refuse and switch it off again.
void SDlgFileCompress::OnPasswordSwitch(bool on) {
  if (on) {
    ShowPasswordPanel();
  } else {
    Show(L"file_password_handle", false);
  }
  UpdateLayout();
}

// Zip and 7z open the panel with the name box cleared; other formats get a toast, the switch reset
// and the panel hidden.
void SDlgFileCompress::ShowPasswordPanel() {
  if (cc::TakesPassword(CurrentFormat())) {
    Show(L"file_password_handle", true);
    if (auto* box = FindChildByName(L"encrypt_file_name")) box->SetCheck(false);
    return;
  }
  SDlgToastOwn::Instance().Show(TrText(L"仅支持加密7Z，ZIP格式的压缩包"));
  if (passwordSwitch_ && passwordSwitch_->GetState()) passwordSwitch_->Toggle();
  Show(L"file_password_handle", false);
}

// One flag drives both eye buttons and both edits, keeping them in step; the edits get password
// "0" while shown.
void SDlgFileCompress::TogglePasswordView() {
  passwordShown_ = !passwordShown_;
  for (const wchar_t* eye : {L"btn_view_password1", L"btn_view_password2"}) {
    if (auto* w = FindChildByName(eye)) w->SetAttribute(L"skin", passwordShown_ ? L"ic_eye" : L"ic_close_eye");
  }
  for (const wchar_t* edit : {L"add_password", L"add_password_again"}) {
    if (auto* w = FindChildByName(edit)) w->SetAttribute(L"password", passwordShown_ ? L"0" : L"1");
  }
}

// folder_ is created before the picker is pointed at it; only a chosen, non-empty result replaces
// it, through SetOutputFolder's absolute-path check.
void SDlgFileCompress::PickFolder() {
  CreateFolderPath(folder_);
  CDlgFileSel picker;
  picker.SetFolderMode(true);
  picker.SetMultiple(false);
  picker.SetFolder(folder_);
  if (picker.Show(GetHwnd()) == CDlgFileSel::kChosen && !picker.Results().empty()) {
    SetOutputFolder(picker.Results().front());
  }
}

// The shown folder may not exist yet, so it is created before opening.
void SDlgFileCompress::OpenShownFolder() {
  CreateFolderPath(shownFolder_);
  OpenFolderInExplorer(GetHwnd(), shownFolder_);
}

// End code 8 is neither kStarted nor kNotWritable; the main window is restored by a posted
// message.
void SDlgFileCompress::CloseDialog() {
  EndDialog(8);
  if (main_) tw::PostMessage(main_, UM_RESTORE_MAIN_WINDOW, 0, 0);
}

// For example item data 3 gives 1048576, and custom "64" with unit 1 gives 65536; only preset
// choices (2 and up) are logged.
std::int64_t SDlgFileCompress::GetVolumeSize() const {
  const int split = static_cast<int>(DataOf(splitList_));
  const std::int64_t size = cc::VolumeSize(split, Text(L"value_partunit"), static_cast<int>(DataOf(unitList_)));
  if (split >= 2) tw::OutputDebugText(L"  分卷大小 " + std::to_wstring(size) + L"\n");
  return size;
}

void SDlgFileCompress::OnStart() {
  // 1. The folder the archives go to must take new files.
  const bool useChosen = customFolder_ && !folder_.empty();
  const std::wstring first = files_->empty() ? std::wstring() : GetFolderOfPath(files_->front(), false);
  // On failure the dialog ends with kNotWritable, the main window is restored synchronously and
  // the tip shown; nothing is saved or sent.
  if (!IsFolderWritable(useChosen, folder_, first)) {
    EndDialog(kNotWritable);
    if (main_) tw::SendMessage(main_, UM_RESTORE_MAIN_WINDOW, 0, 0);
    if (auto prompt = GetUserPrompt()) {
      prompt->ShowTip({TrText(L"提示"), {TrText(L"输出目录访问权限不足，请尝试以管理员身份运行程序进行操作!")},
                       TrText(L"我知道了"), L""});
    }
    return;
  }
  // 2. Custom volumes of at least 64 KB.
  if (preset_ == 2 && !cc::VolumeSizeAccepted(GetVolumeSize())) {
    SDlgToastOwn::Instance().Show(TrText(L"分卷大小不能小于64KB"));
    return;
  }
  // 3. The folder choice is remembered even when the password check below keeps the dialog open.
  zipOut_.outputDirType = customFolder_ ? 1 : 0;
  zipOut_.outputDir = folder_;
  zipOut_.Save();

  auto record = std::make_unique<FileCompressParam>();
  // Both empty or a mismatch returns with the dialog open; the folder choice is already saved.
  if (passwordSwitch_ && passwordSwitch_->GetState()) {
    const std::wstring password = Text(L"add_password");
    const std::wstring again = Text(L"add_password_again");
    if (password.empty() && again.empty()) {
      SDlgToastOwn::Instance().Show(TrText(L"请输入密码"));
      return;
    }
    if (password != again) {
      Show(L"password_again_error", true);
      UpdateLayout();
      return;
    }
    record->passwordSet = true;
    record->password = password;
    auto* names = FindChildByName(L"encrypt_file_name");
    // Counts as off if the box is disabled, even when left checked under a format that disables
    // it.
    record->encryptNames = names && !names->IsDisabled() && names->IsChecked();
  }
  record->customFolder = customFolder_;
  // Source-folder output sends an empty folder.
  record->folder = customFolder_ ? folder_ : std::wstring();
  record->deleteSources = Checked(L"check_done_deletefile");
  record->archivePerItem = Checked(L"check_done_singlefile");
  record->shutdownWhenDone = Checked(L"check_done_shutdown");
  record->preset = preset_;
  // Format, method and volume size are filled only for the custom preset; the fixed presets leave
  // the record's defaults.
  if (preset_ == 2) {
    record->format = CurrentFormat();
    record->method = static_cast<int>(DataOf(methodList_));
    record->volumeSize = GetVolumeSize();
  }
  // The main window owns record and list once the send returns.
  if (main_ && tw::IsWindow(main_)) {
    tw::SendMessage(main_, UM_START_COMPRESS, reinterpret_cast<tw::WPARAM>(record.release()),
                    reinterpret_cast<tw::LPARAM>(files_.release()));
    // A fresh empty vector keeps Files() from reading through the released pointer.
    files_ = std::make_unique<std::vector<std::wstring>>();
  }
  EndDialog(kStarted);
}

}  // namespace tw::archive
