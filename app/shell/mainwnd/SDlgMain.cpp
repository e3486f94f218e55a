/*
 * The main window of the program, one instance at a time, created by GetInstance and reached again
 * through Current. Command lines reach it three ways: at start-up, through WM_COPYDATA, and from a
 * listener that queues them under queueMutex_ and posts UM_DISPATCH_COMMAND_LINE, which later pops
 * them on the window's thread; each is passed to a replaceable handler. Dropped files, module
 * pages, archive jobs and the modal mask all travel as posted messages, and messages whose
 * parameters are heap pointers hand ownership to the handler, which wraps them in unique_ptr. Jobs
 * live in handles_ under numeric ids and are deleted only once the thread is back outside every
 * nested loop.
 */
#include "app/shell/mainwnd/SDlgMain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/FileUnCompressAction.h"
#include "app/core/process/CSharedMemory.h"
#include "app/core/tasks/CUiThreadDispatcher.h"
#include "app/core/files/FileOps.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowUtil.h"
#include "app/core/ui/WindowMessages.h"
#include "app/archive/progress/ProgressJobUi.h"
#include "app/shell/handover/CCommandLineListener.h"
#include "app/shell/handover/CommandLineHandOver.h"
#include "app/shell/loading/FailedFiles.h"
#include "app/shell/loading/SDlgLoadingFiles.h"
#include "app/shell/mainwnd/CDropWalker.h"
#include "app/shell/mainwnd/SPartBottomOvs.h"
#include "app/shell/mainwnd/SPartCaptionOvs.h"
#include "app/shell/pages/PageFactory.h"
#include "app/ui/dialogs/SupportContact.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/shell/settings/SDlgFileComSet.h"
#include "app/shell/tray/SShellNotifyIcon.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "app/ui/windows/ElementReport.h"
#include "app/ui/windows/SDlgMoDal.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/STabCtrl.h"
#include "platform/ui/paint/Scale.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/ui/host/UiApp.h"
#include "platform/win/Messages.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/WindowState.h"

using namespace tw::archive;
using namespace tw::core;
using namespace tw::ui;

namespace tw::shell {

namespace {

// The single main window: set by GetInstance, cleared by DeleteInstance and by the destructor, and
// read by Current.
SDlgMain* gInstance = nullptr;

// Each handler is a function-local static built on first use; a setter replaces it, and an empty
// function makes the caller fall back to its own default.
std::function<void(SDlgMain&, const CommandLineElements&)>& Handler() {
  static std::function<void(SDlgMain&, const CommandLineElements&)> handler;
  return handler;
}

std::function<void(SDlgMain&, int)>& FilesLoadedHandler() {
  static std::function<void(SDlgMain&, int)> handler;
  return handler;
}

std::function<void(SDlgMain&, int)>& AddButtonHandler() {
  static std::function<void(SDlgMain&, int)> handler;
  return handler;
}

// Takes the paths by value so OnOpenFiles can move the posted vector straight in.
std::function<void(SDlgMain&, std::vector<std::wstring>, int)>& OpenFilesHandler() {
  static std::function<void(SDlgMain&, std::vector<std::wstring>, int)> handler;
  return handler;
}

// The module tiles in module order (index 1 first) and their pictures.
struct Tile {
  const wchar_t* name;
  const wchar_t* picture;  // prefix of "<p>_moudle_normal" / "<p>_moudle_hove"
};
// kTiles[module - 1] is read for every module from kFirstModule to kLastModule by OfferModules,
// RegisterDropTargets and SetHover, so the array must cover that range in module order.
constexpr Tile kTiles[] = {
    {L"moudle_imagecompress", L"img"},  {L"moudle_videocompress", L"video"}, {L"moudle_audiocompress", L"audio"},
    {L"moudle_pdfcompress", L"pdf"},    {L"moudle_gifcompress", L"gif"},     {L"moudle_pptcompress", L"ppt"},
    {L"moudle_wordcompress", L"word"},  {L"moudle_excelcompress", L"excel"},
};

// Dropped files on one of the home view's targets become UM_OPEN_FILES.
class MainDropTarget : public tw::ui::IDropTarget {
 public:
  // `element` names the element whose hover look the drag drives; `target` is a module number or
  // one of the two dialog targets and goes out as lParam.
  MainDropTarget(SDlgMain& main, std::wstring element, int target)
      : main_(main), element_(std::move(element)), target_(target) {}
  void OnDragEnter() override { Hover(true); }
  void OnDragLeave() override { Hover(false); }
  // The hover look is cleared first on every drop; an empty path list only shows the tip and posts
  // nothing.
  void OnDrop(const std::vector<std::string>& paths) override {
    Hover(false);
    if (paths.empty()) {
      if (auto prompt = GetUserPrompt()) {
        prompt->ShowTip({TrText(L"提示"), {TrText(L"您选择的文件名或文件路径异常，请调整文件名或路径后再试")},
                         TrText(L"确认"), L""});
      }
      return;
    }
    // Held on the heap because its address crosses the message queue as wParam; whoever handles
    // UM_OPEN_FILES owns it.
    auto files = std::make_unique<std::vector<std::wstring>>();
    for (const std::string& p : paths) {
      // Full paths, never cut; a name without an exact text form is skipped.
      auto wide = tw::Utf8ToWideStrict(p);
      if (!wide) {
        tw::OutputDebugText("drop: a path that is not UTF-8 was skipped\n");
        continue;
      }
      // The dialog targets keep each path as dropped; a module target expands each path through
      // CollectFiles into the files it names.
      if (target_ == kCompressDialogTarget || target_ == kExtractDialogTarget) {
        files->push_back(*wide);
      } else {
        CollectFiles(wide->c_str(), *files);
      }
    }
    // Extract drops are handed to WalkDropped, whose thread filters folders for archives and posts
    // UM_OPEN_FILES itself, so nothing is posted here.
    if (target_ == kExtractDialogTarget) {
      // Folders may be large: walked on a thread of their own.
      main_.WalkDropped(std::move(*files), target_);
      return;
    }
    // If posting fails, the unique_ptr still owns the list and frees it on return; it is released
    // only after success, so exactly one side frees it.
    if (!tw::PostMessage(main_.GetHwnd(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.get()), target_)) return;
    files.release();  // the main window frees it
  }

 private:
  // Fakes a hover or leave event from the element and passes it through OnEvent, so a drag gets
  // the same look as the mouse through SetHover.
  void Hover(bool on) {
    if (auto* w = main_.FindChildByName(element_)) {
      tw::ui::EventArgs e(on ? tw::ui::kEvtMouseHover : tw::ui::kEvtMouseLeave, L"drag");
      e.sender = w;
      e.senderName = element_;
      e.senderId = w->GetID();
      main_.OnEvent(e);
    }
  }
  SDlgMain& main_;
  std::wstring element_;
  int target_;
};

// The page registry attaches and detaches the pages' part elements here.
class MainPageHost : public IPageHost {
 public:
  // The part manager calls these as pages come and go; AttachPart makes the page the handler of
  // its part element.
  explicit MainPageHost(SDlgMain& main) : main_(main) {}
  void AttachPage(ICompressPart& page) override { AttachPart(main_, page.partWnd, &page); }
  void DetachPage(ICompressPart& page) override {
    if (page.partWnd) DetachPart(main_, page.partWnd);
  }

 private:
  SDlgMain& main_;
};

// kPartNames[module - 1] is the part element that the page factory in OnInitDialog gives to the
// page for that module.
constexpr const wchar_t* kPartNames[] = {L"part_image", L"part_video", L"part_audio", L"part_pdf",
                                         L"part_gif",   L"part_ppt",   L"part_word",  L"part_excel"};

// A module button (ids 11-18) or a module tile: its user data is the module.
bool IsModuleButton(const tw::ui::EventArgs& evt) {
  // Buttons 11 to 18 are module + 10 for modules 1 to 8; SwitchModule and SwitchHome use the same
  // mapping through FindById.
  if (evt.senderId >= 11 && evt.senderId <= 18) return true;
  for (const Tile& tile : kTiles) {
    if (evt.senderName == tile.name) return true;
  }
  return false;
}

}  // namespace

// --- copy-data record ---------------------------------------------------------

std::string EncodeCopyDataCommandLine(const CommandLineElements& elements) {
  // Each element becomes UTF-16LE followed by a two-byte NUL. For example, {"a", "bc"} gives 61 00
  // 00 00 62 00 63 00 00 00, ten bytes. An element that cannot be converted is written empty,
  // which the decoder reads as the end of the list.
  std::string out;
  for (const auto& e : elements) {
    out += tw::WideToUtf16Le(e).value_or(std::string());
    out.append(2, '\0');
  }
  return out;
}

// Scans in two-byte steps from pos for a 00 00 unit, converts the bytes before it and goes on
// after the terminator. For the ten bytes above, pos 0 gives end 2, pos 4 gives end 8, and pos 10
// stops the loop. Null data, or fewer than two bytes, gives an empty list.
CommandLineElements DecodeCopyDataCommandLine(const void* data, std::size_t size) {
  CommandLineElements out;
  const auto* bytes = static_cast<const char*>(data);
  std::size_t pos = 0;
  while (data && pos + 1 < size) {
    std::size_t end = pos;
    while (end + 1 < size && !(bytes[end] == 0 && bytes[end + 1] == 0)) end += 2;
    // With size 7 and no terminator from pos 0, end becomes 7 - 1 = 6, so a trailing odd byte is
    // dropped; pos then becomes 8 and the loop ends.
    if (end + 1 >= size) end = size - ((size - pos) % 2);  // no NUL: the element ends with the data
    if (end == pos) break;                                 // an empty element ends the list
    // Bytes that are not valid UTF-16 become an empty string, but the scan goes on past them.
    out.push_back(tw::Utf16LeToWide(std::string_view(bytes + pos, end - pos)).value_or(std::wstring()));
    pos = end + 2;
  }
  return out;
}

// --- instance -----------------------------------------------------------------

SDlgMain::SDlgMain() : SDlgBaseWnd(L"LAYOUT:XML_MAINWND") {}

SDlgMain* SDlgMain::Current() { return gInstance; }

// A later call with two or more elements only stores the command line on the existing window and
// does not dispatch it. The first call creates the window and initialises it with a synchronous
// WM_INITDIALOG.
SDlgMain* SDlgMain::GetInstance(const CommandLineElements& args) {
  if (gInstance) {
    if (args.size() >= 2) gInstance->SetCommandLine(args);
    return gInstance;
  }
  gInstance = new SDlgMain();  // deleted by DeleteInstance after the loop
  auto& system = tw::ui::UiApp::Current()->WindowSystem();
  // The scale step comes from the DPI percent of the monitor at the screen origin.
  const int scale = tw::ui::ScaleStepOf(system.DpiPercentAt({0, 0}));
  if (!gInstance->Create(nullptr, scale)) {
    DeleteInstance();
    return nullptr;
  }
  // Set before the initialising message, so work the dispatcher posts while OnInitDialog runs
  // already has a window.
  CUiThreadDispatcher::Instance().SetTargetWindow(gInstance->GetHwnd());
  gInstance->SendMessage(tw::WM_INITDIALOG);
  // Handling WM_INITDIALOG can end in OnClose; if the instance or its window is gone by then, it
  // is returned without fitting or showing.
  if (!gInstance || !gInstance->GetHwnd()) return gInstance;
  gInstance->FitInWorkArea();
  gInstance->CenterWindow();
  if (args.size() >= 2) {
    gInstance->SetCommandLine(args);
    // Started with a command line, the window waits minimised; the default dispatch path shows it
    // when there is no handler.
    gInstance->ShowWindow(tw::SW_MINIMIZE);
  } else {
    gInstance->ShowWindow(tw::SW_SHOWNORMAL);
  }
  ReportElementsIfAsked(*gInstance);
  return gInstance;
}

// Shrinks the window to the work area of the monitor under its centre and keeps its top-left
// corner. For example, a 1400x900 window in a 1366x728 work area becomes 1366x728.
void SDlgMain::FitInWorkArea() {
  // Without a window manager nobody else fits a window that a large text
  // scale made bigger than the screen: its buttons would lie off it.
  const auto r = GetWindowRect();
  const auto work =
      tw::ui::UiApp::Current()->WindowSystem().WorkArea({r.left + r.Width() / 2, r.top + r.Height() / 2});
  const int width = std::min(r.Width(), work.Width());
  const int height = std::min(r.Height(), work.Height());
  if (width > 0 && height > 0 && (width != r.Width() || height != r.Height())) {
    MoveWindow(r.left, r.top, width, height);
  }
}

void SDlgMain::DeleteInstance() {
  // gInstance is cleared before destruction, so code running during DestroyWindow or the
  // destructor finds no instance, and a second call does nothing.
  SDlgMain* doomed = gInstance;
  gInstance = nullptr;
  if (!doomed) return;
  if (doomed->GetHwnd()) doomed->DestroyWindow();
  delete doomed;
}

SDlgMain::~SDlgMain() {
  // The walker goes first: its destructor stops and joins every walk thread before the rest of the
  // window is torn down.
  dropWalker_.reset();
  tw::ui::SetSupportContactAction(nullptr);
  ReleaseAllHandles();
  // Deletes at once any released jobs still waiting for the outer loop; the deferred task then
  // finds its weak_ptr expired.
  releasedHandles_->clear();
  StopCommandLineListener();
  mask_.reset();
  if (gInstance == this) gInstance = nullptr;
}

void SDlgMain::SetCommandLineHandler(std::function<void(SDlgMain&, const CommandLineElements&)> handler) {
  Handler() = std::move(handler);
}

// Returns 0 when no listener runs.
std::uint16_t SDlgMain::ListenerPort() const { return listener_ ? listener_->Port() : 0; }

// --- initialisation -----------------------------------------------------------

tw::LRESULT SDlgMain::OnInitDialog() {
  // Parts, their handlers and the mask are made before initialised_ is set; the tray, the drop
  // targets and the command-line path come after it.
  captionPart_ = FindChildByName2<SCtrlPart>(L"part_caption");
  bottomPart_ = FindChildByName2<SCtrlPart>(L"part_bottom");
  captionHandler_ = std::make_unique<SPartCaptionOvs>(*this);
  bottomHandler_ = std::make_unique<SPartBottomOvs>(*this);
  if (captionPart_) captionPart_->SetAttribute(L"src", L"LAYOUTGLOBAL:part_main_caption_ovs");
  if (bottomPart_) bottomPart_->SetAttribute(L"src", L"LAYOUTGLOBAL:part_main_bottom_ovs");
  captionHandler_->SetMenuResource(L"SMENUEX:menu_caption_ovs");
  if (auto* tip = FindChildByName(L"txt_home_examination_tip")) tip->SetAttribute(L"show", L"0");
  if (auto* title = FindChildByName(L"text_title")) title->SetAttribute(L"class", L"gts_md_txt_title_bd");
  AttachPart(*this, captionPart_, captionHandler_.get());
  AttachPart(*this, bottomPart_, bottomHandler_.get());
  tw::ui::SetSupportContactAction([] { SPartBottomOvs::OpenContactPage(); });
  // Must run before RegisterDropTargets, which reads offered_.
  OfferModules();
  pageHost_ = std::make_unique<MainPageHost>(*this);
  // Called by the part manager with a module number to build that module's page on first use. It
  // binds the page to its kPartNames element and may return null when no page creator exists.
  parts_ = std::make_unique<CPartManager>(*pageHost_, [this](int module) -> std::unique_ptr<ICompressPart> {
    auto* part = FindChildByName2<SCtrlPart>(kPartNames[module - 1]);
    auto page = CreatePage(module, *this, part);
    if (page) {
      page->hostWnd = this;
      page->partWnd = part;
    }
    return page;
  });

  // The mask covers the window while a page works; it stays hidden till then.
  mask_ = std::make_unique<SDlgMoDal>();
  // The mask is a window over this one; UM_SHOW_MODAL_MASK shows it later, and WM_SIZING and
  // WM_MOVING keep it on top of the window.
  if (mask_->Create(GetHwnd(), GetScale())) {
    const auto r = GetWindowRect();
    mask_->MoveWindow(r.left, r.top, r.Width(), r.Height());
  }
  // Until this is set, WM_SIZE leaves the maximise and restore buttons alone.
  initialised_ = true;

  if (bottomPart_) {
    const std::pair<const wchar_t*, const wchar_t*> classes[] = {{L"btn_web", L"own_md_btn_weburl"},
                                                                 {L"btn_customer", L"own_md_btn_customer"},
                                                                 {L"btn_update", L"own_md_btn_update"},
                                                                 {L"version", L"own_md_btn_update"}};
    for (const auto& [name, cls] : classes) {
      if (auto* w = bottomPart_->FindChildByName(name)) w->SetAttribute(L"class", cls);
    }
  }

  trayIcon_ = FindChildByName2<SShellNotifyIcon>(L"tray_ui");
  // Without the tray element the window closes, and the 1 returned makes WM_INITDIALOG end without
  // the base handling it.
  if (!trayIcon_) {
    if (auto prompt = GetUserPrompt()) {
      prompt->ShowMessageBox(L"Error:缺乏元素,tray_ui", TrText(L"提示"));
    }
    OnClose();
    return 1;
  }
  // The tray may act only while the recall manager holds no dialog.
  trayIcon_->SetMayAct([] { return CDlgRecallMgr::Instance().DialogCount() == 0; });
  trayIcon_->Attach(GetHwnd(), true);
  RegisterDropTargets();
  UpdateLayout();
  // Posted with wParam 0, not called: the stored commandLine_ is dispatched once GetInstance has
  // shown the window and the loop runs.
  tw::PostMessage(GetHwnd(), UM_DISPATCH_COMMAND_LINE, 0, 0);
  StartCommandLineListener();
  return 0;
}

void SDlgMain::OfferModules() {
  offered_.clear();
  // offered_ gets, in ascending order, each module that has a page creator; the tiles of the other
  // modules are hidden.
  for (int module = kFirstModule; module <= kLastModule; ++module) {
    const bool offered = HasPageCreator(module);
    if (offered) offered_.push_back(module);
    if (auto* tile = FindChildByName(kTiles[module - 1].name)) tile->SetVisible(offered);
  }
  // The tiles' row takes no room when no module is offered.
  if (auto* row = FindChildByName(L"home_tiles")) row->SetVisible(!offered_.empty());
}

void SDlgMain::RegisterDropTargets() {
  // The add buttons get literal targets here, while OnEvent maps the same names to
  // kCompressDialogTarget and kExtractDialogTarget; both must agree and must stay outside the
  // module numbers the tiles use.
  const std::pair<const wchar_t*, int> targets[] = {{L"file_uncompress_handle", 11}, {L"file_compress_handle", 10}};
  for (const auto& [name, target] : targets) {
    if (auto* w = FindChildByName(name)) w->SetDropTarget(std::make_shared<MainDropTarget>(*this, name, target));
  }
  for (int module : offered_) {
    const wchar_t* name = kTiles[module - 1].name;
    // A tile's target is its module number, so its drops reach that page through RunLoading.
    if (auto* w = FindChildByName(name)) w->SetDropTarget(std::make_shared<MainDropTarget>(*this, name, module));
  }
}

// --- command lines --------------------------------------------------------------

void SDlgMain::StartCommandLineListener() {
  // QueueCommandLine takes queueMutex_, so it can be called off the window's thread; its bool
  // tells the listener whether the line was accepted.
  listener_ = std::make_unique<CCommandLineListener>(
      [this](CommandLineElements args) { return QueueCommandLine(std::move(args)); });
  if (!listener_->Start()) {
    listener_.reset();
    return;
  }
  // Port and token are published in shared memory so later instances can find this one; if
  // publishing fails, the listener is stopped because no instance could reach it.
  sharedMemory_ = PublishHandOverChannel({listener_->Port(), listener_->Token()});
  if (!sharedMemory_) {
    tw::OutputDebugText("hand-over: the port cannot be published; later instances cannot reach this one\n");
    listener_->Stop();
    listener_.reset();
  }
}

void SDlgMain::StopCommandLineListener() {
  if (listener_) listener_->Stop();
  listener_.reset();
  sharedMemory_.reset();
}

std::vector<CommandLineElements> SDlgMain::TakeHeldCommandLines() {
  // Stopped first: nothing can be queued behind the take.
  StopCommandLineListener();
  std::lock_guard lock(queueMutex_);
  std::vector<CommandLineElements> held(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  queue_.clear();
  return held;
}

void SDlgMain::SetCommandLine(const CommandLineElements& args) {
  // Fewer than two elements mean no command line; DispatchCommandLine then logs nothing and its
  // default path leaves the window as it is.
  if (args.size() < 2) {
    commandLine_.clear();
  } else {
    commandLine_ = args;
  }
}

bool SDlgMain::QueueCommandLine(CommandLineElements args) {
  std::lock_guard lock(queueMutex_);
  // At most kMaxQueuedCommandLines wait. The message is posted before the push under the lock, so
  // the window thread cannot pop before the line is in, and a failed post queues nothing.
  if (queue_.size() >= kMaxQueuedCommandLines) return false;
  // wParam 1: this message takes the oldest queued command line.
  if (!tw::PostMessage(GetHwnd(), UM_DISPATCH_COMMAND_LINE, 1, 0)) return false;
  queue_.push_back(std::move(args));
  return true;
}

void SDlgMain::DispatchCommandLine() {
  if (!commandLine_.empty()) {
    std::wstring line = L"command line:";
    for (const auto& e : commandLine_) line += L" \"" + e + L"\"";
    tw::OutputDebugText(line + L"\n");
  }
  // A set handler takes over completely; without one, a command line with arguments only brings
  // the window forward.
  if (Handler()) {
    Handler()(*this, commandLine_);
    return;
  }
  if (commandLine_.size() >= 2) {
    ShowWindow(tw::SW_SHOWNORMAL);
    ForceForeground(GetHwnd());
  }
}

void SDlgMain::OnDispatchCommandLine(bool queued) {
  if (closing_) return;
  // A dialog or file chooser is open, and its loop delivered this: a question
  // or tip the command line brings would run inside that loop, where a
  // chooser's grab keeps it from input and the chooser cannot end before it
  // does. The command line stays queued and comes again once every nested
  // loop has returned, as if it had just arrived.
  if (tw::InsideNestedLoop()) {
    // Captures the HWND and keeps the same wParam, so the repost behaves like the original
    // message.
    tw::RunOutsideNestedLoops([hwnd = GetHwnd(), queued] {
      if (!tw::PostMessage(hwnd, UM_DISPATCH_COMMAND_LINE, queued ? 1 : 0, 0)) {
        tw::OutputDebugText("hand-over: a waiting command line could not be posted again\n");
      }
    });
    return;
  }
  // Without `queued` the stored command line is dispatched again.
  std::unique_lock lock(queueMutex_);
  // Pops the oldest queued line into commandLine_. The lock is released before dispatching, since
  // the handler may open dialogs while the listener still needs the mutex.
  if (queued && !queue_.empty()) {
    commandLine_ = std::move(queue_.front());
    queue_.pop_front();
  }
  lock.unlock();
  DispatchCommandLine();
}

void SDlgMain::WalkDropped(std::vector<std::wstring> dropped, int target) {
  // The walker is made on the first extract drop and lives until the destructor.
  if (!dropWalker_) dropWalker_ = std::make_unique<CDropWalker>();
  dropWalker_->Start(std::move(dropped), GetHwnd(), target);
}

bool SDlgMain::UserHasSomethingOpen() const {
  // The user counts as busy with a visible, unminimised window, an open page, a running job, or a
  // dialog held by the recall manager.
  return (IsVisible() && !tw::IsIconic(GetHwnd())) || CurrentPage() || !handles_.empty() ||
         CDlgRecallMgr::Instance().DialogCount() != 0;
}

void SDlgMain::NothingToDo(const std::wstring& reason) {
  // Always logged. The tip and the exit happen only when the user has nothing open and no close is
  // under way.
  tw::OutputDebugText(L"TWZip: the command line cannot be used: " + TrText(reason) + L"\n");
  if (UserHasSomethingOpen() || closing_) return;
  if (auto prompt = GetUserPrompt()) {
    prompt->ShowTip({TrText(L"提示"), {TrText(reason)}, TrText(L"确定"), L""});
  }
  // The tip's loop went on dispatching: something may have come meanwhile.
  if (!GetHwnd() || UserHasSomethingOpen() || closing_) return;
  // Stopping first closes the channel. Lines queued before it closed keep the program alive, and
  // the listener is restarted for them; otherwise the program quits with kExitNothingToDo.
  StopCommandLineListener();
  {
    std::lock_guard lock(queueMutex_);
    if (!queue_.empty()) {
      // Taken before the channel closed: serve them, and stay reachable.
      StartCommandLineListener();
      return;
    }
  }
  closing_ = true;
  tw::PostQuitMessage(kExitNothingToDo);
}

tw::LRESULT SDlgMain::OnCopyData(const tw::COPYDATASTRUCT* data) {
  // Only the inline record: its text travels in the record itself.
  if (!data || data->dwData != COPYDATA_COMMAND_LINE) {
    SetMsgHandled(false);
    return 0;
  }
  // Replaces commandLine_ and dispatches at once; the 1 returned reports the record as taken.
  SetCommandLine(DecodeCopyDataCommandLine(data->lpData, data->cbData));
  DispatchCommandLine();
  return 1;
}

// --- registry of jobs and dialogs -------------------------------------------------

void SDlgMain::RegisterWindowHandle(IWindowHandle* object) {
  if (!object) return;
  // An id, not the address: a release queued for a deleted job must not
  // match a new one that the allocator put at the same address.
  const std::uintptr_t id = ++lastHandleId_;
  // Ownership passes to handles_. Ids count up from 1 and are not reused while the program runs.
  object->SetWindow(id);
  handles_[id].reset(object);
}

std::shared_ptr<ArchiveJobUi> SDlgMain::MakeJobUi() {
  // Each job gets its own progress UI, which reports to this window.
  return std::make_shared<ProgressJobUi>(GetHwnd(), [] { SPartBottomOvs::OpenContactPage(); });
}

void SDlgMain::StartCompressHereJob(const std::vector<std::wstring>& sources, const FileCompressParam& record) {
  auto* job = new FileCompressAction(MakeJobUi());
  // Registered before Start, so the job already has its id when it first reports.
  RegisterWindowHandle(job);
  job->Start(sources, record);
}

void SDlgMain::StartExtractJob(const std::vector<std::wstring>& archives, const FileUnCompressParam& record) {
  auto* job = new FileUnCompressAction(MakeJobUi());
  RegisterWindowHandle(job);
  job->Start(archives, record);
}

void SDlgMain::OnStartCompress(FileCompressParam* record, std::vector<std::wstring>* paths) {
  // Both posted pointers are owned from here and freed on return whatever happens; a job starts
  // only for a non-empty list with a record.
  std::unique_ptr<FileCompressParam> ownedRecord(record);
  std::unique_ptr<std::vector<std::wstring>> ownedPaths(paths);
  if (record && paths && !paths->empty()) StartCompressHereJob(*paths, *record);
}

void SDlgMain::OnStartExtract(FileUnCompressParam* record, std::vector<std::wstring>* paths) {
  std::unique_ptr<FileUnCompressParam> ownedRecord(record);
  std::unique_ptr<std::vector<std::wstring>> ownedPaths(paths);
  if (record && paths && !paths->empty()) StartExtractJob(*paths, *record);
}

void SDlgMain::ReleaseAllHandles() {
  while (!handles_.empty()) DisposeHandle(std::move(handles_.extract(handles_.begin()).mapped()));
}

void SDlgMain::DisposeHandle(std::unique_ptr<IWindowHandle> handle) {
  // Close runs at once; only the deletion waits.
  handle->Close();
  // Released inside a nested loop (a question a dialog asks, a signal that
  // closes the program meanwhile), the object may still have a frame below
  // that loop: it is deleted once the thread is back in its outer loop.
  releasedHandles_->push_back(std::move(handle));
  // The weak_ptr makes the deferred task do nothing once the window that owns the list is gone.
  tw::RunOutsideNestedLoops([released = std::weak_ptr(releasedHandles_)] {
    auto list = released.lock();
    if (!list) return;
    // Taken out first: a destructor may release another object.
    auto doomed = std::move(*list);
    list->clear();
  });
}

void SDlgMain::OnReleaseWindowHandle(tw::WPARAM id, bool exitWhenDone) {
  if (auto it = handles_.find(static_cast<std::uintptr_t>(id)); it != handles_.end()) {
    DisposeHandle(std::move(handles_.extract(it).mapped()));
  }
  // Acts only when the released job was the last one, with exitWhenDone set and no dialog being
  // opened.
  if (!exitWhenDone || !handles_.empty() || openingDialog_) return;
  if (!CurrentPage()) {
    // A window the verb left on the screen is the user's: the program goes on.
    if (!IsVisible()) DestroyWindow();
  } else if (!IsVisible()) {
    ShowWindow(tw::SW_SHOWNORMAL);
  }
}

// --- close ------------------------------------------------------------------------

void SDlgMain::OnClose() {
  // The question is skipped when a close is already under way or the caption is closing for an
  // update; without a prompt object, the answer counts as yes.
  if (!closing_ && !(captionHandler_ && captionHandler_->IsClosingForUpdate())) {
    auto prompt = GetUserPrompt();
    const int answer =
        prompt ? prompt->ShowTip({TrText(L"提示"), {TrText(L"是否关闭客户端?")}, TrText(L"确定"), TrText(L"取消")}) : 1;
    if (answer != 1) return;
  }
  // Jobs are closed before anything else.
  ReleaseAllHandles();
  closing_ = true;
  // With no page the program quits at once. With a page, the window is destroyed only if the page
  // is ready or PrepareClose agrees; otherwise it stays open with closing_ set.
  if (!CurrentPage()) {
    tw::PostQuitMessage(0);
  } else if (CurrentPage()->IsCloseReady() || CurrentPage()->PrepareClose()) {
    DestroyWindow();
  }
}

bool SDlgMain::MaskVisible() const { return mask_ && mask_->IsVisible(); }

void SDlgMain::CloseWithoutQuestion() {
  // Both flags are set before OnClose, so it asks no question.
  closing_ = true;
  endedByDesktop_ = true;
  OnClose();
}

bool SDlgMain::OnCommand(int id) {
  switch (id) {
    // Each case returns true; an unknown id returns false, and ProcessWindowMessage then passes
    // the command on to the base.
    case kCmdOpenSettings: {
      SDlgFileComSet settings(GetHwnd());
      settings.DoModal(CDlgRecallMgr::Instance().GetParentWindow());
      return true;
    }
    case kCmdHideMainWindow:
      ShowWindow(tw::SW_HIDE);
      return true;
    case kCmdToggleMainWindow:
      if (IsVisible()) {
        ShowWindow(tw::SW_HIDE);
      } else {
        ShowWindow(tw::SW_SHOWNORMAL);
        ForceForeground(GetHwnd());
      }
      return true;
    case kCmdQuitProgram:
      OnClose();
      return true;
    default:
      return false;  // the part windows are offered it
  }
}

// --- pages ---------------------------------------------------------------------------

tw::ui::SWindow* SDlgMain::FindById(int id) const { return GetRoot() ? GetRoot()->FindChildByID(id) : nullptr; }

void SDlgMain::SwitchModule(int module, std::intptr_t argument, const std::vector<std::wstring>& files) {
  // Ignored for out-of-range modules or before the part manager exists. A checked button means the
  // module is already current.
  if (module < kFirstModule || module > kLastModule || !parts_) return;
  tw::ui::SWindow* button = FindById(module + 10);
  if (button && button->IsChecked()) return;
  if (!parts_->SwitchPart(module, files)) return;
  ICompressPart* page = CurrentPage();
  if (!page) return;
  // If the page fails to show, a tip appears and the buttons and tabs stay as they were. For
  // module 3, button 13 is checked and tab_moudle gets index 2.
  if (!page->OnShow(module, argument)) {
    if (auto prompt = GetUserPrompt()) {
      prompt->ShowTip({TrText(L"提示"), {TrText(L"初始化模块失败")}, TrText(L"确定"), L""});
    }
    return;
  }
  if (auto* last = FindById(lastModule_ + 10)) last->SetCheck(false);
  if (button) button->SetCheck(true);
  lastModule_ = module;
  if (auto* tab = FindChildByName2<tw::ui::STabCtrl>(L"tab_home")) tab->SetCurSel(1);
  if (auto* tab = FindChildByName2<tw::ui::STabCtrl>(L"tab_moudle")) tab->SetCurSel(module - 1);
}

void SDlgMain::SwitchHome() {
  // Part 0 is home; only the check of the last module's button is cleared, and lastModule_ is
  // kept.
  if (!parts_ || !parts_->SwitchPart(0, {})) return;
  if (auto* last = FindById(lastModule_ + 10)) last->SetCheck(false);
  if (auto* tab = FindChildByName2<tw::ui::STabCtrl>(L"tab_home")) tab->SetCurSel(0);
}

void SDlgMain::SetOpenFilesHandler(std::function<void(SDlgMain&, std::vector<std::wstring>, int)> handler) {
  OpenFilesHandler() = std::move(handler);
}

void SDlgMain::SetFilesLoadedHandler(std::function<void(SDlgMain&, int)> handler) {
  FilesLoadedHandler() = std::move(handler);
}

void SDlgMain::SetAddButtonHandler(std::function<void(SDlgMain&, int)> handler) {
  AddButtonHandler() = std::move(handler);
}

void SDlgMain::OnOpenFiles(std::vector<std::wstring>* files, int target) {
  std::unique_ptr<std::vector<std::wstring>> owned(files);
  // While a loading dialog runs, the posted list is freed and ignored.
  if (loadingDialog_ && loadingDialog_->IsRunning()) return;
  if (!owned || owned->empty()) {
    if (auto prompt = GetUserPrompt()) {
      prompt->ShowTip({TrText(L"错误"), {TrText(L"没有可识别的文件格式!")}, TrText(L"确认"), L""});
    }
    return;
  }
  // The dialog targets go to the open-files handler; a module target loads through its page, which
  // must already exist.
  if (target == kCompressDialogTarget || target == kExtractDialogTarget) {
    if (OpenFilesHandler()) {
      OpenFilesHandler()(*this, std::move(*owned), target);
    } else {
      tw::OutputDebugText(L"open files: target " + std::to_wstring(target) + L", " + std::to_wstring(owned->size()) +
                          L" path(s); the archive dialogs are not available\n");
    }
    return;
  }
  ICompressPart* page = parts_ ? parts_->Page(target) : nullptr;
  if (!page) {
    tw::OutputDebugText(L"open files: no page for target " + std::to_wstring(target) + L"\n");
    return;
  }
  RunLoading(std::move(*owned), target, *page);
}

bool SDlgMain::RunLoading(std::vector<std::wstring> files, int target, ILoadingFilePart& loader) {
  // Returns false while one runs; otherwise the previous dialog is destroyed and a new modal one
  // runs before this returns.
  if (loadingDialog_ && loadingDialog_->IsRunning()) return false;
  loadingDialog_.reset();
  loadingDialog_ = std::make_unique<SDlgLoadingFiles>(std::move(files), target, loader);
  loadingDialog_->DoModal(CDlgRecallMgr::Instance().GetParentWindow());
  return true;
}

void SDlgMain::OnFilesLoaded(std::vector<std::wstring>* rejected, int target) {
  // `rejected` is the posted list of skipped names, owned from here.
  const std::unique_ptr<std::vector<std::wstring>> names(rejected);
  if (loadingDialog_ && loadingDialog_->IsRunning()) loadingDialog_->Close();
  // The page that took files first, so the skipped-files list stands over it.
  if (target >= kFirstModule && target <= kLastModule && target != CurrentModule()) SwitchModule(target, 0, {});
  if (names && !names->empty()) ShowFailedFiles(*names);
  // Only the two dialog targets reach the files-loaded handler.
  if ((target == kCompressDialogTarget || target == kExtractDialogTarget) && FilesLoadedHandler())
    FilesLoadedHandler()(*this, target);
}

// --- messages and events ---------------------------------------------------------------

tw::LRESULT SDlgMain::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  SetMsgHandled(true);
  switch (msg) {
    case tw::WM_INITDIALOG:
      // A nonzero result means initialisation failed and closed the window; the base is not run.
      if (OnInitDialog() != 0) return 1;
      break;  // the base takes the monitor's scale and runs held calls
    case tw::WM_CLOSE:
      OnClose();
      return 0;
    case tw::WM_COPYDATA:
      return OnCopyData(reinterpret_cast<const tw::COPYDATASTRUCT*>(lParam));
    case tw::WM_COMMAND:
      // The command id is in the low word of wParam.
      if (OnCommand(static_cast<int>(wParam & 0xFFFF))) return 0;
      break;
    case tw::WM_SHOWWINDOW:
      // The tray menu follows whether the window is being shown or hidden.
      if (trayIcon_) trayIcon_->UpdateMenu(wParam != 0);
      break;
    case tw::WM_SIZE:
      if (initialised_) {
        if (auto* max = FindChildByName(L"btn_max")) max->SetVisible(!IsMaximized());
        if (auto* restore = FindChildByName(L"btn_restore")) restore->SetVisible(IsMaximized());
      }
      break;
    case tw::WM_DESTROY:
      StopCommandLineListener();
      if (trayIcon_) trayIcon_->StopAnimation();
      tw::PostQuitMessage(0);
      break;
    case UM_TRAY_ANIMATE:
      if (trayIcon_) {
        if (wParam == 1) {
          trayIcon_->StartAnimation();
        } else {
          trayIcon_->StopAnimation();
        }
      }
      return 1;
    case UM_SHOW_MODAL_MASK:
      // Counted, so nested show and hide pairs work: the mask shows on 0 to 1 and hides on 1 to 0.
      // Two shows and one hide leave the count at 1 and the mask visible.
      if (maskCount_++ == 0 && mask_) {
        const auto r = GetWindowRect();
        mask_->MoveWindow(r.left, r.top, r.Width(), r.Height());
        mask_->ShowWindow(tw::SW_SHOWNORMAL);
      }
      return 0;
    case UM_HIDE_MODAL_MASK:
      if (maskCount_-- == 1 && mask_) mask_->ShowWindow(tw::SW_HIDE);
      return 0;
    case tw::ui::WM_SIZING:
    case tw::ui::WM_MOVING:
      // lParam points to the proposed window rectangle, and the mask follows it.
      if (mask_ && lParam) {
        const auto* r = reinterpret_cast<const tw::ui::Rect*>(lParam);
        mask_->MoveWindow(r->left, r->top, r->Width(), r->Height());
      }
      break;
    case UM_OUTPUT_SUBFOLDER_CHANGED:
      if (CurrentPage()) CurrentPage()->OnOutputSubfolderChanged(wParam != 0);
      return 0;
    case UM_PAGE_REFRESH:
      if (CurrentPage()) CurrentPage()->Refresh();
      return 0;
    case UM_SWITCH_MODULE:
      SwitchModule(static_cast<int>(wParam), lParam, {});
      return 0;
    case UM_RESTORE_MAIN_WINDOW:
      ShowWindow(tw::SW_SHOWNORMAL);
      return 0;
    case UM_OPEN_FILES:
      // These messages carry heap pointers, and each handler takes ownership of them.
      OnOpenFiles(reinterpret_cast<std::vector<std::wstring>*>(wParam), static_cast<int>(lParam));
      return 0;
    case UM_FILES_LOADED:
      OnFilesLoaded(reinterpret_cast<std::vector<std::wstring>*>(wParam), static_cast<int>(lParam));
      return 0;
    case UM_START_COMPRESS:
      OnStartCompress(reinterpret_cast<FileCompressParam*>(wParam), reinterpret_cast<std::vector<std::wstring>*>(lParam));
      return 0;
    case UM_START_EXTRACT:
      OnStartExtract(reinterpret_cast<FileUnCompressParam*>(wParam), reinterpret_cast<std::vector<std::wstring>*>(lParam));
      return 0;
    case UM_RELEASE_WINDOW_HANDLE:
      OnReleaseWindowHandle(wParam, lParam != 0);
      return 0;
    case UM_DISPATCH_COMMAND_LINE:
      // wParam 1 pops a queued line; 0 dispatches the stored one again.
      OnDispatchCommandLine(wParam == 1);
      return 0;
    default:
      break;
  }
  SetMsgHandled(true);
  return SDlgBaseWnd::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgMain::SetHover(const std::wstring& name, bool hover) {
  // Tile hover swaps the normal and hover pictures; for example, "moudle_gifcompress" shows
  // "gif_moudle_hove" and hides "gif_moudle_normal". The add buttons swap their normal and select
  // frames and hide both icons.
  auto show = [&](const std::wstring& element, bool visible) {
    if (auto* w = FindChildByName(element)) w->SetVisible(visible);
  };
  for (const Tile& tile : kTiles) {
    if (name == tile.name) {
      show(std::wstring(tile.picture) + L"_moudle_normal", !hover);
      show(std::wstring(tile.picture) + L"_moudle_hove", hover);
      return;
    }
  }
  for (const wchar_t* kind : {L"uncompress", L"compress"}) {
    if (name == std::wstring(L"file_") + kind + L"_handle") {
      show(std::wstring(L"file_") + kind + L"_normal", !hover);
      show(std::wstring(L"icon_") + kind + L"_normal", false);
      show(std::wstring(L"file_") + kind + L"_select", hover);
      show(std::wstring(L"icon_") + kind + L"_select", false);
      return;
    }
  }
}

void SDlgMain::OnEvent(tw::ui::EventArgs& evt) {
  // Hover and leave come from the mouse or from MainDropTarget; commands are matched by the
  // sender's name.
  if (evt.id == tw::ui::kEvtMouseHover || evt.id == tw::ui::kEvtMouseLeave) {
    SetHover(evt.senderName, evt.id == tw::ui::kEvtMouseHover);
    return;
  }
  if (evt.id != tw::ui::kEvtCmd) return;
  const std::wstring& name = evt.senderName;
  if (name == L"btn_close") {
    OnClose();
  } else if (name == L"btn_min") {
    SendMessage(tw::WM_SYSCOMMAND, tw::SC_MINIMIZE);
  } else if (name == L"btn_max") {
    SendMessage(tw::WM_SYSCOMMAND, tw::ui::SC_MAXIMIZE);
  } else if (name == L"btn_restore") {
    SendMessage(tw::WM_SYSCOMMAND, tw::SC_RESTORE);
  } else if (name == L"btn_back") {
    SwitchHome();
  } else if (IsModuleButton(evt) && evt.sender) {
    // A module button's user data is its module number.
    SwitchModule(static_cast<int>(evt.sender->GetUserData()), 0, {});
  } else if (name == L"file_uncompress_handle" || name == L"file_compress_handle") {
    tw::OutputDebugText(L"add button: " + name + L"\n");
    // The compress button opens the compress dialog target; the extract button opens the other.
    if (AddButtonHandler()) AddButtonHandler()(*this, name == L"file_compress_handle" ? kCompressDialogTarget : kExtractDialogTarget);
  } else {
    return;
  }
  // handled is set only for the names recognised above.
  evt.handled = true;
}

}  // namespace tw::shell
