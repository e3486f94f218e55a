#pragma once
// The progress window of an archive job: the progress faces of SDlgTipH
// (ExtractProgress, CompressProgress). It is modeless and owned by the job's
// UI link: it polls the job's progress every 50 ms, asks before a running
// job is stopped, and once the job has reached 100 shows the summary (time,
// failed files, open the output folder) and, when asked, shuts the computer
// down. Its buttons end in the job's release; the main window then deletes
// the job, and the job this window.
#include <functional>
#include <memory>

#include "app/ui/dialogs/SDlgTipH.h"

namespace tw::archive {

class FileCompressAction;
class FileUnCompressAction;
class JobProgress;

class SDlgJobProgress : public ui::SDlgTipH {
 public:
  static constexpr tw::UINT_PTR kTimerPoll = 33;
  static constexpr tw::UINT kPollMs = 50;

  // `type` is ExtractProgress or CompressProgress.
  explicit SDlgJobProgress(ui::SDlgTipHType type);
  ~SDlgJobProgress() override;

  // Makes the window (owned by owner, which may be null) at the scale of the
  // place it opens, initialises it, centres it on `centreOn` and brings it to
  // the front. False when it could not be made.
  bool CreateModeless(tw::HWND owner, tw::HWND centreOn);
  // The one job whose progress the window shows; not owned.
  void AttachExtractJob(FileUnCompressAction* job);
  void AttachCompressJob(FileCompressAction* job, bool shutdownWhenDone);

  // "btn_help": the contact page in the browser.
  std::function<void()> openContactPage;

  // The finish view is showing.
  bool IsFinished() const { return finished_; }
  // The stop question is open.
  bool IsAsking() const { return asking_; }

  void OnEvent(tw::ui::EventArgs& evt) override;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  void Initialise() override;

 private:
  bool HasJob() const { return extractJob_ || compressJob_; }
  JobProgress* Progress() const;
  // A second job's window opens beside the first's, not on top of it.
  void StepAsideFromOthers();
  void Poll();
  void ShowFinishView();
  void SetPaused(bool paused);
  // Asks whether to stop; a yes stops the job at once and releases it.
  void AskStop();
  void ReleaseJob();
  void OpenOutputFolderAndRelease();
  void OpenContactAndRelease();
  // Close: the stop question while the job runs, the release after its end.
  void CloseProgress();

  FileUnCompressAction* extractJob_ = nullptr;
  FileCompressAction* compressJob_ = nullptr;
  bool shutdownWhenDone_ = false;
  bool finished_ = false;
  bool asking_ = false;
  // Cleared by the destructor: a handler that ran a nested loop checks it
  // before it touches the dialog again.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tw::archive
