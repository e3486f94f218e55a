/*
 * Drives the extract dialog and the preview window. The constructor loads the remembered output
 * settings, Open builds and shows the window, and Init picks a view (1 for several archives, 2 for
 * one, 4 for preview) that ShowView sizes and lays out. The first archive is listed through
 * listing_, whose worker callbacks post UM_ARCHIVE_LISTED or UM_ASK_ARCHIVE_PASSWORD tagged with a
 * generation; ProcessWindowMessage routes these to handlers that ignore any generation other than
 * generation_. closing_ and released_ only ever go from false to true, so closing happens once,
 * and OnStart hands the job record to the main window before releasing.
 */
#include "app/archive/dialogs/SDlgFileDeCompress.h"

#include <algorithm>

#include "app/archive/ArchiveFormatDetect.h"
#include "app/archive/ArchiveParams.h"
#include "app/archive/ArchiveStrings.h"
#include "app/archive/dialogs/BrowseFolder.h"
#include "app/archive/dialogs/CZipAdpter.h"
#include "app/archive/dialogs/ExtractSelection.h"
#include "app/archive/dialogs/ask/SDlgFileInputPassword.h"
#include "app/archive/jobs/JobPaths.h"
#include "app/core/files/AppFolders.h"
#include "app/core/files/DesktopOpen.h"
#include "app/core/files/FolderOps.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/maker/UsageEvents.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/ui/windows/ElementReport.h"
#include "app/ui/windows/SDlgToastOwn.h"
#include "platform/base/DebugOutput.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::archive {

namespace {

// Unscaled sizes that ShowView multiplies by GetScale()/100, with one height per view: 1 for
// several archives, 2 for one archive with its list closed, 3 with the list open, and 4 for
// preview.
constexpr int kWidth = 518;
constexpr int kHeightSeveral = 243;
constexpr int kHeightOne = 278;
constexpr int kHeightOpen = 525;
constexpr int kHeightPreview = 344;

// A function-local static, so one asker set by SetPasswordAsker serves every dialog; while it is
// empty, OnAskPassword falls back to the password dialog.
SDlgFileDeCompress::PasswordAsker& Asker() {
  static SDlgFileDeCompress::PasswordAsker asker;
  return asker;
}

}  // namespace

SDlgFileDeCompress::SDlgFileDeCompress(std::vector<std::wstring> archives, tw::HWND main, int mode,
                                       bool closeAfterStart, bool launchedFromShell)
    : SDlgBaseWnd(L"LAYOUT:dlg_file_decompress"),
      archives_(std::move(archives)),
      main_(main),
      mode_(mode),
      closeAfterStart_(closeAfterStart),
      launchedFromShell_(launchedFromShell) {
  // The settings must be loaded before folder_ is copied from them; Init then shows this
  // remembered folder.
  zipOut_.Load(1);
  folder_ = zipOut_.outputDir;
  SetUsageContext(L"function_module", L"fileUnCompressPage");
}

// The order matters: closing_ turns late posts into no-ops, and Stop ends the worker before the
// adapter, whose rows point into listing_'s tree, is dropped.
SDlgFileDeCompress::~SDlgFileDeCompress() {
  closing_ = true;
  listing_.Stop();
  if (auto* list = List()) list->SetAdapter(nullptr);
  adapter_.reset();
  if (GetHwnd()) DestroyWindow();
  SetUsageContext(L"function_module", L"");
}

void SDlgFileDeCompress::SetPasswordAsker(PasswordAsker asker) { Asker() = std::move(asker); }

// WM_INITDIALOG is sent by hand so the window sees it before Init looks up children; the layout is
// reported after ShowWindow, so the rectangles are those on screen.
bool SDlgFileDeCompress::Open() {
  if (!CreateFromLayout()) return false;
  if (!Create(nullptr)) return false;
  SendMessage(tw::WM_INITDIALOG, 0, 0);
  Init();
  ShowWindow(tw::SW_SHOWNORMAL);
  ReportLayout();
  return true;
}

void SDlgFileDeCompress::ReportLayout() {
  if (!ElementReportWanted() || !GetRoot()) return;
  // Lays out first so that the reported rectangles are current.
  UpdateLayout();
  ReportElements(*GetRoot());
  tw::ui::SMCListViewEx* list = List();
  if (!list || !adapter_) return;
  // Rows are not elements of their own: each visible one by its entry's name.
  for (int row = list->GetFirstVisibleRow(); row >= 0 && row <= list->GetLastVisibleRow(); ++row) {
    ArchiveEntry* e = adapter_->EntryAt(row);
    // A go-up entry is reported as "row:.." and any other row as "row:" followed by its name.
    if (e) ReportElement(L"row:" + (e->goUp ? std::wstring(L"..") : e->name), list->GetItemRect(row));
  }
}

// Cancel does not wait for the worker; the destructor's Stop does the join.
void SDlgFileDeCompress::Close() {
  closing_ = true;
  listing_.Cancel();
  if (GetHwnd()) DestroyWindow();
}

// The two modes use differently named lists; the list is looked up on each call, so this is null
// until the layout has it.
tw::ui::SMCListViewEx* SDlgFileDeCompress::List() const {
  return FindChildByName2<tw::ui::SMCListViewEx>(mode_ == kModePreview ? L"lvPreviewFileDeCompressList"
                                                                          : L"lvFileDeCompressList");
}

bool SDlgFileDeCompress::IsChecked(const wchar_t* name) const {
  auto* w = FindChildByName(name);
  return w && w->IsChecked();
}

tw::LRESULT SDlgFileDeCompress::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  // The worker's posts carry the generation in lParam and, for a listing, success as a nonzero
  // wParam.
  if (msg == UM_ARCHIVE_LISTED) {
    OnArchiveListed(static_cast<std::uint64_t>(lParam), wParam != 0);
    return 0;
  }
  if (msg == UM_ASK_ARCHIVE_PASSWORD) {
    OnAskPassword(static_cast<std::uint64_t>(lParam));
    return 0;
  }
  // The system close is routed through CloseByUser, like the close button.
  if (msg == tw::WM_CLOSE) {
    CloseByUser();
    return 0;
  }
  return SDlgBaseWnd::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgFileDeCompress::Init() {
  // Only remembered types 0 and 1 set the radios; any other type leaves customFolder_ false and
  // the radios untouched.
  if (zipOut_.outputDirType == 0 || zipOut_.outputDirType == 1) SetCustomFolder(zipOut_.outputDirType == 1);
  SetOutputFolder(folder_);
  if (mode_ == kModePreview) {
    ShowView(4);
    if (auto* logo = FindChildByName(L"imgLogo")) logo->SetVisible(true);
    SetTitle(TrText(L"朔岚ZIP解压缩 | 预览压缩包"));
    if (auto* title = FindChildByName(L"title_name")) title->SetWindowText(TrText(L"朔岚ZIP解压缩 | 预览压缩包"));
  } else {
    // Several archives get the compact view 1, which has no preview; a single archive gets view 2
    // with its collapsible file list.
    ShowView(archives_.size() >= 2 ? 1 : 2);
    SetTitle(TrText(L"解压文件"));
    if (auto* title = FindChildByName(L"title_name")) title->SetWindowText(TrText(L"解压文件"));
    // The logo shows only when the dialog stays open after the start.
    if (auto* logo = FindChildByName(L"imgLogo")) logo->SetVisible(!closeAfterStart_);
  }
}

void SDlgFileDeCompress::ShowView(int view) {
  view_ = view;
  const int scale = GetScale();
  // scaled applies the percentage from GetScale: at 150, a width of 518 becomes 518*150/100 = 777.
  auto scaled = [&](int v) { return v * scale / 100; };
  auto show = [&](const wchar_t* name, bool shown) {
    if (auto* w = FindChildByName(name)) w->SetVisible(shown);
  };
  show(L"winDecompress", view != 4);
  show(L"winPreviewFileList", view == 4);
  show(L"wd_preview_file", view == 2 || view == 3);
  show(L"wnd_fileDecompress_list", view == 3);
  const int height = view == 1 ? kHeightSeveral : view == 2 ? kHeightOne : view == 3 ? kHeightOpen : kHeightPreview;
  // Read before any move, so the in-place branch keeps the current left, top and width.
  const tw::ui::Rect r = GetWindowRect();
  // Views 1 and 4, and a window not yet shown, get the full scaled size and are centred.
  if (view == 1 || view == 4 || !IsVisible()) {
    Resize({scaled(kWidth), scaled(height)});
    // Over the main window when the user has it open, else mid-screen.
    const bool overMain = tw::IsWindowVisible(main_) && !tw::IsIconic(main_);
    CenterWindow(overMain ? main_ : nullptr);
  } else {
    // The file list opens and closes below, in place.
    MoveWindow(r.left, r.top, r.Width(), scaled(height));
    // Growing in place can push the bottom edge off the screen.
    KeepOnScreen();
  }
  UpdateLayout();
}

void SDlgFileDeCompress::TogglePreview() {
  // Ignored while a listing runs, so the list cannot collapse under the loading view.
  if (listing_active_) return;
  previewOpen_ = !previewOpen_;
  if (auto* text = FindChildByName(L"tv_file_preview")) {
    text->SetWindowText(TrText(previewOpen_ ? L"收起文件" : L"预览文件"));
  }
  if (auto* icon = FindChildByName(L"icon_file_preview")) {
    icon->SetAttribute(L"skin", previewOpen_ ? L"ic_file_preview_close" : L"ic_file_preview_open");
  }
  ShowView(previewOpen_ ? 3 : 2);
  // A failed or empty listing is tried again at the next opening.
  if (previewOpen_ && !adapter_) StartListing();
}

void SDlgFileDeCompress::ShowLoading(bool shown) {
  for (const wchar_t* name : {L"winFileViewLoaddingEx", L"gif_loading_ex"}) {
    if (auto* w = FindChildByName(name)) w->SetVisible(shown);
  }
  // The "Ex" loading controls show in both modes and the plain ones only in dialog mode; hiding
  // clears both sets.
  const bool normal = shown && mode_ != kModePreview;
  for (const wchar_t* name : {L"winFileViewLoadding", L"gif_loading"}) {
    if (auto* w = FindChildByName(name)) w->SetVisible(normal);
  }
}

void SDlgFileDeCompress::StartListing() {
  // Any earlier listing is ended and joined first, so at most one worker runs.
  listing_.Stop();
  if (archives_.empty() || closing_) return;
  std::wstring path = archives_.front();
  const BitInFormat* format = ExtractionFormat(path);
  ShowLoading(true);
  listing_active_ = true;
  // With no known format, a failure is posted for a fresh generation, so the failure takes the
  // same path through OnArchiveListed as a failed listing.
  if (!format) {
    tw::PostMessage(GetHwnd(), UM_ARCHIVE_LISTED, 0, static_cast<tw::LPARAM>(++generation_));
    return;
  }
  listFormat_ = format;
  const tw::HWND self = GetHwnd();
  // The worker holds only the window handle: a post to a window that is gone fails.
  ArchiveListing::Callbacks callbacks{
      [self](std::uint64_t generation) {
        tw::PostMessage(self, UM_ASK_ARCHIVE_PASSWORD, 0, static_cast<tw::LPARAM>(generation));
      },
      [self](std::uint64_t generation, const std::wstring& error) {
        if (!error.empty()) tw::OutputDebugText(L"extract dialog: listing failed: " + error + L"\n");
        tw::PostMessage(self, UM_ARCHIVE_LISTED, error.empty() ? 1 : 0, static_cast<tw::LPARAM>(generation));
      }};
  // The posts carrying this generation are handled on this thread only after this call returns, so
  // the handlers compare against the new value.
  generation_ = listing_.Start(path, *format, listPassword_, std::move(callbacks));
}

void SDlgFileDeCompress::OnAskPassword(std::uint64_t generation) {
  // A stale request or one made while closing still gets an empty answer, so the worker waiting on
  // it is released.
  if (generation != generation_ || closing_) {
    listing_.AnswerPassword(generation, L"");
    return;
  }
  std::wstring password;
  if (Asker()) {
    password = Asker()(archives_.front());
  } else {
    SDlgFileInputPassword dlg(archives_.front(), listFormat_);
    // Any end other than OK leaves the password empty, which the listing takes as cancelled.
    if (dlg.DoModal(GetHwnd()) == kDlgEndOk) password = dlg.Password();
  }
  listing_.AnswerPassword(generation, std::move(password));
}

void SDlgFileDeCompress::OnArchiveListed(std::uint64_t generation, bool listed) {
  if (generation != generation_ || closing_) return;
  // The worker has ended (or is ending): the tree may be read once it is joined.
  listing_.Stop();
  listing_active_ = false;
  ShowLoading(false);
  if (listed) {
    // The password the listing succeeded with is kept for the extract record and for later
    // listings.
    listPassword_ = listing_.Password();
    // A null folder asks for the top-level rows.
    std::vector<ArchiveEntry*> rows = FolderRows(listing_.Tree(), nullptr);
    // An empty archive only shows a toast; the dialog stays open.
    if (rows.empty()) {
      SDlgToastOwn::Instance().Show(TrText(L"压缩包中没有文件"));
      return;
    }
    ShowEntries(std::move(rows));
    ReportLayout();
    return;
  }
  // A file the system would not open says why; anything else failed to load.
  const std::wstring& openError = listing_.OpenError();
  // Dialog mode keeps the dialog and leaves the loading area shown; preview mode has nothing else
  // to show, so it shows a tip and releases.
  if (mode_ != kModePreview) {
    if (auto* w = FindChildByName(L"winFileViewLoadding")) w->SetVisible(true);
    SDlgToastOwn::Instance().Show(openError.empty() ? TrText(L"文件加载失败") : openError);
    return;
  }
  std::vector<std::wstring> lines{TrText(L"文件加载失败")};
  if (!openError.empty()) lines.push_back(openError);
  if (auto prompt = GetUserPrompt()) prompt->ShowTip({TrText(L"提示"), lines, TrText(L"确定"), L""});
  Release();
}

void SDlgFileDeCompress::ShowEntries(std::vector<ArchiveEntry*> rows) {
  tw::ui::SMCListViewEx* list = List();
  if (!list) return;
  // The first listing creates the adapter; each later folder reuses it with new rows.
  if (adapter_) {
    // Another folder: nothing in it is chosen, not even by the press that
    // opened it.
    list->EndPointerGesture();
    adapter_->SetEntries(rows);
    adapter_->NotifyChanged();
    // The new folder starts at the top with no row selected.
    list->SetScrollPos(true, 0);
    list->SetSel(-1);
    return;
  }
  adapter_ = std::make_shared<CZipAdpter>(rows);
  list->SetAdapter(adapter_);
}

void SDlgFileDeCompress::OpenRow(int row) {
  if (!adapter_ || listing_active_) return;
  ArchiveEntry* folder = nullptr;
  // OpenedFolder decides which folder the row leads to; files and rejected rows change nothing.
  if (!OpenedFolder(adapter_->EntryAt(row), folder)) return;
  ShowEntries(FolderRows(listing_.Tree(), folder));
  ReportLayout();
}

void SDlgFileDeCompress::SetCustomFolder(bool custom) {
  customFolder_ = custom;
  if (auto* w = FindChildByName(L"rd_path_original")) w->SetCheck(!custom);
  if (auto* w = FindChildByName(L"rd_path_auto")) w->SetCheck(custom);
  if (auto* w = FindChildByName(L"output_path_select")) w->EnableWindow(custom);
  ShowOutputFolder();
}

void SDlgFileDeCompress::SetOutputFolder(const std::wstring& folder) {
  // An empty folder falls back to the desktop.
  folder_ = folder.empty() ? GetDesktopDir() : folder;
  ShowOutputFolder();
}

std::wstring SDlgFileDeCompress::OutputParent() const {
  // The chosen folder is used when it is custom or when there is no archive to sit beside.
  return customFolder_ || archives_.empty() ? folder_ : archivejobs::FolderOf(archives_.front());
}

void SDlgFileDeCompress::ShowOutputFolder() {
  // The box names where the files go: with "source folder" that is beside
  // the (first) archive, not the custom folder kept for later.
  shownFolder_ = archivejobs::OutputBase(OutputParent());
  if (auto* edit = FindChildByName(L"edit_fileDecompress_dir")) {
    edit->SetWindowText(shownFolder_);
    edit->SetToolTipText(shownFolder_);
  }
}

void SDlgFileDeCompress::PickFolder() {
  CDlgFileSel picker;
  picker.SetFolderMode(true);
  picker.SetMultiple(false);
  picker.SetFolder(folder_);
  // A cancel or an empty result keeps the current folder.
  if (picker.Show(GetHwnd()) != CDlgFileSel::kChosen || picker.Results().empty()) return;
  // The picker is modal, and the window may have been destroyed while it was up.
  if (!IsWindow(GetHwnd())) return;
  SetOutputFolder(TrimFolderPath(picker.Results().front()));
}

void SDlgFileDeCompress::OpenShownFolder() {
  // The shown folder may not exist yet ("TollwickZip" is made by the job).
  const std::wstring folder = archivejobs::IsFolder(shownFolder_) ? shownFolder_ : OutputParent();
  // A failure is only logged; the dialog gives no feedback.
  if (!OpenFolderInExplorer(GetHwnd(), folder)) tw::OutputDebugText(L"extract dialog: the folder could not be opened\n");
}

std::vector<std::uint32_t> SDlgFileDeCompress::SelectedItems() {
  if (!adapter_) return {};
  // Indices are gathered against the tree's item count, with folders expanded to everything below
  // them.
  std::vector<std::uint32_t> items = CollectExtractIndices(adapter_->SelectedEntries(), listing_.Tree().itemsCount);
  // Everything chosen is the same as nothing chosen.
  if (items.size() >= listing_.Tree().itemsCount) return {};
  return items;
}

void SDlgFileDeCompress::OnStart() {
  if (archives_.empty() || released_) return;
  // A custom folder that is empty falls back to the archive's folder instead of the desktop.
  const std::wstring target = customFolder_ && !folder_.empty() ? folder_ : archivejobs::FolderOf(archives_.front());
  // Checked before any setting is saved or the record is built, so a failure leaves everything as
  // it was.
  if (!TestFolderWritable(target)) {
    // The dialog stays, so another folder can be chosen as the tip says.
    if (auto prompt = GetUserPrompt()) {
      prompt->ShowTip({TrText(L"提示"), {TrText(L"输出目录访问权限不足，请尝试以管理员身份运行程序进行操作!")},
                       TrText(L"我知道了"), L""});
    }
    return;
  }
  auto record = std::make_unique<FileUnCompressParam>();
  record->password = listPassword_;
  record->mode = 0;
  // Preview mode always marks the job as launched from the shell and neither saves nor reads the
  // dialog's options.
  if (mode_ == kModePreview) {
    record->launchedFromShell = true;
  } else {
    // Only dialog mode remembers the output choice for the next time.
    zipOut_.outputDirType = customFolder_ ? 1 : 0;
    zipOut_.outputDir = folder_;
    zipOut_.Save();
    record->deleteArchives = IsChecked(L"check_done_deletefile");
    record->folderPerArchive = IsChecked(L"check_done_singlefile");
    record->customFolder = customFolder_;
    if (customFolder_) record->folder = folder_;
    record->launchedFromShell = launchedFromShell_;
  }
  // Only a single archive is browsed, so a selection names its items.
  if (archives_.size() == 1) record->items = SelectedItems();
  // Both heap objects are released into the synchronous send for the main window's handler to own;
  // without a main window the unique_ptrs free them here.
  auto files = std::make_unique<std::vector<std::wstring>>(archives_);
  if (main_) {
    tw::SendMessage(main_, UM_START_EXTRACT, reinterpret_cast<tw::WPARAM>(record.release()),
                    reinterpret_cast<tw::LPARAM>(files.release()));
  }
  // The dialog releases itself whether or not a main window took the job.
  Release();
}

void SDlgFileDeCompress::CloseByUser() {
  // A second close after a release does nothing.
  if (released_) return;
  closing_ = true;
  listing_.Cancel();
  Release();
  // After the release: a main window that the release ends takes no restore.
  if (main_) tw::PostMessage(main_, UM_RESTORE_MAIN_WINDOW, 0, 0);
}

// Idempotent: the first call hides the window and either hands it to the main window, which later
// calls Close, or destroys it at once.
void SDlgFileDeCompress::Release() {
  if (released_) return;
  released_ = true;
  closing_ = true;
  listing_.Cancel();
  ShowWindow(tw::SW_HIDE);
  // When the dialog closes after the start, or has no main window, it destroys its own window
  // instead.
  if (main_ && !closeAfterStart_) {
    tw::PostMessage(main_, UM_RELEASE_WINDOW_HANDLE, static_cast<tw::WPARAM>(GetWindow()), 1);
  } else if (GetHwnd()) {
    DestroyWindow();
  }
}

void SDlgFileDeCompress::OnEvent(tw::ui::EventArgs& evt) {
  if (evt.id == tw::ui::kEvtOfPanel) {
    auto& panelEvent = static_cast<tw::ui::EventOfPanel&>(evt);
    const bool fromList =
        evt.senderName == L"lvFileDeCompressList" || evt.senderName == L"lvPreviewFileDeCompressList";
    // A double-click on a list row opens that row's folder, and the event goes no further.
    if (fromList && panelEvent.inner && panelEvent.inner->id == tw::ui::kEvtItemPanelDbClick && panelEvent.panel) {
      evt.handled = true;
      if (auto* panel = dynamic_cast<tw::ui::SItemPanel*>(panelEvent.panel)) OpenRow(panel->GetRow());
      return;
    }
  }
  if (evt.id != tw::ui::kEvtCmd) {
    SDlgBaseWnd::OnEvent(evt);
    return;
  }
  const std::wstring& name = evt.senderName;
  // Marked as handled up front; unknown command names clear the flag again before passing on.
  evt.handled = true;
  if (name == L"btn_close") {
    CloseByUser();
  } else if (name == L"btn_fileDecompress_sel") {
    PickFolder();
  } else if (name == L"btn_fileDecompress_open") {
    OpenShownFolder();
  } else if (name == L"btn_file_Decompress" || name == L"btn_file_Decompress_Preview") {
    OnStart();
  } else if (name == L"layout_file_preview") {
    TogglePreview();
  } else if (name == L"rd_path_auto") {
    SetCustomFolder(true);
  } else if (name == L"rd_path_original") {
    SetCustomFolder(false);
  } else {
    evt.handled = false;
    SDlgBaseWnd::OnEvent(evt);
  }
}

}  // namespace tw::archive
