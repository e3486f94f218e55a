#pragma once
// The main window: the one top-level window of the program and the hub that
// every request ends in. It shows the home view (the two large buttons and
// the tiles of the modules that have a page), hosts the caption and bottom
// bars, owns the tray icon element, the registry of running archive jobs and
// dialogs, and the command-line listener through which later instances hand
// their command lines over. A process-wide singleton (GetInstance).
//
// Command lines from later instances arrive in a queue on the listener's
// thread; each queues one UM_DISPATCH_COMMAND_LINE (wParam 1) that takes the
// oldest into the stored command line and dispatches it, so no request is
// lost or dispatched twice. Without wParam the message dispatches the stored
// command line (the start arguments) as it stands. A command line that
// arrives while a dialog or file chooser is open waits, queued, until it has
// closed (its question or tip could take no input under the chooser).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "app/archive/ArchiveParams.h"
#include "app/archive/IWindowHandle.h"
#include "app/shell/handover/CommandLineFrame.h"
#include "app/shell/pages/CPartManager.h"
#include "app/ui/windows/SDlgBaseWnd.h"

namespace tw::ui {
class SCtrlPart;
class SDlgMoDal;
}  // namespace tw::ui

namespace tw::core {
class CSharedMemory;
}  // namespace tw::core

namespace tw::archive {
class ArchiveJobUi;
}  // namespace tw::archive

namespace tw::shell {

class CCommandLineListener;
class CDropWalker;
class SDlgLoadingFiles;
class SPartBottomOvs;
class SPartCaptionOvs;
class SShellNotifyIcon;

class SDlgMain : public ui::SDlgBaseWnd {
 public:
  // Get-or-create. The first call creates the window, initialises it,
  // centres it and shows it (minimised when `args` holds a verb and its
  // argument); later calls only store such a command line.
  static SDlgMain* GetInstance(const CommandLineElements& args = {});
  // The instance, or null.
  static SDlgMain* Current();
  // Destroys the window (when it still exists) and the object.
  static void DeleteInstance();

  ~SDlgMain() override;

  // Fewer than two elements clear the stored command line.
  void SetCommandLine(const CommandLineElements& args);
  const CommandLineElements& GetCommandLine() const { return commandLine_; }
  // Any thread: queues a command line and posts UM_DISPATCH_COMMAND_LINE;
  // false (nothing queued) when kMaxQueuedCommandLines wait already or the
  // window is gone.
  bool QueueCommandLine(CommandLineElements args);
  static constexpr std::size_t kMaxQueuedCommandLines = 16;
  // Acts on the stored command line (the verb dispatch installs itself with
  // SetCommandLineHandler; until then the request is logged and the window
  // brought forward).
  void DispatchCommandLine();
  static void SetCommandLineHandler(std::function<void(SDlgMain&, const CommandLineElements&)> handler);
  // UM_OPEN_FILES for the pages (1-8) runs the loading dialog here; for the
  // archive dialogs (10 compress, 11 extract) it goes to the handler the
  // archive half installs (until then it is only reported).
  static void SetOpenFilesHandler(std::function<void(SDlgMain&, std::vector<std::wstring>, int)> handler);
  // UM_FILES_LOADED for targets 10 and 11, after the failed-files dialog.
  static void SetFilesLoadedHandler(std::function<void(SDlgMain&, int)> handler);
  // The home view's two large buttons (10 add files to compress, 11 add
  // archives to extract) go to the handler the archive half installs (until
  // then they are only reported).
  static void SetAddButtonHandler(std::function<void(SDlgMain&, int)> handler);
  // While an archive dialog is being opened (or runs modally), a release
  // with the exit flag does not end the program.
  void SetOpeningDialog(bool opening) { openingDialog_ = opening; }
  // Files dropped on the extract target: folders become the archives found
  // under them, off this thread; UM_OPEN_FILES follows.
  void WalkDropped(std::vector<std::wstring> dropped, int target);
  // Runs the loading dialog for a target (modal); false when one runs already.
  bool RunLoading(std::vector<std::wstring> files, int target, ui::ILoadingFilePart& loader);
  SDlgLoadingFiles* LoadingDialog() const { return loadingDialog_.get(); }

  // Takes ownership of an archive job or dialog until its release message,
  // which carries the id given here (the object's GetWindow).
  void RegisterWindowHandle(archive::IWindowHandle* object);
  // Creates, registers and starts an archive job (the verbs, the dialogs' messages).
  void StartCompressHereJob(const std::vector<std::wstring>& sources, const archive::FileCompressParam& record);
  void StartExtractJob(const std::vector<std::wstring>& archives, const archive::FileUnCompressParam& record);
  std::size_t HandleCount() const { return handles_.size(); }
  bool IsClosing() const { return closing_; }
  void SetClosing() { closing_ = true; }
  // A command line could not be used. When the user has this window open
  // (shown and not minimised), a page is current or a job or dialog runs,
  // only a debug line says why. Otherwise the instance was started for that
  // command line and has nothing to show: a tip says why, and then, if still
  // nothing came (no job, no queued command line, no window opened), the
  // program ends with kExitNothingToDo. The hand-over channel is withdrawn
  // first, so a later start waits and takes over instead of being lost.
  void NothingToDo(const std::wstring& reason);
  static constexpr int kExitNothingToDo = 2;
  ui::ICompressPart* CurrentPage() const { return parts_ ? parts_->Current() : nullptr; }
  // ModuleIndex of the last successful switch; 0 for the home view.
  int CurrentModule() const { return parts_ ? parts_->CurrentModule() : 0; }
  CPartManager* Parts() const { return parts_.get(); }
  // Shows a module's page (1-8) with the files; does nothing when its button
  // is already checked or the switch fails. A page that cannot start shows
  // "初始化模块失败" and stays current.
  void SwitchModule(int module, std::intptr_t argument, const std::vector<std::wstring>& files);
  // Back to the home view, unless the current page refuses.
  void SwitchHome();
  int MaskCount() const { return maskCount_; }
  bool MaskVisible() const;
  // Closes without the question (the desktop asks the program to end).
  void CloseWithoutQuestion();
  bool EndedByDesktop() const { return endedByDesktop_; }
  // Once the loop has ended: withdraws the hand-over channel and takes the
  // command lines that were taken from later starts but not acted on (they
  // waited behind the close question, or came while the program ended).
  std::vector<CommandLineElements> TakeHeldCommandLines();
  // Modules offered on the home view (their pages are registered).
  std::vector<int> OfferedModules() const { return offered_; }
  SShellNotifyIcon* TrayIcon() const { return trayIcon_; }
  std::uint16_t ListenerPort() const;

 // Also how the drop targets show their hover pictures during a drag.
  void OnEvent(tw::ui::EventArgs& evt) override;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  void OnClose() override;

 private:
  SDlgMain();
  tw::LRESULT OnInitDialog();
  // Shrinks the window to the work area of its monitor when it is larger.
  void FitInWorkArea();
  tw::LRESULT OnCopyData(const tw::COPYDATASTRUCT* data);
  // UM_DISPATCH_COMMAND_LINE: `queued` takes the oldest queued command line.
  void OnDispatchCommandLine(bool queued);
  bool OnCommand(int id);
  void OnReleaseWindowHandle(tw::WPARAM id, bool exitWhenDone);
  // A job's link to its progress window.
  std::shared_ptr<archive::ArchiveJobUi> MakeJobUi();
  // Take and free the sender's record and list.
  void OnStartCompress(archive::FileCompressParam* record, std::vector<std::wstring>* paths);
  void OnStartExtract(archive::FileUnCompressParam* record, std::vector<std::wstring>* paths);
  void OnOpenFiles(std::vector<std::wstring>* files, int target);
  // Takes and frees the list.
  void OnFilesLoaded(std::vector<std::wstring>* rejected, int target);
  void OfferModules();
  tw::ui::SWindow* FindById(int id) const;
  void SetHover(const std::wstring& name, bool hover);
  void RegisterDropTargets();
  void StartCommandLineListener();
  bool UserHasSomethingOpen() const;
  void StopCommandLineListener();
  void ReleaseAllHandles();
  // Closes a released object and deletes it outside any nested loop.
  void DisposeHandle(std::unique_ptr<archive::IWindowHandle> handle);

  bool initialised_ = false;
  SShellNotifyIcon* trayIcon_ = nullptr;
  ui::SCtrlPart* captionPart_ = nullptr;
  ui::SCtrlPart* bottomPart_ = nullptr;
  std::unique_ptr<ui::SDlgMoDal> mask_;
  std::unique_ptr<SPartCaptionOvs> captionHandler_;
  std::unique_ptr<SPartBottomOvs> bottomHandler_;
  int maskCount_ = 0;
  std::map<std::uintptr_t, std::unique_ptr<archive::IWindowHandle>> handles_;  // by id
  std::uintptr_t lastHandleId_ = 0;
  // Closed objects waiting for the nested loops to end.
  std::shared_ptr<std::vector<std::unique_ptr<archive::IWindowHandle>>> releasedHandles_ =
      std::make_shared<std::vector<std::unique_ptr<archive::IWindowHandle>>>();
  bool closing_ = false;
  bool endedByDesktop_ = false;
  bool openingDialog_ = false;
  int lastModule_ = 1;
  std::unique_ptr<IPageHost> pageHost_;
  std::unique_ptr<CPartManager> parts_;
  std::unique_ptr<SDlgLoadingFiles> loadingDialog_;
  std::vector<int> offered_;
  CommandLineElements commandLine_;
  std::mutex queueMutex_;
  std::deque<CommandLineElements> queue_;  // guarded by queueMutex_
  std::unique_ptr<CCommandLineListener> listener_;
  std::unique_ptr<core::CSharedMemory> sharedMemory_;
  std::unique_ptr<CDropWalker> dropWalker_;
};

// The copy-data record of a command line: the elements, each as UTF-16 with
// its NUL, one after another. Reading stops at an empty element or at the
// end of the data (an element without NUL ends there).
std::string EncodeCopyDataCommandLine(const CommandLineElements& elements);
CommandLineElements DecodeCopyDataCommandLine(const void* data, std::size_t size);

}  // namespace tw::shell
