/*
 * Connects the audio page to the process-wide CaBllMain. The constructor hands that object the
 * page, gives the adapter its store and gives the list its adapter. OnInit wires the controls once
 * and starts the row timer. The button and combo handlers forward to the business object or change
 * its working parameters, saving them to the settings file. Task events arrive as main-window
 * messages whose notices are owned here once taken, and each timer tick sends a refresh message
 * that rebinds the visible rows. LoadFiles runs its per-path checks on the loading dialog's
 * thread.
 */
#include "app/modules/audiovideo/audio/page/SPartModuleAudioController.h"

#include <memory>

#include "app/core/files/FileOps.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/core/ui/WindowUtil.h"
#include "app/modules/audiovideo/audio/CaBllMain.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCenter.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskNotify.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::audiovideo {

namespace {

// Every call goes through the singleton, which the destructor destroys along with the page.
CaBllMain& Bll() { return *CaBllMain::GetInstance(); }

}  // namespace

SPartModuleAudioController::SPartModuleAudioController(tw::ui::SHostWnd& main, tw::ui::SWindow* part)
    : SPartModuleAudioUI(main, part) {
  // The business object sees this page as its view, and the adapter reads the singleton's store
  // from its first bind.
  CaBllMain& bll = Bll();
  bll.SetPage(this);
  adapter_->SetStore(&bll.Files());
  adapter_->SetListener(this);
  if (listView_) listView_->SetAdapter(adapter_);
}

SPartModuleAudioController::~SPartModuleAudioController() {
  // The timer is killed before the singleton is destroyed, so no later tick rebinds rows from the
  // destroyed singleton's store.
  tw::KillTimer(main_.GetHwnd(), TIMER_AUDIO_ROWS);
  CaBllMain::DestroyInstance();
}

bool SPartModuleAudioController::HasFiles() { return adapter_->GetCount() > 0; }

std::wstring SPartModuleAudioController::OutputPathText(bool withSubfolder) const {
  return OutputFolderText(CaBllMain::GetInstance()->Working().dir, withSubfolder);
}

void SPartModuleAudioController::OnInit() {
  ShowEmptyList(!HasFiles());
  withSubfolder_ = GlobalSetting::Instance().doneCreatDir;
  customOutput_ = Bll().Working().outputType != 0;
  SetOutputPathText(OutputPathText(withSubfolder_));
  // OnInit can run again when the page is shown anew; then only the header and rows are refreshed,
  // and nothing is subscribed twice.
  if (initialised_) {
    UpdateHeaderText();
    adapter_->Notify();
    return;
  }
  CaBllMain& bll = Bll();
  BuildSettingsPanel(bll.Working());
  ShowEmptyList(!HasFiles());
  SubscribeEvents();
  // One drop target is shared by the drop area, the list and the hint button, so a drop on any of
  // them reaches OnDropFiles.
  auto drop = std::make_shared<PageDropTarget>([this](const std::vector<std::wstring>* paths) { OnDropFiles(paths); },
                                              Find(L"btnDropfile"));
  for (const wchar_t* name : {L"win_audio_dropall", L"lv_convert", L"btnDropfile"})
    if (auto* w = Find(name)) w->SetDropTarget(drop);
  bll.RefreshView();
  UpdateHeaderText();
  if (auto* help = Find(L"btn_title_help_pixel"))
    help->SetAttribute(L"tip", TrText(L"仅mp3, mp2, m4a, m4r, wav, flac, ogg, amr, wma, ac3\n能保持原格式压缩！其他格式将转换成mp3格式进行压缩。"));
  // The radios reflect outputType: 0 is the source folder and any other value is custom.
  const bool custom = bll.Working().outputType != 0;
  if (auto* w = Find(L"radio_audio_path_source")) w->SetCheck(!custom);
  if (auto* w = Find(L"radio_audio_path_custom")) w->SetCheck(custom);
  tw::SetTimer(main_.GetHwnd(), TIMER_AUDIO_ROWS, kAudioRowsMs);
  // This flag is set last, so LoadFiles posts refreshes only once the page is fully built.
  initialised_ = true;
}

void SPartModuleAudioController::SubscribeEvents() {
  // Each named button runs a member action, and a missing window is skipped.
  auto click = [this](const wchar_t* name, void (SPartModuleAudioController::*action)()) {
    if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtCmd, [this, action](tw::ui::EventArgs&) {
      (this->*action)();
      return false;
    });
  };
  click(L"btn_addFile", &SPartModuleAudioController::OnAddFilesClicked);
  click(L"btnDropfile", &SPartModuleAudioController::OnAddFilesClicked);
  click(L"btn_addFolder", &SPartModuleAudioController::OnAddFolderClicked);
  click(L"btn_empty", &SPartModuleAudioController::OnClearClicked);
  click(L"btn_selectFolder", &SPartModuleAudioController::OnSelectOutputDirClicked);
  click(L"btn_openDir", &SPartModuleAudioController::OnOpenOutputDirClicked);
  click(L"btn_start", &SPartModuleAudioController::OnStartClicked);
  // Combo handlers receive the new selection index, -1 included, which the mode and strength
  // handlers treat as a request to restore the previous choice.
  auto combo = [this](SComboBoxEx* c, std::function<void(int)> handler) {
    if (c) c->SubscribeEvent(tw::ui::kEvtCBSelChange, [handler](tw::ui::EventArgs& e) {
      handler(static_cast<tw::ui::EventCBSelChange&>(e).curSel);
      return true;
    });
  };
  combo(modeCombo_, [this](int sel) { OnModeChanged(sel); });
  combo(levelCombo_, [this](int sel) { OnStrengthChanged(levelCombo_, sel); });
  combo(sizeCombo_, [this](int sel) { OnStrengthChanged(sizeCombo_, sel); });
  combo(formatCombo_, [this](int sel) { OnFormatChanged(sel); });
  if (auto* w = Find(L"radio_audio_path_source"))
    w->SubscribeEvent(tw::ui::kEvtCmd, [this](tw::ui::EventArgs&) {
      OnOutputTypeClicked(false);
      return false;
    });
  if (auto* w = Find(L"radio_audio_path_custom"))
    w->SubscribeEvent(tw::ui::kEvtCmd, [this](tw::ui::EventArgs&) {
      OnOutputTypeClicked(true);
      return false;
    });
  UpdateHeaderText();
}

tw::LRESULT SPartModuleAudioController::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  switch (msg) {
    case UM_PART_REFRESH_ROWS:
      adapter_->Notify();
      break;
    case UM_TASK_QUEUE_DRAINED:
      ActivateWindow(main_.GetHwnd());
      // lParam carries the drained task manager.
      Bll().OnAllDone(reinterpret_cast<CTaskManager*>(lParam));
      break;
    case UM_AUDIO_FILE_STARTED: {
      // TakeTaskNotify hands over the notice for wParam; the unique_ptr frees it when the case
      // ends, and a null notice is ignored.
      std::unique_ptr<CaTaskNotify> notice = TakeTaskNotify(wParam);
      if (notice) OnFileStarted(*notice);
      break;
    }
    case UM_AUDIO_FILE_DONE: {
      std::unique_ptr<CaTaskNotify> notice = TakeTaskNotify(wParam);
      if (notice) Bll().OnFileDone(notice.get(), adapter_.get());
      break;
    }
    default:
      break;
  }
  return 0;
}

void SPartModuleAudioController::OnFileStarted(const CaTaskNotify& notice) {
  // Counts the file as started in the compress queue's run statistics.
  Bll().RunStats()[kCaQueueCompress].CountStarted(notice.file);
}

void SPartModuleAudioController::OnTimer(tw::UINT_PTR id) {
  if (id == TIMER_AUDIO_ROWS) {
    if (shownPending_) {
      // The main window shows the page only after OnShow: the first tick
      // builds the rows at the list's real size.
      shownPending_ = false;
      main_.UpdateLayout();
      ReportElementsIfAsked(main_);
    }
    // SendMessage delivers UM_PART_REFRESH_ROWS synchronously, and OnUserMessage answers it by
    // rebinding the visible rows.
    tw::SendMessage(main_.GetHwnd(), UM_PART_REFRESH_ROWS, 0, 0);
  }
  if (partWnd) partWnd->SetMsgHandled(false);
}

void SPartModuleAudioController::OnOutputSubfolderChanged(bool withSubfolder) {
  withSubfolder_ = withSubfolder;
  // The shown path is rebuilt from the working folder, with or without the subfolder.
  SetOutputPathText(OutputPathText(withSubfolder));
}

int SPartModuleAudioController::AddFiles(const std::vector<std::wstring>& files) {
  CaTaskCenter& center = Bll().TaskCenter();
  // Each path goes to the task center. Refresh then updates the hint and header and joins a
  // running batch, and the return is the new row count.
  for (const auto& path : files) center.AddFile(path);
  Refresh();
  return adapter_->GetCount();
}

bool SPartModuleAudioController::OnShow(int, std::intptr_t) {
  ShowEmptyList(!HasFiles());
  // Layout and element reporting wait for the next timer tick.
  shownPending_ = true;
  return true;
}

void SPartModuleAudioController::Refresh() {
  ShowEmptyList(!HasFiles());
  UpdateHeaderText();
  // Files that reached the page during a run are run in it, not left waiting.
  Bll().JoinRun();
}

void SPartModuleAudioController::LoadingStarted() { Bll().LoadingStarted(); }
void SPartModuleAudioController::LoadingEnded() { Bll().LoadingEnded(); }

bool SPartModuleAudioController::PrepareClose() { return Bll().StopAll(); }

bool SPartModuleAudioController::CanLeave(int, const std::vector<std::wstring>&) {
  const bool leave = Bll().ConfirmBackHome();
  // A confirmed leave refreshes the page, so the hint, the header and any running batch match the
  // files now stored.
  if (leave) Refresh();
  return leave;
}

void SPartModuleAudioController::LoadFiles(std::vector<std::wstring> files) {
  CaTaskCenter& center = Bll().TaskCenter();
  const tw::HWND main = main_.GetHwnd();
  RunLoadFiles(
      *this, files, kAudioModule,
      [this, &center, main](const std::wstring& path) {
        // This runs per path on the loading thread: unaccepted extensions and paths already listed
        // are skipped, and a failed info query removes the record it just added.
        if (!center.IsAcceptedExtension(path) || center.IndexOfFile(path) >= 0) return false;
        center.AddFileRecord(path);
        if (!center.RunGetAudioInfo(path, main)) {
          center.RemoveFile(path);
          return false;
        }
        // No refresh is posted before OnInit completes; initialised_ is atomic because it is read
        // here on the loading thread.
        if (initialised_) tw::PostMessage(main, UM_PAGE_REFRESH, 0, 0);
        return true;
      },
      [&center] { return static_cast<int>(center.Files().GetCount()); }, main);
}

bool SPartModuleAudioController::OnRemoveItem(int row) {
  const bool removed = Bll().RemoveOne(row);
  if (removed) UpdateHeaderText();
  return removed;
}

int SPartModuleAudioController::OnConvertItem(std::size_t row, const std::wstring& key, int button) {
  return Bll().ConvertOne(row, key, button);
}

void SPartModuleAudioController::OnDropFiles(const std::vector<std::wstring>* paths) {
  // Null paths mean the dropped data held no file list, so the user gets a tip instead.
  if (!paths) {
    PageTip(TrText(L"您选择的文件名或文件路径异常，请调整文件名或路径后再试"));
    return;
  }
  Bll().OnDropFiles(*paths);
  UpdateHeaderText();
}

void SPartModuleAudioController::OnAddFilesClicked() {
  if (Bll().CheckIdle()) {
    auto files = std::make_unique<std::vector<std::wstring>>();
    if (Bll().TaskCenter().PickFiles(main_.GetHwnd(), *files) && !files->empty()) {
      // The vector passes to the main window through the message, with the module id in lParam. It
      // is released only after a successful post; otherwise the unique_ptr frees it here.
      if (tw::PostMessage(main_.GetHwnd(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.get()), kAudioModule))
        files.release();  // the main window frees it
    }
  }
  UpdateHeaderText();
}

void SPartModuleAudioController::OnAddFolderClicked() {
  if (Bll().CheckIdle()) Bll().TaskCenter().PickFolder(main_.GetHwnd());
  UpdateHeaderText();
}

void SPartModuleAudioController::OnClearClicked() {
  Bll().RemoveAll();
  UpdateHeaderText();
}

void SPartModuleAudioController::OnSelectOutputDirClicked() { Bll().TaskCenter().ChooseOutputFolder(main_.GetHwnd(), Bll().Working(), Bll().SettingsFile()); }

void SPartModuleAudioController::OnOpenOutputDirClicked() { Bll().OpenOutputFolder(main_.GetHwnd(), L""); }

void SPartModuleAudioController::OnStartClicked() {
  main_.SetFocusElement(nullptr);
  CaBllMain& bll = Bll();
  if (bll.HasState(kCaStateWholeList | kCaStateRunning)) {
    // The button doubles as the stop button during a run of all files.
    bll.StopRun();
    return;
  }
  // With no files the button does nothing; otherwise every file starts, and usage is reported with
  // the working parameters.
  if (!HasFiles()) return;
  bll.StartAll();
  bll.ReportUsage(bll.Working(), L"<开始转换>按钮");
}

void SPartModuleAudioController::OnFormatChanged(int sel) {
  // Selection 1 maps to MP3 and any other value to keeping the source format; an id that FromId
  // cannot resolve leaves the parameters unchanged.
  const CaFormatInfo row = CaFormatInfo::FromId(sel == 1 ? kCaFormatMp3 : kCaFormatKeepSource);
  if (row.id == kCaFormatNone) return;
  CaBllMain& bll = Bll();
  bll.Working().format = row;
  bll.SettingsFile().SetParams(bll.Working());
}

void SPartModuleAudioController::OnModeChanged(int sel) {
  if (!modeCombo_ || modeCombo_->GetCount() == 0) return;
  if (sel < 0) {
    // A selection of -1 restores the last confirmed selection kept in the combo's user data, if
    // there is one.
    if (modeCombo_->GetUserData() >= 0) modeCombo_->SetCurSel(static_cast<int>(modeCombo_->GetUserData()));
    return;
  }
  CaBllMain& bll = Bll();
  // The mode comes from the item data of the current selection, not from sel; it is then saved,
  // and the view is redrawn for the new mode.
  bll.Working().type = static_cast<int>(modeCombo_->GetListBox()->GetItemData(modeCombo_->GetCurSel()));
  bll.SettingsFile().SetParams(bll.Working());
  bll.RefreshView();
  // Records this selection for a later restore.
  modeCombo_->SetUserData(modeCombo_->GetCurSel());
}

void SPartModuleAudioController::OnStrengthChanged(SComboBoxEx* combo, int sel) {
  if (!combo || combo->GetCount() == 0) return;
  if (sel < 0) {
    if (combo->GetUserData() >= 0) combo->SetCurSel(static_cast<int>(combo->GetUserData()));
    return;
  }
  CaBllMain& bll = Bll();
  CaConvertParams& w = bll.Working();
  if (w.type == 0 || w.type == 1) {
    (w.type == 0 ? w.type_compress_level : w.type_compress_size) = sel;
    bll.SettingsFile().SetParams(w);
  }
  combo->SetUserData(combo->GetCurSel());
}

void SPartModuleAudioController::OnOutputTypeClicked(bool custom) {
  // outputType 1 means a custom folder and 0 the source folder, and the output box redraws at
  // once.
  Bll().Working().outputType = custom ? 1 : 0;
  customOutput_ = custom;
  ShowOutputPath();
}

}  // namespace tw::modules::audiovideo
