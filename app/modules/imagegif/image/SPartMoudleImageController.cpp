/*
 * Wires the image page's widgets to the business object and serves as that object's view. The
 * constructor prepares the image library and its cache, attaches the page and the row adapter to
 * the business object, and shares one drop target among three windows; the destructor undoes the
 * attachments. OnInit builds the panel once and only refreshes it on later calls. Task records
 * arrive as sent user messages and are passed on to the business object, while a timer started in
 * OnShow redraws the rows until the page is left or closed. LoadFiles runs on the loading dialog's
 * thread, reading each file synchronously and posting page refreshes back.
 */
#include "app/modules/imagegif/image/SPartMoudleImageController.h"

#include "app/core/files/AppFolders.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/core/ui/WindowUtil.h"
#include "app/modules/imagegif/PictureCause.h"
#include "app/modules/imagegif/image/CiBllMain.h"
#include "app/modules/imagegif/image/CiTaskNotify.h"
#include "app/modules/imagegif/image/ImageTasks.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/base/WideFormat.h"
#include "platform/image/ImageLibrary.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/host/UiApp.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::imagegif {

namespace {

// A null pointer selects the process-wide business object.
CiBllMain& BllOrInstance(CiBllMain* bll) { return bll ? *bll : CiBllMain::GetInstance(); }

}  // namespace

SPartMoudleImageController::SPartMoudleImageController(tw::ui::SHostWnd& main, tw::ui::SWindow* part, CiBllMain* bll)
    : SPartMoudleImageUi(main, part, BllOrInstance(bll)) {
  if (auto* p = dynamic_cast<SCtrlPart*>(part_)) p->LoadSrc(L"LAYOUT:PART_IMAGE_COMPRESS");
  const std::wstring cache = GetImageCacheDir();
  CreateFolderPath(cache);
  std::wstring program;
  GetModuleFilePath(program);
  // The cache folder is created before the library is given it; both paths are passed as UTF-8,
  // and temporary files left in the cache are removed at each construction.
  tw::image::OnInitMagick(WideToUtf8(program).c_str(), WideToUtf8(cache).c_str());
  DeleteMagickTempFiles(cache);
  mainHwnd_ = main_.GetHwnd();
  bll_.SetPage(this);
  // The adapter draws straight from the business object's list and reports row buttons to this
  // page.
  adapter_->SetList(&bll_.List());
  adapter_->SetListener(this);
  if (auto* list = part_ ? part_->FindChildByName2<SMCListViewEx>(L"lv_image") : nullptr) list->SetAdapter(adapter_);
  // One target serves all three windows; its callback passes the dropped paths, or null, to
  // OnDropFiles.
  auto drop = std::make_shared<PageDropTarget>([this](const std::vector<std::wstring>* paths) { OnDropFiles(paths); },
                                              Find(L"btnDropfile"));
  for (const wchar_t* name : {L"win_image_dropall", L"lv_image", L"btnDropfile"})
    if (auto* w = Find(name)) w->SetDropTarget(drop);
}

SPartMoudleImageController::~SPartMoudleImageController() {
  // The page stays attached until Shutdown returns; only then are it and the adapter's listener
  // detached.
  bll_.Shutdown();
  bll_.SetPage(nullptr);
  adapter_->SetListener(nullptr);
}

tw::HWND SPartMoudleImageController::MainWindow() const { return mainHwnd_; }

void SPartMoudleImageController::NotifyListChanged() { adapter_->NotifyDataSetChanged(); }

void SPartMoudleImageController::RefreshList(int row) {
  NotifyListChanged();
  // Selecting with false raises no selection event.
  if (auto* list = part_ ? part_->FindChildByName2<SMCListViewEx>(L"lv_image") : nullptr) list->SetSel(row, false);
}

void SPartMoudleImageController::SetStartButtonText(const std::wstring& text) {
  if (auto* b = Find(L"btn_img_convert")) b->SetWindowText(text);
}

void SPartMoudleImageController::ShowListState(bool hasRows) {
  if (auto* hint = Find(L"btnDropfile")) hint->SetVisible(!hasRows);
  if (auto* right = Find(L"winImageRight")) right->EnableWindow(hasRows);
}

void SPartMoudleImageController::SetOutputFolderText(const std::wstring& text) {
  outputFolder_ = text;
  ShowOutputFolder();
}

std::wstring SPartMoudleImageController::GetOutputFolderText() { return outputFolder_; }

void SPartMoudleImageController::UpdateHeaderText() {
  auto* header = part_ ? part_->FindChildByName2<tw::ui::SHeaderCtrl>(L"lv_header") : nullptr;
  if (!header) return;
  const int n = bll_.List().GetCount();
  // The indent stays outside the translated text: pack entries are matched trimmed.
  const std::wstring indent = L"   ";
  // Three rows give the indent plus the translated heading holding 3; an empty list shows the
  // heading without a count.
  header->SetItemText(0, n == 0 ? indent + TrText(L"文件名称") : indent + tw::FormatWide(TrText(L"文件名称（%d）"), n));
}

void SPartMoudleImageController::OnInit() {
  ShowListState(bll_.List().GetCount() > 0);
  // The subfolder flag and the output text are read again on every call, but the panel is built
  // only on the first.
  withSubfolder_ = GlobalSetting::Instance().doneCreatDir;
  SetOutputFolderText(bll_.OutputFolderText(withSubfolder_));
  if (initialised_) {
    UpdateHeaderText();
    NotifyListChanged();
    return;
  }
  mainHwnd_ = main_.GetHwnd();
  BuildPanel();
  UpdateHeaderText();
  ShowSettings(bll_.WorkingSettings());
  SubscribeTopBar();
  SubscribePanel();
  const std::pair<const wchar_t*, const wchar_t*> helps[] = {
      {L"btn_helpVal", L"范围：1－100，压缩强度越高，导出的文件越小，图片清晰度也会越低"},
      {L"btn_helpRatio", L"范围：1－100，输入值后会按当前宽高进行比例换算，并进行压缩"},
      {L"btn_title_help_pixel", L"仅jpg、png、bmp能保持原格式压缩！其他格式将转换成jpg格式进行压缩。"},
      {L"btn_helpSize", L"图片格式为JPG格式时效果最佳"}};
  for (const auto& [name, tip] : helps)
    if (auto* w = Find(name)) w->SetAttribute(L"tip", TrText(tip));
  // Runs after ShowSettings, because it reads the step bounds from the edits that call filled.
  InitialEnabling();
  // Called again because BuildPanel disabled the settings panel; a list that already has rows
  // enables it here.
  ShowListState(bll_.List().GetCount() > 0);
  initialised_ = true;
}

void SPartMoudleImageController::SubscribeTopBar() {
  // Each top-bar action is followed by a header update, since adding and clearing change the
  // count; the action's result becomes the event's result.
  auto click = [this](const wchar_t* name, std::function<bool()> action) {
    if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtCmd, [this, action](tw::ui::EventArgs&) {
      const bool done = action();
      UpdateHeaderText();
      return done;
    });
  };
  click(L"btn_img_addfile", [this] { return bll_.AddFiles(); });
  click(L"btnDropfile", [this] { return bll_.AddFiles(); });
  click(L"btn_img_addfolder", [this] { return bll_.AddFolder(); });
  click(L"btn_img_delete", [this] { return bll_.ClearList(); });
  if (auto* start = Find(L"btn_img_convert")) {
    // The start button's outcome is left to the business object, and the event is always claimed.
    start->SubscribeEvent(tw::ui::kEvtCmd, [this](tw::ui::EventArgs&) {
      bll_.OnStartButton();
      return true;
    });
  }
}

tw::LRESULT SPartMoudleImageController::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  switch (msg) {
    case UM_PART_REFRESH_ROWS:
      NotifyListChanged();
      break;
    case UM_IMG_INFO_LOADED:
      // Information records come in lParam, while compression records come in wParam.
      bll_.OnInfoLoaded(reinterpret_cast<const CiTaskNotify*>(lParam));
      UpdateHeaderText();
      break;
    case UM_IMG_FILE_STARTED:
      bll_.OnFileStarted(reinterpret_cast<const CiTaskNotify*>(wParam));
      break;
    case UM_IMG_FILE_DONE:
      bll_.OnFileDone(reinterpret_cast<const CiTaskNotify*>(wParam));
      break;
    case UM_TASK_QUEUE_DRAINED:
      // Other pages' pools report to the same window.
      if (lParam != reinterpret_cast<tw::LPARAM>(static_cast<CTaskManager*>(&bll_.Center()))) break;
      ActivateWindow(mainHwnd_);
      bll_.OnAllDone();
      break;
    default:
      break;
  }
  return 0;
}

void SPartMoudleImageController::OnTimer(tw::UINT_PTR id) {
  if (id == kImageRowTimer) {
    if (shownPending_) {
      // The main window shows the page only after OnShow: the first tick
      // lays out the rows at the list's real size.
      shownPending_ = false;
      main_.UpdateLayout();
      ReportElementsIfAsked(main_);
    }
    // Every 800 ms while the page is shown, the main window is asked to redraw the rows.
    tw::SendMessage(mainHwnd_, UM_PART_REFRESH_ROWS, 0, 0);
  }
  // Never claimed: the other parts and the main window see every timer.
  ISCtrlPartHandler::OnTimer(id);
}

void SPartMoudleImageController::OnOutputSubfolderChanged(bool withSubfolder) {
  withSubfolder_ = withSubfolder;
  SetOutputFolderText(bll_.OutputFolderText(withSubfolder));
}

int SPartMoudleImageController::AddFiles(const std::vector<std::wstring>& files) {
  // Files go straight into the center; Refresh then updates the panel and joins any run in
  // progress.
  for (const std::wstring& path : files) bll_.Center().AddFile(path);
  Refresh();
  return bll_.List().GetCount();
}

bool SPartMoudleImageController::OnShow(int, std::intptr_t) {
  ShowListState(bll_.List().GetCount() > 0);
  // Started again each time the page is shown; CanLeave stops it.
  tw::SetTimer(mainHwnd_, kImageRowTimer, kImageRowTimerMs);
  // The next timer tick performs the layout.
  shownPending_ = true;
  return true;
}

bool SPartMoudleImageController::PrepareClose() {
  const bool now = bll_.PrepareClose();
  // The timer stops only when the business object allows closing now.
  if (now) tw::KillTimer(mainHwnd_, kImageRowTimer);
  return now;
}

bool SPartMoudleImageController::CanLeave(int, const std::vector<std::wstring>&) {
  // While the business object refuses, the timer keeps running and the page stays.
  if (!bll_.CanLeave()) return false;
  tw::KillTimer(mainHwnd_, kImageRowTimer);
  UpdateHeaderText();
  return true;
}

void SPartMoudleImageController::Refresh() {
  ShowListState(bll_.List().GetCount() > 0);
  UpdateHeaderText();
  // Files that reached the page during a run are run in it, not left waiting.
  bll_.JoinRun();
}

void SPartMoudleImageController::LoadingStarted() { bll_.LoadingStarted(); }
void SPartMoudleImageController::LoadingEnded() { bll_.LoadingEnded(); }

void SPartMoudleImageController::LoadFiles(std::vector<std::wstring> files) {
  CiTaskCenter& center = bll_.Center();
  // A verb's list may name folders: each is walked here, off the UI thread.
  std::vector<std::wstring> expanded;
  for (const std::wstring& path : files) {
    std::vector<std::wstring> walked;
    // A folder that yields files is replaced by those files; any other path, whether a file or an
    // empty folder, is kept as given.
    if (CollectFiles(path.c_str(), walked) && !walked.empty())
      expanded.insert(expanded.end(), walked.begin(), walked.end());
    else
      expanded.push_back(path);
  }
  RunLoadFilesWithReasons(
      *this, expanded, kImageModule,
      [this, &center](const std::wstring& path, std::wstring& reason) {
        // Files that are not accepted, and paths already listed, are refused without a reason.
        if (!center.IsAcceptedFile(path) || center.List().IndexOf(path) >= 0) return false;
        CiImgItem item;
        item.SetPath(path);
        // The item is listed before the read because the read only works on listed paths; it is
        // removed again if the read fails.
        center.List().Set(item);
        tw::image::PictureFailure failure = tw::image::PictureFailure::kNone;
        const bool ok = LoadImageInfo(center, path, mainHwnd_, true, &failure);
        if (!ok) center.List().Remove(path);
        // Each cause as a row says it, content that is no picture too: the
        // heading alone does not tell that from a file already listed.
        if (!ok && failure != tw::image::PictureFailure::kNone) reason = PictureFailureWords(failure);
        // Posted rather than sent, so this thread does not wait on the UI thread; nothing is
        // posted before OnInit has run.
        if (initialised_) tw::PostMessage(mainHwnd_, UM_PAGE_REFRESH, 0, 0);
        return ok;
      },
      [&center] { return center.List().GetCount(); }, mainHwnd_);
  // The by-value copy is emptied and its memory released once loading is over.
  files.clear();
  files.shrink_to_fit();
}

void SPartMoudleImageController::OnDropFiles(const std::vector<std::wstring>* paths) {
  if (!paths) {
    // A drop without a file list only shows the tip.
    PageTip(TrText(L"您选择的文件名或文件路径异常，请调整文件名或路径后再试"));
    return;
  }
  bll_.OnDropFiles(*paths);
  UpdateHeaderText();
}

bool SPartMoudleImageController::OnRemoveItem(int row) {
  const bool removed = bll_.RemoveOne(row);
  // The header count is updated only when a row was really removed.
  if (removed) UpdateHeaderText();
  return removed;
}

int SPartMoudleImageController::OnConvertItem(int row, const std::wstring& path, int actionState) {
  // The business object's answer is returned unchanged.
  return bll_.ConvertOne(row, path, actionState);
}

}  // namespace tw::modules::imagegif
